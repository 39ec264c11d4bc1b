/*
 * Finds nodes and elements by number, builds the table of elements around each node, counts the
 * solved cases and writes the model as text. Node lookups and the dump go through the first mesh's
 * node list, while element searches visit the meshes in input order. The element table is a
 * snapshot: CalcNodeElems drops the old one, so it has to run again after nodes or elements
 * change.
 */
#include "strakon/model/project.h"

#include <algorithm>

#include "strakon/model/detailedresults.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"

namespace strakon {

namespace {

constexpr int32_t NodeElemStep = 10;

}  // namespace

Project::Project(int32_t chunkSize)
    : DynamicNodalLoads(chunkSize), StaticLoads(chunkSize), DynamicLoads(chunkSize), Materials(chunkSize)
{
  GravityDirection.Resize(3, 0.0);
}

Project::~Project()
{
  // Freed before the meshes, the materials first.
  Materials.DeleteEntries();
  // The destructor body runs before any member is destroyed, so Meshes is still intact while these
  // entries go.
  DynamicNodalLoads.DeleteEntries();
  StaticLoads.DeleteEntries();
  DynamicLoads.DeleteEntries();
}

Node* Project::GiveNode(int32_t number) const
{
  if (NumMeshes == 0)
    return nullptr;
  return Meshes[0]->GiveNodes().Get(number);
}

Elem* Project::GiveElem(int32_t number) const
{
  for (int i = 0; i < NumMeshes; ++i) {
    if (Elem* e = Meshes[i]->GiveElems().Get(number))
      return e;
  }
  return nullptr;
}

int Project::GiveInputNode(int32_t number, int32_t pair[2]) const
{
  // At least one mesh must have been read, since Meshes[0] is dereferenced at once.
  const Mesh& first = *Meshes[0];
  pair[0] = first.GiveInputNodeNumber(number);
  if (pair[0] <= NumInputNodes)
    return 1;
  for (int i = 0; i < NumMeshes; ++i) {
    const Mesh& mesh = *Meshes[i];
    const int32_t corners = mesh.NumVertex;
    if (mesh.Nnode <= corners)
      continue;
    int32_t cursor = 0;
    while (const Elem* e = mesh.GiveElems().Next(cursor)) {
      for (int32_t k = corners; k < mesh.Nnode; ++k) {
        const Node* n = e->Nodes[k];
        if (!n || n->Number != number)
          continue;
        const int32_t a = k - corners;
        // Mid-side node k lies between corner a and the next one, wrapping at the last: with 3
        // corners, k = 5 gives a = 2 and b = 0.
        const int32_t b = (a + 1 == corners) ? 0 : a + 1;
        pair[0] = e->Nodes[a] ? first.GiveInputNodeNumber(*e->Nodes[a]) : 0;
        pair[1] = e->Nodes[b] ? first.GiveInputNodeNumber(*e->Nodes[b]) : 0;
        return 2;
      }
    }
  }
  // pair[0] still holds the number stored at the top, so a caller must test the result before
  // using it.
  return 0;
}

void Project::CalcNodeElems(int allMeshes)
{
  NodeElems.reset();
  for (int i = 0; i < NumMeshes; ++i) {
    const Mesh& mesh = *Meshes[i];
    if (!allMeshes) {
      // With allMeshes zero, a lone solid mesh and meshes flagged Noop are left out; if nothing
      // remains, NodeElems stays null.
      const bool solid = mesh.ElemType == Tetrahedra || mesh.ElemType == Hexahedra;
      if ((solid && NumMeshes == 1) || mesh.Noop)
        continue;
    }
    if (!NodeElems) {
      NodeElems = std::make_unique<NodeElemTable>();
      NodeElems->Rows = NumNodes;
      NodeElems->Width = NodeElemStep;
      NodeElems->Slots.assign(static_cast<std::size_t>(NumNodes) * NodeElemStep, nullptr);
    }
    NodeElemTable& t = *NodeElems;
    int32_t cursor = 0;
    while (Elem* e = mesh.GiveElems().Next(cursor)) {
      for (const Node* n : e->Nodes) {
        // Numbers outside 1..Rows have no row and would index outside Slots.
        if (!n || n->Number < 1 || n->Number > t.Rows)
          continue;
        Elem** row = t.Row(n->Number);
        Elem** slot = std::find(row, row + t.Width, nullptr);
        if (slot == row + t.Width) {
          // The row is full, so all rows move to a wider stride: node 5 starts at slot 40 with
          // Width 10 and at slot 80 with Width 20.
          std::vector<Elem*> wider(static_cast<std::size_t>(t.Rows) * (t.Width + NodeElemStep), nullptr);
          for (int32_t r = 0; r < t.Rows; ++r)
            std::copy_n(t.Slots.begin() + static_cast<std::ptrdiff_t>(r) * t.Width, t.Width,
                        wider.begin() + static_cast<std::ptrdiff_t>(r) * (t.Width + NodeElemStep));
          t.Width += NodeElemStep;
          t.Slots.swap(wider);
          row = t.Row(n->Number);
          // The old slots of this row were all taken, so the first new one is free.
          slot = row + t.Width - NodeElemStep;
        }
        *slot = e;
      }
    }
  }
}

int Project::GiveNumSolvedCases() const
{
  const int n = CombinedLoadCases.GiveNumCL();
  return IsSpectrumAnalysis() ? 2 * n : n;
}

std::ostream& operator<<(std::ostream& os, const Project& p)
{
  os << "\nProblemType=" << p.ProblemType << "\nFreeDegrees=" << p.DofsPerNode << "\nNumNodes=" << p.NumNodes << "\n";
  for (int i = 0; i < p.NumMeshes; ++i)
    p.Meshes[i]->WriteVistrelMesh(os, 1, 0, 1);
  // One empty line per material: the dump lists no material data.
  MaterialList& materials = const_cast<MaterialList&>(p.Materials);
  int32_t cursor = 0;
  while (materials.Next(cursor))
    os << "\n";
  // Without a mesh there is no node list, so the constraint and load lines are left out.
  if (p.NumMeshes == 0)
    return os;
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  cursor = 0;
  while (const Node* n = nodes.Next(cursor)) {
    if (!n->Constraint)
      continue;
    os << n->Number << " "
       << "CT ";
    for (int32_t i = 0; i < n->Constraint->NumDegrees(); ++i)
      os << " deg=" << i + 1 << " " << n->Constraint->Flags[i] << " val=" << n->Constraint->Values[i];
    os << "\n";
  }
  cursor = 0;
  while (const Node* n = nodes.Next(cursor)) {
    for (const NodeLoad* l = n->Loads; l; l = l->Next) {
      os << n->Number << " "
         << "LD ";
      for (double v : l->Values)
        os << " " << v;
      os << "\n";
    }
  }
  return os;
}

}  // namespace strakon
