/*
 * Writes the support reactions of the current case, and their largest values over the cases or
 * steps, as vectors on the constrained nodes. Forces are written for every model and moments only
 * with six degrees per node. The maxima are gathered in the constraints themselves, call by call,
 * and written once MeetsWritingRule allows it.
 */
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"

namespace strakon {

namespace {

// The constrained input nodes of the first mesh's node list, in number order.
template <class Visit>
void ForEachSupport(Project& project, Visit visit)
{
  ForEachInputNode(project, [&](Node& node) {
    if (node.Constraint)
      visit(node, *node.Constraint);
  });
}

}  // namespace

void Analysis::WriteVistrelReactions(const std::string& analysis)
{
  const double f = project.units.GiveResUnitsFactor("N");
  BeginVistrelResult("Reactions", ResultTime, project.units.GiveUnitsNames("N"), analysis, 2, 1, "Px\nPy\nPz", nullptr,
                     nullptr);
  ForEachSupport(project, [&](const Node& node, NodeConstraint& c) {
    const double* r = c.GiveReactions(project.CurrentCase);
    WriteVector(node.Number, r[0] * f, r[1] * f, r[2] * f);
  });
  EndVistrelResult();
  // Entries 3 to 5 of the store are moments only when a node has six degrees, so other models end
  // here.
  if (project.DofsPerNode != 6)
    return;
  const double m = project.units.GiveResUnitsFactor("N\xB7m");
  BeginVistrelResult("M_Reactions", ResultTime, project.units.GiveUnitsNames("N\xB7m"), analysis, 2, 1, "Mx\nMy\nMz",
                     nullptr, nullptr);
  ForEachSupport(project, [&](const Node& node, NodeConstraint& c) {
    const double* r = c.GiveReactions(project.CurrentCase);
    WriteVector(node.Number, r[3] * m, r[4] * m, r[5] * m);
  });
  EndVistrelResult();
}

// Must be called for every case or step that is to count, as each call only compares the current
// reactions with the maxima so far.
void Analysis::WriteVistrelResultsReactionsMaximums(const std::string& analysis)
{
  if (project.DofsPerNode > 6)
    FatalMessage("error in Project::WriteVistrelResultsReactionsMaximums\n");
  const bool moments = project.DofsPerNode == 6;
  const double f = project.units.GiveResUnitsFactor("N");
  const double m = project.units.GiveResUnitsFactor("N\xB7m");
  ForEachSupport(project, [&](const Node&, NodeConstraint& c) {
    if (c.Work.size() < 6)
      c.Work.assign(6, 0.0);
    const double* r = c.GiveReactions(project.CurrentCase);
    const double F[3] = {r[0] * f, r[1] * f, r[2] * f};
    const double F2 = F[0] * F[0] + F[1] * F[1] + F[2] * F[2];
    // The size of the whole vector decides, so the three components written belong to the same
    // case. After (3, 4, 0) with 25, a later (0, 0, 4.5) with 20.25 changes nothing, although its
    // z part is larger. An equal size keeps the earlier vector.
    if (F2 > c.MaxForceSquared) {
      c.MaxForceSquared = F2;
      std::copy(F, F + 3, c.Work.begin());
    }
    if (!moments)
      return;
    const double M[3] = {r[3] * m, r[4] * m, r[5] * m};
    const double M2 = M[0] * M[0] + M[1] * M[1] + M[2] * M[2];
    if (M2 > c.MaxMomentSquared) {
      c.MaxMomentSquared = M2;
      std::copy(M, M + 3, c.Work.begin() + 3);
    }
  });
  if (!MeetsWritingRule())
    return;
  BeginVistrelResult("Reactions", ResultTime, project.units.GiveUnitsNames("N"), analysis, 2, 1, "Px\nPy\nPz", nullptr,
                     nullptr);
  // Work already holds values in result units, so they are written without a factor.
  ForEachSupport(
      project, [&](const Node& node, NodeConstraint& c) { WriteVector(node.Number, c.Work[0], c.Work[1], c.Work[2]); });
  EndVistrelResult();
  if (!moments)
    return;
  BeginVistrelResult("M_Reactions", ResultTime, project.units.GiveUnitsNames("N\xB7m"), analysis, 2, 1, "Mx\nMy\nMz",
                     nullptr, nullptr);
  ForEachSupport(
      project, [&](const Node& node, NodeConstraint& c) { WriteVector(node.Number, c.Work[3], c.Work[4], c.Work[5]); });
  EndVistrelResult();
}

}  // namespace strakon
