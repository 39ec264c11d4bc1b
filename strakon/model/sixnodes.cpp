/*
 * Turns three-node triangles into six-node ones by adding a node in the middle of each edge.
 * ConvertTo6Nodes picks the meshes, builds the table of elements around nodes, makes room for six
 * nodes and then visits the empty edge slots. Edge creates the node and puts it in the neighbours'
 * slots too, so a shared edge is not split twice.
 */
#include "strakon/model/sixnodes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

struct Conversion {
  Project& p;
  std::vector<const Mesh*> meshes;

  bool Converted(const Elem& e) const { return std::find(meshes.begin(), meshes.end(), e.GiveMesh()) != meshes.end(); }

  // The elements around a node of the input (none for a number beyond the
  // table).
  std::vector<Elem*> Around(const Node& n) const
  {
    NodeElemTable& t = *p.NodeElems;
    if (n.Number < 1 || n.Number > t.Rows)
      return {};
    Elem* const* row = t.Row(n.Number);
    // The entries of a row end at the first null; a full row has none and ends at Width.
    return std::vector<Elem*>(row, std::find(row, row + t.Width, nullptr));
  }

  Node* NewMidSide(const Node& a, const Node& b)
  {
    Mesh& first = *p.Meshes[0];
    auto node = std::make_unique<Node>(first.Dimension);
    for (int c = 0; c < 3; ++c)
      (*node)[c] = (a[c] + b[c]) / 2.0;
    // The new node gets its constraint from both ends of the edge, merged, and below it the
    // rotules they have in common.
    node->Constraint =
        MergeTwoConstraints(p.DofsPerNode, a.Constraint, b.Constraint, p.CoplanarityAngle, p.GiveNumSolvedCases());
    // Taken before AddNode, so the number is one above the highest in use.
    node->Number = first.GiveNodes().Highest() + 1;
    first.AddNode(node.get());
    ++p.NumNodes;
    p.Rotules.CopyCommonRotules(a.Number, b.Number, node->Number);
    // The node now belongs to the first mesh's list, so the local owner must let go of it.
    return node.release();
  }

  // Edge k of element e (corner k to the next) gets a node, shared with
  // the converted triangles on the same edge.
  void Edge(Elem& e, int k)
  {
    const Node& a = *e.Nodes[static_cast<std::size_t>(k)];
    const Node& b = *e.Nodes[static_cast<std::size_t>((k + 1) % 3)];
    Node* m = NewMidSide(a, b);
    e.Nodes[static_cast<std::size_t>(3 + k)] = m;
    const std::vector<Elem*> aroundB = Around(b);
    // A neighbour on this edge is an element found around both a and b, possibly in another
    // converted mesh.
    for (Elem* o : Around(a)) {
      if (o == &e || !Converted(*o) || std::find(aroundB.begin(), aroundB.end(), o) == aroundB.end())
        continue;
      const auto corner = [&](const Node& n) {
        // Gives 3 when the node is not one of the three corners.
        return static_cast<int>(std::find(o->Nodes.begin(), o->Nodes.begin() + 3, &n) - o->Nodes.begin());
      };
      const int i = corner(a), j = corner(b);
      if (i > 2 || j > 2)
        continue;
      // An edge is numbered by its lower corner, except the closing one: corners 1 and 2 give edge
      // 1 and slot 4, while corners 0 and 2 give edge 2 and slot 5.
      const int edge = std::min(i, j) == 0 && std::max(i, j) == 2 ? 2 : std::min(i, j);
      Node*& slot = o->Nodes[static_cast<std::size_t>(3 + edge)];
      if (!slot)
        slot = m;
    }
  }
};

}  // namespace

// Returns the number of meshes converted, or 0 with the project unchanged if none qualifies.
int ConvertTo6Nodes(Project& project)
{
  Conversion c{project, {}};
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    if (mesh.Noop != 1 && mesh.ElemType == Triangle && mesh.Nnode == 3)
      c.meshes.push_back(&mesh);
  }
  if (c.meshes.empty())
    return 0;
  // Must come before the first Edge, which finds neighbours through this table.
  project.CalcNodeElems(0);
  // All chosen meshes are switched to six nodes before any edge is split, because Edge also writes
  // to slots 3 to 5 of elements in the other meshes.
  for (int i = 0; i < project.NumMeshes; ++i) {
    if (std::find(c.meshes.begin(), c.meshes.end(), project.Meshes[i].get()) != c.meshes.end()) {
      project.Meshes[i]->SetNnode(6);
      project.Meshes[i]->ConvertedTo6Nodes = 1;
    }
  }
  for (const Mesh* mesh : c.meshes) {
    int32_t cursor = 0;
    while (Elem* e = mesh->GiveElems().Next(cursor)) {
      for (int k = 0; k < 3; ++k) {
        // A slot already filled came from a neighbour handled earlier.
        if (!e->Nodes[static_cast<std::size_t>(3 + k)])
          c.Edge(*e, k);
      }
    }
  }
  return static_cast<int>(c.meshes.size());
}

}  // namespace strakon
