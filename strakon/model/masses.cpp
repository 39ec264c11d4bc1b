/*
 * Turns the text of two kinds of mass block into records of a project, scaled to the result units.
 * The nodal reader takes a node number, its reals and optional units from each line and keeps one
 * record per node. The element reader works through nested blocks: a keyword line picks a type
 * code, element lines follow until an "end" line, and ReadYourMass parses them by that type's row
 * of the format table. Nodes and elements are looked up in the project during the reading, so they
 * must be there beforehand.
 */
#include "strakon/model/masses.h"

#include <cctype>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"
#include "strakon/model/supportwords.h"

namespace strakon {

namespace {

// The position in this list is the type code, so its order must match MassFormats and
// ElementMassType, and the count of 5 in ElementMassTypeOf must follow its length.
constexpr const char* MassKeywords[] = {"beam_mass", "face_shell_mass", "surface_shell_mass", "surface_solid_mass",
                                        "face_solid_loads"};

// How a line of each type reads: a one-digit face first or not, the count
// of reals, how many of them are masses (the rest are inertias), the power
// of length that divides a surface mass and the failure message.
struct MassFormat {
  bool face;
  int reals;
  int masses;
  int lengthPower;
  const char* failure;
};

constexpr MassFormat MassFormats[] = {
    {false, 4, 1, 1, "Not reading correctly beam mass in ElemNum="},
    {true, 6, 3, 1, "Not reading correctly face shell mass in ElemNum="},
    {false, 1, 0, 2, "Not reading correctly surface shell mass in ElemNum="},
    {true, 1, 0, 2, "Not reading correctly surface solid mass in ElemNum="},
    {true, 6, 3, 1, "Not reading correctly face solid mass in ElemNum="},
};

// Mass and length ratios to the result units.
struct MassRatios {
  double mass;
  double length;
};

// Returns s.size() when just blanks are left, which substr still accepts as a start. The cast is
// needed because isspace is undefined for negative char values.
std::size_t SkipBlanks(const std::string& s, std::size_t pos)
{
  while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])))
    ++pos;
  return pos;
}

// Whether the line, after "end" and blanks, starts with one of the five
// keywords (prefix, any letter case).
bool ClosesWithKeyword(const std::string& line, std::size_t pos)
{
  // A pos beyond the end of the line would make substr throw; the caller passes the place right
  // behind an "end" it has found.
  const std::string rest = line.substr(SkipBlanks(line, pos));
  for (const char* k : MassKeywords)
    if (StartsNoCase(rest, k))
      return true;
  return false;
}

}  // namespace

int ElementMassTypeOf(const std::string& keyword)
{
  for (int i = 0; i < 5; ++i)
    if (EqualNoCase(keyword, MassKeywords[i]))
      return i;
  return -1;
}

// The list ends at the first item that ReadListNumber does not take as a number.
void ReadNodalMasses(Project& p, std::istream& is)
{
  const Units& u = p.units;
  for (;;) {
    int32_t number = 0;
    if (!ReadListNumber(is, number))
      return;
    if (!p.GiveNode(number))
      FatalMessage("error: Trying to assign Mass to unknown node\n");
    std::string line;
    if (!ReadLine(is, line))
      FatalMessage("Not reading correctly the mass A. Number=", number, "\n");
    // Three reals are read for 3 degrees of freedom and six for any other count, whatever
    // DofsPerNode is.
    const int n = p.DofsPerNode == 3 ? 3 : 6;
    double v[6] = {};
    std::size_t pos = 0;
    if (ReadReals(line, pos, v, n) != n)
      FatalMessage(n == 3 ? "Not reading correctly the mass B. Number=" : "Not reading correctly the mass C. Number=",
                   number, "\n");
    // The load units apply unless a "units" key on the line replaces both ratios. With several
    // such keys the last one counts.
    MassRatios r{u.LoadForceFactor / u.ResMassFactor, u.LoadLengthFactor / u.ResLengthFactor};
    KeyValueScanner keys(line, pos);
    std::string key, value;
    while (keys.Next(key, value)) {
      if (value.empty())
        FatalMessage("Not reading correctly the mass. -D- Number=", number, "\n");
      if (StartsNoCase(key, "units")) {
        const UnitSystem& s = u.GiveUnits(value);
        r = {s.MassFactor / u.ResMassFactor, s.LengthFactor / u.ResLengthFactor};
      }
    }
    NodalMass mass;
    // The first half, middle included, takes the mass ratio alone: values 0 and 1 of three, or 0
    // to 2 of six. The others are also divided by the length ratio.
    for (int k = 0; k < n; ++k)
      mass.Values.push_back(k <= (n - 1) / 2 ? r.mass * v[k] : r.mass * v[k] / r.length);
    // Cuts or pads the record to the project's size: with 5 degrees of freedom the sixth value is
    // read and then dropped.
    mass.Values.resize(static_cast<std::size_t>(p.DofsPerNode), 0.0);
    // emplace does not replace an existing entry, so a second mass for the same node is caught
    // here.
    if (!p.NodalMasses.emplace(number, std::move(mass)).second)
      FatalMessage("The node= ", number, " already has a asign a point mass\n");
  }
}

// type indexes MassFormats unchecked and must be 0 to 4; ReadElementMasses rejects -1 before
// calling.
ElementMass ReadYourMass(const Project& p, int type, int32_t elem, const std::string& line)
{
  const MassFormat& f = MassFormats[type];
  const Units& u = p.units;
  ElementMass m;
  m.Type = type;
  std::size_t pos = SkipBlanks(line, 0);
  if (f.face) {
    if (pos >= line.size() || !std::isdigit(static_cast<unsigned char>(line[pos])))
      FatalMessage(f.failure, elem, "\n");
    // Exactly one character is consumed: in "12 ..." the face is 1 and the 2 is left for the
    // reals.
    m.Face = line[pos++] - '0';
  }
  m.Values.assign(static_cast<std::size_t>(f.reals), 0.0);
  if (ReadReals(line, pos, m.Values.data(), f.reals) != f.reals)
    FatalMessage(f.failure, elem, "\n");
  MassRatios r{u.LoadForceFactor / u.ResMassFactor, u.LoadLengthFactor / u.ResLengthFactor};
  KeyValueScanner keys(line, pos);
  std::string key, value;
  // Just the first key behind the reals is looked at, unlike in the nodal lines.
  if (keys.Next(key, value) && StartsNoCase(key, "units")) {
    // A unit system must be named: without one the line cannot be converted.
    if (value.empty())
      FatalMessage(f.failure, elem, "\n");
    const UnitSystem& s = u.GiveUnits(value);
    r = {s.ForceFactor / u.ResMassFactor, s.LengthFactor / u.ResLengthFactor};
  }
  // Surface types leave with Mass set and Values empty. With a mass ratio of 1 and a length ratio
  // of 0.01, a value of 5 becomes 5 / 0.0001 = 50000.
  if (f.lengthPower == 2) {
    m.Mass = m.Values[0] * r.mass / (r.length * r.length);
    m.Values.clear();
    return m;
  }
  for (int k = 0; k < f.reals; ++k)
    m.Values[k] *= k < f.masses ? r.mass : r.mass / r.length;
  return m;
}

void ReadElementMasses(Project& p, std::istream& is)
{
  std::string line;
  for (;;) {
    SkipSeparators(is);
    if (!ReadLine(is, line) || StartsNoCase(line, "end")) {
      // The start is held to the line's length, because substr throws for a start beyond the end.
      if (!StartsNoCase(line.substr(SkipBlanks(line, 3 < line.size() ? 3 : line.size())), "element_mass"))
        FatalMessage("error: the element mass assignation not has finished correctly...\n");
      return;
    }
    const int type = ElementMassTypeOf(line);
    if (type < 0)
      FatalMessage("error: Unknown element mass type");
    for (;;) {
      int32_t number = 0;
      // The word "end" makes this extraction fail without being consumed. The error state must be
      // cleared before the closing line can be read.
      if (!(is >> number)) {
        is.clear();
        ReadLine(is, line);
        const std::size_t pos = SkipBlanks(line, 0);
        if (!StartsNoCase(line.substr(pos), "end"))
          FatalMessage("error: the element mass assignation must be finished with end...\n");
        if (!ClosesWithKeyword(line, pos + 3))
          FatalMessage("error: the element mass assignation not has finished correctly...\n");
        break;
      }
      if (!p.GiveElem(number))
        FatalMessage("error: trying to assign a mass to element number ", number, " and it does not exist\n");
      ReadLine(is, line);
      // An element may be listed repeatedly: each line appends a record, where a node accepts one.
      p.ElementMasses[number].push_back(ReadYourMass(p, type, number, line));
    }
  }
}

}  // namespace strakon
