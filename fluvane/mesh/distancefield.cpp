/*
 * Spreads wall distances through a domain's node graph, starting from the wall nodes at distance
 * 0. WallGraph links wall nodes that share a wall element. DistanceField keeps a heap of reached
 * nodes; a node taken from it hands its nearest wall node to its unreached graph neighbours, and
 * Nearest walks the wall from there to find theirs. A node gets its distance once, when first
 * reached, from this local walk and not from a search over the whole wall.
 */
#include "fluvane/mesh/distancefield.h"

#include <cmath>
#include <memory>
#include <new>

#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/heaplist.h"
#include "ground/base/owningplex.h"

namespace fluvane {

namespace {

// A wall node and the wall nodes that share a wall element with it (itself
// included), by number.
struct NodeFile {
  explicit NodeFile(Node* n) : node(n), neighbours(6, "NodeFile structure") {}
  Node* node;
  Plex<Node> neighbours;
};

class WallGraph {
 public:
  WallGraph(const Plex<Mesh>& walls, int k);
  WallGraph(const WallGraph&) = delete;
  WallGraph& operator=(const WallGraph&) = delete;

  const Plex<NodeFile>& Files() const { return files_; }
  // The wall node nearest to u found by walking from start over the wall,
  // with the squared distance (or that to the midpoint of the last two
  // candidates, when closer).
  Node* Nearest(const Node& u, Node* start, double& s) const;

 private:
  static void Enter(Plex<Node>& list, Node* node, int k);

  OwningPlex<NodeFile> files_;
  int k_;
};

void WallGraph::Enter(Plex<Node>& list, Node* node, int k)
{
  // Neighbouring elements share nodes, so the same pair can come up more than once.
  if (list.IsFree(node->number[k]))
    list.Put(node->number[k], node);
}

WallGraph::WallGraph(const Plex<Mesh>& walls, int k) : files_(50, "Distance NodeFile structure"), k_(k)
{
  int m = 0;
  while (const Mesh* wall = walls.Next(m)) {
    int cursor = 0;
    while (Node* node = wall->GiveNodes().Next(cursor)) {
      const int number = node->number[k];
      if (!files_.IsFree(number))
        continue;
      std::unique_ptr<NodeFile> owned(new (std::nothrow) NodeFile(node));
      if (!owned)
        FatalError("No more memory available.");
      NodeFile* file = files_.Put(number, std::move(owned));
      // A node is its own neighbour, so Nearest also weighs the node it starts from. A node shared
      // by several walls has one file, which joins them for the walk.
      Enter(file->neighbours, node, k);
    }
    cursor = 0;
    // Needs the loop above to be complete: both nodes of a pair must have a file before they are
    // linked.
    while (const Elem* element = wall->GiveElements().Next(cursor)) {
      const int n = element->GiveNnode();
      for (int a = 1; a <= n; ++a) {
        Node* na = element->GiveNode(a);
        for (int b = a + 1; b <= n; ++b) {
          Node* nb = element->GiveNode(b);
          Enter(files_.Get(na->number[k])->neighbours, nb, k);
          Enter(files_.Get(nb->number[k])->neighbours, na, k);
        }
      }
    }
  }
}

Node* WallGraph::Nearest(const Node& u, Node* start, double& s) const
{
  Node* best = nullptr;
  Node* previous = nullptr;
  s = -1.0;
  // Each pass scans the neighbours of the best node so far, and the walk stops when that node
  // stays best. The result lies at most three links from start.
  for (int pass = 0; pass < 3; ++pass) {
    const Node* from = best ? best : start;
    const Plex<Node>& neighbours = files_.Get(from->number[k_])->neighbours;
    int cursor = 0;
    while (Node* d = neighbours.Next(cursor)) {
      const double d2 = SquaredNodeDistance(u, *d);
      if (s < 0 || d2 < s) {
        previous = best;
        s = d2;
        best = d;
      }
    }
    if (best == from)
      break;
  }
  // For u = (1.1, 1, 0) and candidates (0, 0, 0), then (2, 0, 0), s falls from 2.21 to 1.81, and
  // the midpoint (1, 0, 0) lowers it to 1.01. The node returned is still (2, 0, 0), so s can be
  // below its squared distance.
  if (previous) {
    ReaVec middle(3);
    for (std::uint32_t c = 1; c <= 3; ++c)
      middle[c] = 0.5 * ((*best)[c] + (*previous)[c]);
    const double m2 = SquaredDistance(u, middle);
    if (m2 < s)
      s = m2;
  }
  return best;
}

}  // namespace

std::unique_ptr<Plex<Node>> DistanceField(const Plex<Node>& nodes, const Plex<Mesh>& walls,
                                          const SparseMatrixStruct& graph, const IntVec& nodeMap, ReaVec& distance,
                                          int k)
{
  const int n = nodes.Count();
  if (nodeMap.Length() != n)
    FatalError("Wrong Index Converter in DistanceField");
  if (static_cast<int>(distance.Length()) != n)
    FatalError("Wrong Distance Vector in DistanceField");
  auto nearest = std::make_unique<Plex<Node>>(50, "Distance nodes conectivity");
  const WallGraph wall(walls, k);

  HeapList heap(n);
  BitVec done(static_cast<std::uint32_t>(n));
  int cursor = 0;
  while (const NodeFile* file = wall.Files().Next(cursor)) {
    const int u = file->node->number[k];
    // The number indexes done and distance, which have n entries.
    if (u > n)
      FatalError("Invalid Plex ", nearest->Name(), " index ", u);
    if (done.Test(u))
      continue;
    done.Set(u);
    distance[static_cast<std::uint32_t>(u)] = 0.0;
    heap.Append(file->node, 0.0);
    nearest->Put(u, file->node);
  }

  while (heap.Count() > 0) {
    const Node* t = static_cast<const Node*>(heap.Top());
    const int row = t->number[k] - 1;
    Node* w = nearest->Get(t->number[k]);
    heap.Pop();
    const int* columns = graph.RowColumns(row);
    for (int i = 0; i < graph.RowLength(row); ++i) {
      const int u = columns[i] + 1;
      if (u - 1 == row || done.Test(u))
        continue;
      Node* node = nodes.Get(nodeMap[u]);
      double s = 0.0;
      Node* best = wall.Nearest(*node, w, s);
      // Marked when queued, not when taken out, so a node enters the heap once and its distance is
      // final.
      done.Set(u);
      const double d = std::sqrt(s);
      distance[static_cast<std::uint32_t>(u)] = d;
      heap.Append(node, d);
      nearest->Put(u, best);
    }
  }
  return nearest;
}

}  // namespace fluvane
