/*
 * Reads the supports of nodes and elements into the constraints that the nodes hold. An input line
 * fills a ConstraintLine, is converted to the result units, and is then merged into one node or
 * into the corner nodes of an element or face. Keys are read before the conversion because units=
 * replaces its ratios, and the conversion precedes Apply because a node may collect values from
 * lines in different units.
 */
#include "strakon/model/constraintsread.h"

#include <string>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/facenodes.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/project.h"
#include "strakon/model/supportwords.h"

namespace strakon {

namespace {

// The flags, values and keys of one constraint line.
struct ConstraintLine {
  // One entry for each degree: 1 prescribes its value, 2 makes the value a spring stiffness.
  std::vector<int32_t> flags;
  std::vector<double> values;
  // Factors from the line's force and length units to the result units.
  double forceRatio = 1.0;
  double lengthRatio = 1.0;
  bool hasAxes = false;
  double angles[3] = {0.0, 0.0, 0.0};
};

bool SixDegreeInput(const Project& p)
{
  return p.ProblemType != problem::Frame2d && p.DofsPerNode != 3;
}

bool IsTranslation(int32_t k, int32_t degrees)
{
  // k counts from 0: of six degrees 0 to 2 are translations, of three 0 and 1.
  return k <= (degrees - 1) / 2;
}

ConstraintLine NewLine(const Project& p)
{
  ConstraintLine line;
  line.flags.assign(static_cast<std::size_t>(p.DofsPerNode), 0);
  line.values.assign(static_cast<std::size_t>(p.DofsPerNode), 0.0);
  line.forceRatio = p.units.LoadForceFactor / p.units.ResForceFactor;
  line.lengthRatio = p.units.LoadLengthFactor / p.units.ResLengthFactor;
  return line;
}

// Flags then values; the count of items read.
int ReadFlagsAndValues(const std::string& text, std::size_t& pos, ConstraintLine& line)
{
  const int n = static_cast<int>(line.flags.size());
  const int flags = ReadDigitFlags(text, pos, line.flags.data(), n);
  // Short flags leave the values unread, so a result below 2n tells the caller that the line is
  // incomplete.
  if (flags < n)
    return flags;
  return flags + ReadReals(text, pos, line.values.data(), n);
}

void ReadKeys(const Project& p, const std::string& text, std::size_t pos, int32_t number, ConstraintLine& line)
{
  KeyValueScanner keys(text, pos);
  std::string key, value;
  while (keys.Next(key, value)) {
    if (value.empty())
      FatalMessage("Not reading correctly the constraints. -B- Number=", number, "\n");
    if (ReadEulerKey(key, value, line.angles)) {
      line.hasAxes = true;
    } else if (StartsNoCase(key, "units")) {
      const UnitSystem& u = p.units.GiveUnits(value);
      // With results in N and m, units=kNmm gives the ratios 1000 and 0.001 in place of those of
      // the load units.
      line.forceRatio = u.ForceFactor / p.units.ResForceFactor;
      line.lengthRatio = u.LengthFactor / p.units.ResLengthFactor;
    }
  }
}

NodeConstraint& ConstraintOf(const Project& p, Node& node)
{
  // Made at the first line for the node and used again by later ones, so that they merge. It is
  // sized for the cases known at this moment; SizeReactionStores fits it to the final number.
  if (!node.Constraint)
    node.Constraint = new NodeConstraint(p.DofsPerNode, p.GiveNumSolvedCases());
  return *node.Constraint;
}

void Apply(const Project& p, Node& node, const ConstraintLine& line)
{
  NodeConstraint& c = ConstraintOf(p, node);
  c.Set(line.flags.data(), line.values.data(), p.DofsPerNode);
  if (line.hasAxes)
    c.SetLocalAxes(line.angles, node.Number);
}

// Prescribed translations take the length ratio; springs force over length
// on translations and force times length on rotations.
void ConvertNodeValues(ConstraintLine& line)
{
  const int32_t n = static_cast<int32_t>(line.flags.size());
  for (int32_t k = 0; k < n; ++k) {
    const bool translation = IsTranslation(k, n);
    // A prescribed rotation stays as read, since an angle has no length in it.
    if (line.flags[k] == 1 && translation)
      line.values[k] *= line.lengthRatio;
    else if (line.flags[k] == 2)
      line.values[k] *= translation ? line.forceRatio / line.lengthRatio : line.lengthRatio * line.forceRatio;
  }
}

// Stiffness per length (kind 3) or per area (kind 4), times the measure.
void ConvertDistributedValues(ConstraintLine& line, int kind, double measure)
{
  const int32_t n = static_cast<int32_t>(line.flags.size());
  const double f = line.forceRatio;
  const double l = line.lengthRatio;
  for (int32_t k = 0; k < n; ++k) {
    const bool translation = IsTranslation(k, n);
    // A translation spring per length has the unit force over length squared, one per area force
    // over length cubed. With ratios 1000 and 0.001 that is 1000 / 0.001^2 = 1e9 on an edge and
    // 1000 / 0.001^3 = 1e12 on an area.
    const double ratio =
        kind == LengthMeasure ? (translation ? f / (l * l) : f) : (translation ? f / (l * l * l) : f / l);
    line.values[k] *= ratio * measure;
  }
}

Elem* FindElem(const Project& p, int32_t number)
{
  for (int i = 0; i < p.NumMeshes; ++i)
    if (Elem* e = p.Meshes[i]->GiveElems().Get(number))
      return e;
  return nullptr;
}

}  // namespace

void ReadConstraints(Project& project, std::istream& is)
{
  const bool six = SixDegreeInput(project);
  int32_t number = 0;
  std::string text;
  while (ReadListNumber(is, number)) {
    Node* node = project.GiveNode(number);
    if (!node)
      FatalMessage("error: Trying to assign constrain to unknown node\n");
    ReadLine(is, text);
    ConstraintLine line = NewLine(project);
    std::size_t pos = 0;
    if (ReadFlagsAndValues(text, pos, line) < 2 * project.DofsPerNode) {
      if (six)
        FatalMessage("Not reading correctly the constraints. -A- Number=", number, "\n");
      FatalMessage("Not reading correctly the constraints. Number=", number);
    }
    ReadKeys(project, text, pos, number, line);
    ConvertNodeValues(line);
    Apply(project, *node, line);
  }
}

void ReadElemConstraints(Project& project, std::istream& is)
{
  const bool six = SixDegreeInput(project);
  const int items = 2 * project.DofsPerNode;
  int32_t number = 0;
  std::string text;
  while (ReadListNumber(is, number)) {
    Elem* e = FindElem(project, number);
    if (!e)
      FatalMessage("error: trying to assign elastic constraints to element number ", number,
                   " and it does not exist\n");
    ReadLine(is, text);
    ConstraintLine line = NewLine(project);
    int32_t face = -1;
    std::size_t pos = 0;
    // The face is optional and tried first. In "002000 0 0 100 0 0 0" the 002000 passes for a face
    // number, but too few items are left, so the line is read again without a face.
    if (!ReadInteger(text, pos, face) || ReadFlagsAndValues(text, pos, line) != items) {
      // The failed try may have filled part of the line, so it starts anew; face -1 stands for the
      // whole element.
      line = NewLine(project);
      face = -1;
      pos = 0;
      if (ReadFlagsAndValues(text, pos, line) != items) {
        if (six)
          FatalMessage("Not reading correctly the constraints. -A- Element number=", number, "\n");
        FatalMessage("Not reading correctly the constraints. Element number=", number);
      }
    }
    if (!IsSupportFace(*e, face))
      FatalMessage("error: elastic constraints on element number ", number, " give face ", face,
                   ", which the element does not have\n");
    ReadKeys(project, text, pos, number, line);
    int32_t count = 0;
    int kind = 0;
    // The share of one corner, equal for them all, so one conversion serves the whole loop below.
    const double measure = GiveAreaPerNode(*e, face, count, kind);
    ConvertDistributedValues(line, kind, measure);
    int32_t counter = 0;
    // counter holds the place in the walk and must start at 0. Springs add up in Apply, so
    // elements that share a corner sum their parts there.
    while (Node* node = GiveNextFaceNode(*e, face, counter))
      Apply(project, *node, line);
  }
}

}  // namespace strakon
