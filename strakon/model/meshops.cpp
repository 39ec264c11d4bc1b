// Mesh merging, edges, renumbering and the column format.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// A node may have exactly 250 elements around it; the 251st is fatal.
constexpr int32_t MaxElemsAroundNode = 250;

// Copies the present entries in key order, so a caller can change the list while it walks the
// copy.
template <typename T>
std::vector<T*> Listed(TypedPlex<T>& list)
{
  std::vector<T*> items;
  int32_t cursor = 0;
  while (T* p = list.Next(cursor))
    items.push_back(p);
  return items;
}

// Corner-node sides of each element type, 0-based.
struct Side {
  int a;
  int b;
};
// The type code is the index, with an empty row for 0, so it must lie in 1 to 5; CalcEdges checks
// that before calling.
const std::vector<Side>& SidesOf(int32_t type)
{
  static const std::vector<Side> sides[] = {
      {},
      {{0, 1}},
      {{0, 1}, {1, 2}, {2, 0}},
      {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}},
      {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}},
  };
  return sides[type];
}

std::string ColumnTitle(const std::string& fileName)
{
  const std::size_t slash = fileName.find_last_of("/\\");
  std::string title = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  if (title.size() > 6)
    title = title.substr(title.size() - 6);
  return title;
}

// The element's lines of the column format.
void WriteElemColumns(std::ostream& os, const Elem& e, int32_t code)
{
  char field[64];
  std::snprintf(field, sizeof field, " -1%5i%5i    1    1\n -2", e.Number, code);
  os << field;
  for (std::size_t k = 0; k < e.Nodes.size(); ++k) {
    // A line takes 15 node numbers, so a 20-noded element is written as 15 and 5.
    if (k == 15)
      os << "\n";
    std::snprintf(field, sizeof field, "%5i", e.Nodes[k] ? e.Nodes[k]->Number : 0);
    os << field;
  }
  os << "\n";
}

}  // namespace

// Both checks come before the first change, so a refused merge leaves the two meshes as they were.
// Nodes are handled before elements, and the elements keep their node pointers whether or not a
// node was stored here.
void Mesh::Merge(Mesh& other, const char* name, bool copyNodes, bool copyElems, bool reverse)
{
  if (Dimension != other.Dimension || Nnode != other.Nnode || ElemType != other.ElemType)
    FatalMessage("error in Mesh::", name, ". Mesh are different\n");
  if (reverse && Nnode != 2)
    FatalMessage("error in Mesh::", name, ". Only implemented Nnode=2\n");

  // With a shared list the node is already here, and clearing its entry as if it had moved would
  // remove it from the only list.
  const bool sameList = nodes_ == other.nodes_;
  int32_t cursor = 0;
  while (Node* node = other.nodes_->Next(cursor)) {
    if (copyNodes) {
      auto* copy = new Node(node->Count());
      // Only the coordinates and the number are copied; other data of the node, such as its Loads,
      // stays behind.
      static_cast<ReaVec3&>(*copy) = *node;
      copy->Number = node->Number;
      // AddNode returns the number even when it refuses the node, so the pointers have to be
      // compared. A refused copy has no owner and is freed here.
      if (nodes_->Get(AddNode(copy)) != copy)
        delete copy;
    } else if (!sameList && nodes_->Get(AddNode(node)) == node) {
      other.nodes_->Put(cursor, nullptr);  // the node belongs to this mesh now
    }
  }
  for (Elem* elem : Listed(*other.elems_)) {
    Elem* stored = elem;
    if (copyElems) {
      stored = new Elem(this, Nnode);
      stored->Number = elem->Number;
      stored->Nodes = elem->Nodes;
      if (reverse)
        std::swap(stored->Nodes[0], stored->Nodes[1]);
    }
    // AddElem leaves Number alone, so the key it chose is assigned here: an element 1 stored under
    // key 2 becomes number 2.
    stored->Number = AddElem(stored);
  }
  if (!copyElems)
    other.elems_->Clear();
}

void Mesh::AddMesh(Mesh& other)
{
  Merge(other, "AddMesh", false, false, false);
}

void Mesh::AddMeshAllNew(Mesh& other)
{
  Merge(other, "AddMeshAllNew", true, true, false);
}

void Mesh::AddMeshAllNewReverse(Mesh& other)
{
  Merge(other, "AddMeshAllNewReverse", true, true, true);
}

void Mesh::AddMeshNewReverseElms(Mesh& other)
{
  Merge(other, "AddMeshNewReverseElms", false, true, true);
}

void Mesh::CalcEdges()
{
  if (ElemType < Linear || ElemType > Hexahedra)
    FatalMessage("error in Mesh::CalcEdges. Mesh not correctly defined\n");
  // Edges are ordered by the numbers of this moment, so after a renumbering they have to be
  // calculated again.
  Edges.clear();
  for (const Elem* e : Listed(*elems_)) {
    for (const Side& side : SidesOf(ElemType)) {
      Node* a = e->Nodes[side.a];
      Node* b = e->Nodes[side.b];
      // Neighbours can run through a side in opposite directions; with the lower number first both
      // give the same pair. Triangles (1, 2, 3) and (3, 1, 4) give six sides, and dropping the
      // second 1-3 leaves five.
      if (a && b)
        Edges.push_back(a->Number <= b->Number ? std::pair{a, b} : std::pair{b, a});
    }
  }
  auto key = [](const std::pair<Node*, Node*>& p) { return std::pair{p.first->Number, p.second->Number}; };
  std::sort(Edges.begin(), Edges.end(), [&](const auto& p, const auto& q) { return key(p) < key(q); });
  Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
}

void Mesh::StartRenumbering()
{
  Renumbering.assign(static_cast<std::size_t>(nodes_->Highest()), 0);
  int32_t cursor = 0;
  while (Node* n = nodes_->Next(cursor)) {
    // The cursor is the list key, which renumbering leaves alone, so the table leads back to the
    // input number even if the nodes were renumbered before.
    if (n->Number >= 1 && n->Number <= nodes_->Highest())
      Renumbering[n->Number - 1] = cursor;
  }
}

void Mesh::SortAndRenumberNodes()
{
  const int32_t highest = nodes_->Highest();
  std::vector<Node*> order(static_cast<std::size_t>(highest), nullptr);
  SortNodesForNumbering(order.data());
  Renumbering.resize(static_cast<std::size_t>(highest), 0);
  for (int32_t i = 1; i <= highest; ++i) {
    if (Node* n = order[i - 1]) {
      Renumbering[i - 1] = n->Number;
      n->Number = i;
    }
  }
}

// Walks the elements breadth first. The tables byNumber, around and Renumbering are indexed by the
// current node number, so every change of a number must swap the entries of all three.
void Mesh::RenumberNodes()
{
  const int32_t highest = nodes_->Highest();
  const std::vector<Elem*> elems = Listed(*elems_);
  // Elements around each present node number, in ascending element order.
  std::vector<std::vector<Elem*>> around(static_cast<std::size_t>(highest) + 1);
  for (Elem* e : elems) {
    for (Node* n : e->Nodes) {
      if (!n)
        continue;
      std::vector<Elem*>& list = around[n->Number];
      if (static_cast<int32_t>(list.size()) == MaxElemsAroundNode)
        FatalMessage("error: Node ", n->Number, " has too many elements around (more than ", MaxElemsAroundNode, ")\n");
      list.push_back(e);
    }
  }

  // The reference node is taken among the nodes that elements use, so that
  // a start element always exists.
  std::vector<Node*> byNumber(static_cast<std::size_t>(highest) + 1, nullptr);
  ReaVec3 centroid;
  centroid.Resize(Dimension, 0.0);
  int32_t count = 0;
  for (Node* n : Listed(*nodes_)) {
    byNumber[n->Number] = n;
    for (int32_t i = 0; i < std::min(n->Count(), centroid.Count()); ++i)
      centroid[i] += (*n)[i];
    count++;
  }
  if (count > 0)
    centroid /= count;
  Node* reference = nullptr;
  // Starting below zero lets a node at distance 0 qualify, and the strict comparison leaves ties
  // to the lower number.
  double farthest = -1.0;
  for (Node* n : byNumber) {
    if (n && !around[n->Number].empty() && ReaVec3::SquaredDistance(*n, centroid) > farthest) {
      farthest = ReaVec3::SquaredDistance(*n, centroid);
      reference = n;
    }
  }
  StartRenumbering();
  if (!reference)
    return;

  int32_t highestElem = 0;
  for (const Elem* e : elems)
    highestElem = std::max(highestElem, e->Number);
  // Indexed by element number, so element numbers must be distinct: two elements sharing one would
  // count as a single visit.
  std::vector<char> visited(static_cast<std::size_t>(highestElem) + 1, 0);
  std::vector<Elem*> front;
  int32_t renumbered = 0;
  auto sweep = [&](Elem* start) {
    front.assign(1, start);
    visited[start->Number] = 1;
    for (std::size_t f = 0; f < front.size(); ++f) {
      for (Node* n : front[f]->Nodes) {
        // Final numbers run from 1 to renumbered, so a number in that range marks a node already
        // done.
        if (!n || n->Number <= renumbered)
          continue;
        const int32_t former = n->Number;
        const int32_t next = ++renumbered;
        // The node holding the next number takes the former one in exchange, which keeps the
        // numbers distinct. If that number is unused, holder is null and the gap moves to the
        // former number.
        Node* holder = byNumber[next];
        if (holder)
          holder->Number = former;
        n->Number = next;
        std::swap(byNumber[former], byNumber[next]);
        std::swap(Renumbering[former - 1], Renumbering[next - 1]);
        std::swap(around[former], around[next]);
      }
      for (Node* n : front[f]->Nodes) {
        if (!n)
          continue;
        for (Elem* e : around[n->Number]) {
          if (!visited[e->Number]) {
            // Marked when queued, not when reached, so an element met through two nodes enters the
            // front once.
            visited[e->Number] = 1;
            front.push_back(e);
          }
        }
      }
    }
  };
  sweep(around[reference->Number].front());
  // Parts not connected to the first one get their own sweeps, and renumbered goes on counting
  // across them.
  for (Elem* e : elems) {
    if (!visited[e->Number])
      sweep(e);
  }
}

void Mesh::WriteColumns(std::ostream& os, const std::string& fileName)
{
  os << "    1C" << ColumnTitle(fileName) << "\n";
  os << "    2CCOORDE\n";
  char line[96];
  for (const Node* n : Listed(*nodes_)) {
    const double z = n->Count() > 2 ? (*n)[2] : 0.0;
    // The fields are twelve wide without a separator, so a negative value touches the one before
    // it.
    std::snprintf(line, sizeof line, " -1%5i%12.5e%12.5e%12.5e \n", n->Number, (*n)[0], (*n)[1], z);
    os << line;
  }
  os << " -3\n";
  os << "    3CCONECT\n";
  // Nothing in the solver sets a column code; the element type stands in.
  const int32_t code = ColumnElemCode ? ColumnElemCode : ElemType;
  for (const Elem* e : Listed(*elems_))
    WriteElemColumns(os, *e, code);
  os << " -3\n 9999\n";
}

}  // namespace strakon
