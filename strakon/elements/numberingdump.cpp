/*
 * Writes the equation numbering as text, one line for each node of the given mesh: its equation
 * range, its mask if it has a node assembler, and the runs seen by each element there. All numbers
 * come from the assembler; the node-element table only tells which elements to ask about.
 */
#include "strakon/elements/numberingdump.h"

#include "strakon/base/voidplex.h"
#include "strakon/elements/assambler.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

void PrintRuns(const EquationRun* runs, int n, std::ostream& os)
{
  for (int i = 0; i < n; ++i)
    os << " " << runs[i].First << ":" << runs[i].FirstDegree << "-" << runs[i].LastDegree;
}

}  // namespace

void PrintNumbering(const Assambler& assambler, const Mesh& firstMesh, NodeElemTable* nodeElems, std::ostream& os)
{
  os << "NumEquations=" << assambler.GiveNumEquations() << "\n";
  NodeList& nodes = firstMesh.GiveNodes();
  int32_t cursor = 0;
  while (const Node* node = nodes.Next(cursor)) {
    // Preset to an empty range, last below first.
    int32_t first = 0, last = -1;
    assambler.GiveNodeEquationRange(node->Number, first, last);
    os << "node " << node->Number << " equations " << first << "-" << last;
    if (const NodeAssambler* na = assambler.GiveNodeAssambler(node->Number))
      os << " mask " << na->Mask << (na->HasAxes() ? " local" : " global");
    // Six slots are enough even if each of the six degrees forms a run of its own.
    EquationRun runs[6];
    const NodeRow row = GiveNodeRow(nodeElems, node->Number);
    // Without listed elements the node is asked with a null element, so its runs still appear.
    if (row.empty()) {
      os << " runs";
      PrintRuns(runs, assambler.GiveNodeRuns(node->Number, nullptr, runs), os);
    }
    for (const Elem* e : row) {
      os << " elm " << e->Number;
      PrintRuns(runs, assambler.GiveNodeRuns(node->Number, e, runs), os);
    }
    os << "\n";
  }
}

}  // namespace strakon
