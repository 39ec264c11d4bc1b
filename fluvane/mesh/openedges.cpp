/*
 * Finds the edges and faces that belong to one element only, and derives boundary quantities from
 * them. Each edge or face yields a key made of its nodes and a record in the same position;
 * sorting brings equal keys together, and matched pairs drop out. The waterplane integrals and the
 * floating-line normals both start from the open edges collected this way, while CalcBoundaryEdges
 * forms its own keys by element type.
 */
#include "fluvane/mesh/openedges.h"

#include <array>
#include <cmath>
#include <new>

#include "fluvane/mesh/facetable.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/error.h"
#include "ground/base/sort.h"

namespace fluvane {

namespace {

// Sort key of an edge or face: its first node and the unordered pair of the
// next two (absent nodes null, ordered before every node).
struct FaceKey {
  const Node* first;
  const Node* low;
  const Node* high;

  FaceKey(const Node* a, const Node* b, const Node* c) : first(a), low(b), high(c)
  {
    // Ordering the pair makes the key independent of the direction of travel: 1 2 3 and 1 3 2 give
    // the same key.
    if (Before(high, low))
      std::swap(low, high);
  }
  static bool Before(const Node* a, const Node* b)
  {
    // Two nulls compare as not before each other, which the sort needs for a strict order.
    if (!a || !b)
      return !a && b;
    return NodeBefore(a, b);
  }
  bool operator<(const FaceKey& o) const
  {
    if (first != o.first)
      return Before(first, o.first);
    if (low != o.low)
      return Before(low, o.low);
    return Before(high, o.high);
  }
  bool operator==(const FaceKey& o) const = default;
};

// Sorts the records by their keys and keeps those whose key no neighbour
// shares (equal neighbours are dropped in pairs).
template <class Record>
std::vector<Record> KeepUnmatched(std::vector<FaceKey>& keys, std::vector<Record>& records)
{
  // The records move together with their keys, so records[i] still belongs to keys[i] afterwards.
  QuickSortCarrying(keys, 0, static_cast<int>(keys.size()), records);
  std::vector<Record> kept;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + 1 < keys.size() && keys[i] == keys[i + 1]) {
      // Skips the partner as well. A key that occurs three times therefore leaves one record.
      ++i;
    } else {
      kept.push_back(records[i]);
    }
  }
  return kept;
}

struct FaceRecord {
  Elem* element = nullptr;
};

int IsWallNode(const BitVec& wall, int number)
{
  // The range test comes first because a node outside the domain has number 0, which has no bit.
  return number >= 1 && number <= static_cast<int>(wall.Bits()) && wall.Test(number);
}

}  // namespace

int CollectOpenEdges(const Plex<Elem>& elements, std::vector<EdgeRecord>& edges)
{
  std::vector<EdgeRecord> records;
  std::vector<FaceKey> keys;
  records.reserve(4 * static_cast<size_t>(elements.Count()));
  keys.reserve(records.capacity());
  int cursor = 0;
  while (const Elem* element = elements.Next(cursor)) {
    const int c = element->GiveNnode();
    for (int j = 1; j <= c; ++j) {
      Node* a = element->GiveNode(j);
      // The modulo closes the contour: with three nodes the edges are 1-2, 2-3 and 3-1.
      Node* b = element->GiveNode(j % c + 1);
      records.push_back({element, a, b});
      // With first null, the key rests on the unordered node pair alone.
      keys.emplace_back(nullptr, a, b);
    }
  }
  edges = KeepUnmatched(keys, records);
  return static_cast<int>(edges.size());
}

// Turns the area integrals into sums over the open edges, taking each edge at its midpoint. The
// edges keep their element's node order, so the elements must share one orientation, or
// contributions would cancel. For the unit square with q at the origin the sums are area -1, ix
// -0.25 and iy -0.25; the signs only reflect the direction of travel and are dropped at the end.
void CalcWaterplane(const Plex<Elem>& elements, const ReaVec& q, ReaVec& result)
{
  std::vector<EdgeRecord> edges;
  CollectOpenEdges(elements, edges);
  double area = 0.0;
  double ix = 0.0;
  double iy = 0.0;
  for (const EdgeRecord& edge : edges) {
    const Node& a = *edge.first;
    const Node& b = *edge.second;
    const double bx = 0.5 * (a[1] + b[1]) - q[1];
    const double by = 0.5 * (a[2] + b[2]) - q[2];
    // Signed strip between the edge and the line y = qy.
    const double f = by * (b[1] - a[1]);
    area += f;
    iy += bx * bx * f;
    ix += by * by * bx * (a[2] - b[2]);
  }
  if (result.Length() != 3)
    result.Resize(3);
  result[1] = std::fabs(area);
  result[2] = std::fabs(ix);
  result[3] = std::fabs(iy);
}

void CalcFloatingLineNormals(const Plex<Elem>& elements, Plex<ReaVec>& normals, const BitVec& wall, int k)
{
  int cursor = 0;
  // Vectors from an earlier call are reused, so they must start from zero before edges are added.
  while (ReaVec* normal = normals.Next(cursor))
    *normal = 0.0;
  std::vector<EdgeRecord> edges;
  CollectOpenEdges(elements, edges);
  for (const EdgeRecord& edge : edges) {
    const Node& a = *edge.first;
    const Node& b = *edge.second;
    if (!IsWallNode(wall, a.number[k]) || !IsWallNode(wall, b.number[k]))
      continue;
    ReaVec r(3, 0.0);
    // The edge direction turned by a right angle: from (0,0) to (1,0) it gives (0,-1), which
    // points outward for a counter-clockwise element.
    r[1] = b[2] - a[2];
    r[2] = a[1] - b[1];
    if (r.Norm() < 1e-14)
      FatalError("Wrong Floating Line");
    // Made unit length before adding, so long and short edges weigh the same: (0,-1) and (1,0)
    // meet in a normal of about (0.71,-0.71).
    r.normalise();
    for (const Node* node : {&a, &b}) {
      const int number = node->number[k];
      // The first edge that reaches a node creates its vector; later ones add to it.
      if (normals.IsFree(number)) {
        auto* normal = new (std::nothrow) ReaVec(3, 0.0);
        if (!normal)
          FatalError("No more memory available.");
        normals.Put(number, normal);
      }
      normals.Get(number)->Add(r);
    }
  }
  cursor = 0;
  while (ReaVec* normal = normals.Next(cursor))
    normal->normalise();
}

std::unique_ptr<Plex<Elem>> CalcBoundaryEdges(const Plex<Elem>& elements)
{
  std::vector<FaceRecord> records;
  std::vector<FaceKey> keys;
  int cursor = 0;
  while (Elem* element = elements.Next(cursor)) {
    const int type = element->GiveElemType();
    if (type == 1) {
      for (int i = 1; i <= 2; ++i) {
        // Line elements are matched by their end nodes. In the chain 1-2, 2-3 node 2 cancels and
        // the ends 1 and 3 remain.
        records.push_back({element});
        keys.emplace_back(element->GiveNode(i), nullptr, nullptr);
      }
      continue;
    }
    if (type < 2 || type > 5)
      FatalError("CalcBoundaryEdges: Element type ", type, " not implemented.");
    if (type <= 3) {
      const int c = element->GiveNnode();
      for (int j = 1; j <= c; ++j) {
        const Node* a = element->GiveNode(j);
        const Node* b = element->GiveNode(j % c + 1);
        records.push_back({element});
        // The smaller node goes first, so neighbours that run along the edge in opposite
        // directions produce equal keys.
        keys.emplace_back(NodeBefore(a, b) ? a : b, NodeBefore(a, b) ? b : a, nullptr);
      }
      continue;
    }
    const FaceTable& table = *GiveFaceTable(type);
    for (int f = 0; f < table.count; ++f) {
      std::array<Node*, 4> face{};
      for (int i = 0; i < table.corners; ++i)
        face[i] = element->GiveNode(table.node[f][i]);
      RotateSmallestFirst(face, table.corners);
      records.push_back({element});
      keys.emplace_back(face[0], face[1], face[2]);
    }
  }
  if (records.empty())
    return nullptr;
  const std::vector<FaceRecord> kept = KeepUnmatched(keys, records);
  auto result = std::make_unique<Plex<Elem>>(100, "Type");
  int index = 0;
  // An element with several boundary edges or faces is entered once for each of them, under
  // consecutive indexes from 1.
  for (const FaceRecord& record : kept)
    result->Put(++index, record.element);
  return result;
}

}  // namespace fluvane
