/*
 * Turns boundary elements whose node order disagrees with the volume element they lie on.
 * CheckBodyOrientation first links each boundary node, by data-file number, to the volume elements
 * that have it as a corner, and only then checks the boundary meshes. For each boundary element
 * the check looks for a single volume element common to all its nodes and compares node orders
 * with that element's edges or faces.
 */
#include "fluvane/mesh/orientation.h"

#include <array>
#include <memory>
#include <new>

#include "fluvane/input/keywords.h"
#include "fluvane/mesh/facetable.h"
#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/owningplex.h"

namespace fluvane {

namespace {

// The one volume element in the lists of all the nodes, or null.
Elem* CommonElement(const Plex<NodeLink>& links, const std::array<Node*, 4>& nodes, int n)
{
  const Plex<Elem>& first = links.Get(nodes[0]->number[0])->elements;
  Elem* found = nullptr;
  int cursor = 0;
  while (Elem* element = first.Next(cursor)) {
    bool everywhere = true;
    // All lists file an element under the same running count, so the cursor from the first list
    // finds it in the others too.
    for (int i = 1; i < n && everywhere; ++i)
      everywhere = !links.Get(nodes[i]->number[0])->elements.IsFree(cursor);
    if (!everywhere)
      continue;
    // A second common element means the face lies between two volumes. Neither decides the
    // orientation, so the caller leaves the element as it is.
    if (found)
      return nullptr;
    found = element;
  }
  return found;
}

// 1 when the nodes (rotated smallest first for faces) equal an edge or a
// rotated face of the volume element.
int MatchesFace(const Elem& volume, const std::array<Node*, 4>& nodes, int n)
{
  const int type = volume.GiveElemType();
  const FaceTable* table = GiveFaceTable(type);
  if (!table)
    FatalError("CheckTriangleOrientation error: Wrong Solid Type");
  for (int f = 0; f < table->count; ++f) {
    std::array<Node*, 4> face{};
    for (int i = 0; i < table->corners; ++i)
      face[i] = volume.GiveNode(table->node[f][i]);
    // Edges are not rotated: with two nodes that would swap the ends and lose the direction being
    // compared.
    if (type >= 4)
      RotateSmallestFirst(face, table->corners);
    if (table->corners != n)
      continue;
    // With the smallest node in front, equality means the same sense of rotation: 3 1 2 becomes 1
    // 2 3 and matches, while 2 1 3 becomes 1 3 2 and does not.
    if (std::equal(face.begin(), face.begin() + n, nodes.begin()))
      return 1;
  }
  return 0;
}

}  // namespace

void CheckTriangleOrientation(const Plex<NodeLink>& links, const Plex<Elem>& boundary)
{
  int cursor = 0;
  while (Elem* element = boundary.Next(cursor)) {
    int n = 0;
    switch (element->GiveElemType()) {
      case 1:
        n = 2;
        break;
      case 2:
        n = 3;
        break;
      case 3:
        n = 4;
        break;
      default:
        FatalError("CheckTriangleOrientation error: Wrong Boundary Type");
    }
    std::array<Node*, 4> nodes{};
    for (int i = 0; i < n; ++i)
      nodes[i] = element->GiveNode(i + 1);
    if (n > 2)
      RotateSmallestFirst(nodes, n);
    const Elem* volume = CommonElement(links, nodes, n);
    if (volume && !MatchesFace(*volume, nodes, n))
      element->Rotate2D();
  }
}

void CheckBodyOrientation(const Plex<Mesh>& volumes, const Plex<Mesh>& boundaries, int n)
{
  BitVec marked(static_cast<std::uint32_t>(n));
  // Numbers outside 1 to n count as unmarked, so the bit vector is not asked about them.
  const auto isMarked = [&marked, n](int number) { return number >= 1 && number <= n && marked.Test(number); };
  OwningPlex<NodeLink> links(100, "Nodes in CheckBodyOrientation");
  int m = 0;
  while (const Mesh* mesh = boundaries.Next(m)) {
    int cursor = 0;
    while (Node* node = mesh->GiveNodes().Next(cursor)) {
      const int number = node->number[0];
      // A node shared by several boundary meshes keeps its first link.
      if (isMarked(number))
        continue;
      marked.Set(number);
      std::unique_ptr<NodeLink> link(new (std::nothrow) NodeLink(node));
      if (!link)
        FatalError("No more memory available.");
      links.Put(number, std::move(link));
    }
  }
  int e = 0;
  m = 0;
  while (const Mesh* mesh = volumes.Next(m)) {
    const int corners = GiveLinearNodes(mesh->GiveElemType());
    int cursor = 0;
    while (Elem* element = mesh->GiveElements().Next(cursor)) {
      // Counts on across all volume meshes, also past elements without boundary nodes, so each
      // element has its own position in the lists.
      ++e;
      for (int i = 1; i <= corners; ++i) {
        const int number = element->GiveNode(i)->number[0];
        // Only marked nodes have a link to enter the element in.
        if (isMarked(number))
          links.Get(number)->elements.Put(e, element);
      }
    }
  }
  // Must wait until all volumes are entered; with half-filled links, a face between two volumes
  // could seem to have just one.
  m = 0;
  while (const Mesh* mesh = boundaries.Next(m))
    CheckTriangleOrientation(links, mesh->GiveElements());
}

}  // namespace fluvane
