/*
 * Builds sparse node-to-node structures from the elements of one or more meshes. BuildGraph counts
 * the elements at each row, fills a row-to-element table of that size, and then walks the table
 * row by row, adding each neighbouring node once. The public functions differ in how a node gets
 * its row: straight from one of its numbers, or through a map. Both ways turn a row out of range
 * into a fatal report that prints the element.
 */
#include "fluvane/mesh/nodegraph.h"

#include <sstream>
#include <vector>

#include "fluvane/mesh/csr.h"
#include "ground/base/bitvec.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

[[noreturn]] void WrongNode(const char* prefix, const Node& node, const Elem& element, const char* hints)
{
  std::ostringstream text;
  text << prefix << "Wrong mesh data definition detected in node " << node.number[0] << "\nof element\n";
  element.Print(text);
  text << "\n" << hints << "\n";
  FatalError(text.str());
}

const char kNodeHints[] =
    "\tDid you assign properties to an external geometry?\n"
    "\tDid you define Fluid boundaries in a Solid?\n"
    "\tDid you define Solid boundaries in a Fluid?";

// The graph of the elements of the meshes over n rows; row(node, element)
// gives a node's 1-based row, checked in range.
template <class Row>
std::unique_ptr<SparseMatrixStruct> BuildGraph(int n, const std::vector<const Mesh*>& meshes, Row row)
{
  // Number of elements at each row. Triangles 1 2 3 and 2 4 3 give 1, 2, 2, 1. The table is sized
  // from this, so the filling loop below must visit the same elements and nodes.
  std::vector<int> lengths(static_cast<size_t>(n));
  FillIntegers(lengths.data(), n, 0);
  for (const Mesh* mesh : meshes) {
    int cursor = 0;
    while (const Elem* element = mesh->GiveElements().Next(cursor)) {
      for (int i = 1; i <= element->GiveNnode(); ++i)
        ++lengths[row(*element->GiveNode(i), *element) - 1];
    }
  }
  CSR<const Elem> table(n, lengths.data(), 1, false);
  for (const Mesh* mesh : meshes) {
    int cursor = 0;
    while (const Elem* element = mesh->GiveElements().Next(cursor)) {
      for (int i = 1; i <= element->GiveNnode(); ++i)
        table.Insert(element, row(*element->GiveNode(i), *element), -1);
    }
  }
  auto graph = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
  // The bits set for one row are cleared when the row changes.
  BitVec seen(static_cast<std::uint32_t>(n));
  std::vector<int> marked;
  int r = 0;
  int cursor = 0;
  int previous = 0;
  // Relies on the table giving the elements of a row one after another; r is the 1-based row.
  while (const Elem* element = table.Next(r, cursor)) {
    if (r != previous) {
      // Clearing just the marked bits costs as much as the row has entries, instead of n for each
      // row.
      for (int g : marked)
        seen.Put(g, 0);
      marked.clear();
      previous = r;
    }
    for (int i = 1; i <= element->GiveNnode(); ++i) {
      const int g = row(*element->GiveNode(i), *element);
      // Elements at one node share neighbours. For row 2 of the triangles above, the first adds 1,
      // 2 and 3, the second only 4.
      if (!seen.Test(g)) {
        seen.Put(g, 1);
        marked.push_back(g);
        // Rows are 1-based here and 0-based in the graph.
        graph->AddPosition(r - 1, g - 1);
      }
    }
  }
  graph->Build();
  return graph;
}

}  // namespace

std::unique_ptr<SparseMatrixStruct> CalcNodeElements(const Plex<Node>& nodes, const Plex<Mesh>& meshes, int k)
{
  const int n = nodes.Count();
  if (n == 0)
    return nullptr;
  std::vector<const Mesh*> list;
  int cursor = 0;
  while (const Mesh* mesh = meshes.Next(cursor))
    list.push_back(mesh);
  return BuildGraph(n, list, [n, k](const Node& node, const Elem& element) {
    const int d = node.number[k];
    // A 0 stands for a node outside the chosen domain, so an element that uses such a node is
    // stopped here, before the row serves as an index.
    if (d < 1 || d > n)
      WrongNode("A:", node, element, kNodeHints);
    return d;
  });
}

std::unique_ptr<SparseMatrixStruct> CalcNodeElementsOfMesh(const Plex<Node>& nodes, Mesh& mesh, int k)
{
  // The container only refers to the mesh; the caller keeps it.
  Plex<Mesh> one(5, "Type");
  one.Put(1, &mesh);
  return CalcNodeElements(nodes, one, k);
}

std::unique_ptr<SparseMatrixStruct> CalcMeshNodeElements(const Mesh& mesh, IntVec map, int k)
{
  const int n = mesh.GiveNodes().Count();
  if (n == 0)
    return nullptr;
  return BuildGraph(n, {&mesh}, [n, k, &map](const Node& node, const Elem& element) {
    const int number = node.number[k];
    // A number outside the map becomes 0, so it meets the same check as a bad map entry and the
    // map is not read beyond its ends.
    const int d = number >= 1 && number <= map.Length() ? map[number] : 0;
    if (d < 1 || d > n)
      WrongNode("B:", node, element, "\tCheck mesh conectivities.");
    return d;
  });
}

}  // namespace fluvane
