/*
 * Collects support reactions in two steps. CalcReactions adds each constrained node's reaction to
 * the store of the current case, and SplitMidSideReactions then moves shares from mid-side nodes
 * to corners, so it has to run second.
 */
#include "strakon/elements/reactions.h"

#include "strakon/elements/assambler.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/project.h"

namespace strakon {

void CalcReactions(Project& project, Assambler& assambler, LinearSolver& solver, const ReaVec& displacements)
{
  const int32_t width = project.DofsPerNode;
  ReaVec r(width);
  NodeList& nodes = project.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (const Node* node = nodes.Next(cursor)) {
    if (!node || !node->Constraint)
      continue;
    NodeConstraint& c = *node->Constraint;
    assambler.CalcNodeReactions(*node, c.Flags.data(), c.Values.data(), solver, displacements, r, 0);
    // The store is added to, not overwritten, so calling this twice for one case counts the
    // reactions twice.
    double* store = c.GiveReactions(project.CurrentCase);
    for (int32_t d = 0; d < width; ++d) {
      // A support along one local axis can act along several global ones, so with local axes the
      // flags do not filter the components.
      if (c.HasLocalAxes || c.Flags[d] != 0)
        store[d] += r[d];
    }
  }
}

void SplitMidSideReactions(Project& project)
{
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    // A mesh given with six nodes has input mid-side nodes with reactions
    // of their own.
    if (!mesh.ConvertedTo6Nodes)
      continue;
    int32_t cursor = 0;
    while (const Elem* e = mesh.GiveElems().Next(cursor)) {
      for (std::size_t k = 0; k < 3; ++k) {
        // Node k + 3 lies between corners k and k + 1, and the modulo closes the triangle: k = 2
        // takes node 5 with corners 2 and 0.
        NodeConstraint* m = e->Nodes[k + 3]->Constraint;
        NodeConstraint* a = e->Nodes[k]->Constraint;
        NodeConstraint* b = e->Nodes[(k + 1) % 3]->Constraint;
        if (m && a && b)
          m->SplitReaction(project.DofsPerNode, a->GiveReactions(project.CurrentCase),
                           b->GiveReactions(project.CurrentCase), project.CurrentCase);
      }
    }
  }
}

}  // namespace strakon
