/*
 * Explains a failed solve to the user and ends the run. The supports are examined first, giving a
 * warning when there are none, one or two prescribed nodes that leave the model free to move. The
 * solver's code then selects either a general message or one that names the node and degree of the
 * zero diagonal. Messages are built up in the shared warning and error streams and sent through
 * TheMessages().
 */
#include "strakon/analysis/solvefailure.h"

#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Added to every report of a failure in the P-Delta pass.
constexpr const char* SecondOrderRemark = "Error can be due to second order inestability\n";

// Degrees count from 1; a number outside 1..6 gives an empty name, so the report can still be
// printed.
const char* DegreeName(int32_t degree)
{
  static const char* const names[] = {"X displ.", "Y displ.", "Z displ.", "X rotation", "Y rotation", "Z rotation"};
  return degree >= 1 && degree <= 6 ? names[degree - 1] : "";
}

// The node must have a Constraint, which CheckPrescribedNodes ensures by collecting only such
// nodes. A degree beyond the constraint's own count is taken as free.
bool Prescribed(const Node& node, int32_t degree)
{
  const NodeConstraint& c = *node.Constraint;
  return degree <= c.NumDegrees() && c.Flags[degree - 1] == 1;
}

// With 3 degrees per node a single support cannot stop rotation, so it is reported at once. With
// 6, one free degree is enough for the warning, and the loop stops there to give it once.
void WarnOneNode(const Project& project, const Node& node)
{
  std::ostream& w = WarningStream();
  if (project.DofsPerNode == 3) {
    w << "There is only one prescribed node in the model!!!\n"
      << "At least 3 prescribed nodes are needed!!!\n";
    return;
  }
  for (int32_t k = 1; k <= 6; ++k) {
    if (!Prescribed(node, k)) {
      w << "There is only one prescribed node in the model!!!\n"
        << "Its 6 degrees of freedom should be prescribed!!!\n";
      return;
    }
  }
}

// Two supports leave rotation about the line joining them. Coincident nodes define no such line,
// and with local axes the prescribed degrees need not follow the global ones compared here, so
// both cases end without a warning.
void WarnTwoNodes(const Project& project, const Node& a, const Node& b)
{
  const double d[3] = {b[0] - a[0], b[1] - a[1], b.Count() > 2 ? b[2] - a[2] : 0.0};
  if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) < 1e-15)
    return;
  if (a.Constraint->HasLocalAxes || b.Constraint->HasLocalAxes)
    return;
  if (project.DofsPerNode == 6) {
    for (int32_t k = 1; k <= 3; ++k) {
      // A prescribed rotation about a global axis blocks the turn if the line has a component
      // along that axis: for d = (2, 0, 0) a fixed X rotation at either node suffices, a fixed Y
      // rotation does not.
      if ((Prescribed(a, 3 + k) || Prescribed(b, 3 + k)) && std::fabs(d[k - 1]) > 1e-15)
        return;
    }
  }
  std::ostream& w = WarningStream();
  w << "There are only two prescribed nodes in the model!!!\n"
    << "Model can rotate around axe: ";
  StreamPrintf(w, "%g %g %g", d[0], d[1], d[2]);
  w << " !!!\n";
}

}  // namespace

void CheckPrescribedNodes(Project& project)
{
  NodeList& nodes = project.Meshes[0]->GiveNodes();
  const Node* found[2] = {nullptr, nullptr};
  int count = 0;
  int32_t cursor = 0;
  while (const Node* node = nodes.Next(cursor)) {
    if (!node || !node->Constraint)
      continue;
    // A third node with a constraint ends the check without any warning; whether the three lie on
    // one line is not examined.
    if (count == 2)
      return;
    found[count++] = node;
  }
  if (count == 0)
    WarningStream() << "There are no prescribed nodes in the model!!!\n";
  else if (count == 1)
    WarnOneNode(project, *found[0]);
  else
    WarnTwoNodes(project, *found[0], *found[1]);
  TheMessages().FlushWarning();
}

void ReportSolverFailure(Project& project, int code, int pass, const EquationPlace& place)
{
  // Runs before anything else because every path below ends the program.
  CheckPrescribedNodes(project);
  const char* const remark = pass > 0 ? SecondOrderRemark : "";
  if (code == -1)
    FatalMessage("error when solving system. Probably boundary conditions are not correct\n", remark);
  // The sign is turned for the message: code -250 reads as stopped after 250 iterations.
  if (code < -1)
    FatalMessage("error when solving system. Stopped after ", -code,
                 " iterations.Probably boundary conditions are not correct\n", remark);

  std::ostream& e = ErrorStream();
  int32_t input[2] = {0, 0};
  // A result of 2 means the solved node lies between two input nodes, so both are named; otherwise
  // input[0] alone identifies it.
  if (project.GiveInputNode(place.Node, input) == 2)
    e << "error when solving system(" << code << ").\nOne diagonal=0 in node "
      << "between node " << input[0] << " and " << input[1];
  else
    e << "error when solving system(" << code << ").\nOne diagonal=0 in node=" << input[0];
  e << " (Use Meshing->Mesh View and Utilities->Signal).\nDegree of freedom " << place.Degree << " from " << place.Node
    << " (" << DegreeName(place.Degree) << " "
    << "TD=" << place.NumEquations << ")\n"
    << "Could not solve system. Probably boundary conditions are not correct\n";
  TheMessages().Error();
  if (place.Element) {
    ErrorStream() << "Error has been produced for element: " << place.Element << "\n";
    TheMessages().Error();
  }
  if (place.LocalAxes) {
    ErrorStream() << "Note that the degree is expressed in local axes for this node\n";
    TheMessages().Error();
  }
  if (pass > 0) {
    ErrorStream() << SecondOrderRemark;
    TheMessages().Error();
  }
  // Comes last so that the notes on element, local axes and second order are issued before the run
  // ends.
  ExitWithError();
}

}  // namespace strakon
