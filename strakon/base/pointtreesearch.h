#pragma once

#include <algorithm>
#include <cmath>

#include "strakon/base/reavec3.h"
#include "strakon/base/treegeometry.h"
#include "strakon/base/voidplex.h"

namespace strakon {

// Construction and searches shared by the point trees (OctTree, QuadTree).
// Node gives Axes, Children, SearchOrder, PointOf, Along (a point's component
// along a normal), SphereInside, WidenFlatAxes and EnterPoint. A node counts
// its items, -1 when it has children, below -1 when it can hold nothing.
template <class Node>
struct PointTreeSearch {
  // Sets the root's box to the bounding box of the items' points, widened as
  // a root's and opened on flat axes, and enters every item; with no items
  // the box stays as it is.
  static void Build(Node& root, VoidPlex& items)
  {
    int32_t cursor = 0;
    void* item = items.Next(cursor);
    if (!item)
      return;
    double* box = root.box_;
    for (int a = 0; a < Node::Axes; a++)
      box[2 * a] = box[2 * a + 1] = Node::PointOf(item)[a];
    for (; item; item = items.Next(cursor)) {
      const ReaVec3& p = Node::PointOf(item);
      for (int a = 0; a < Node::Axes; a++) {
        box[2 * a] = std::min(box[2 * a], p[a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
      }
    }
    WidenRootBox(box, Node::Axes);
    root.WidenFlatAxes();
    cursor = 0;
    for (item = items.Next(cursor); item; item = items.Next(cursor))
      root.EnterPoint(item, 0);
  }

  // The nearest item to q with its squared distance in d. With check set, a
  // node that has a parent answers only when the sphere through its nearest
  // item lies inside its box.
  static void* Nearest(const Node& node, const ReaVec3& q, double& d, int check, double bound)
  {
    void* best = Candidate(node, q, d, bound);
    if (best && check && node.parent_ && !node.SphereInside(q, std::sqrt(d)))
      return nullptr;
    return best;
  }

  // The answer of a node asked without the sphere check, skipping every node
  // whose box lies farther than bound: an item there could not replace the
  // caller's answer, which keeps an earlier item at equal distance. The
  // child of q's own part is searched once: its answer, when the sphere
  // check rejects it, stands for that child in the walk over all children
  // and bounds the others, so coincident points cost a path, not a tree.
  static void* Candidate(const Node& node, const ReaVec3& q, double& d, double bound)
  {
    if (node.count_ == 0 || node.count_ < -1 || BoxDistance(node.box_, q, Node::Axes) > bound)
      return nullptr;
    void* best = nullptr;
    double bestDistance = 0.0;
    if (node.count_ > 0) {
      for (int i = 0; i < node.count_; i++) {
        const double di = SquaredDistanceIn(q, Node::PointOf(node.items_[i]), Node::Axes);
        if (!best || di <= bestDistance)
          best = node.items_[i], bestDistance = di;
      }
    } else {
      const int own = ChildOf(node.box_, q, Node::Axes);
      double ownDistance = 0.0;
      void* ownBest = Candidate(*node.children_[own], q, ownDistance, bound);
      if (ownBest && node.children_[own]->SphereInside(q, std::sqrt(ownDistance))) {
        d = ownDistance;
        return ownBest;
      }
      const double reach = ownBest ? std::min(bound, ownDistance) : bound;
      for (int k = 0; k < Node::Children; k++) {
        double dc = ownDistance;
        void* found =
            k == own ? ownBest : Candidate(*node.children_[k], q, dc, best ? std::min(reach, bestDistance) : reach);
        if (found && (!best || dc < bestDistance))
          best = found, bestDistance = dc;
      }
      if (!best)
        return nullptr;
    }
    d = bestDistance;
    return best;
  }

  // Descends while one child alone reaches the cube of half side r around q,
  // then gathers shells of width r / 5 until minimum items are found or the
  // shells reach r.
  static int Around(const Node& root, const ReaVec3& q, const ReaVec3* normal, void** array, int capacity, int minimum,
                    double r, double threshold, double offset)
  {
    const Node* node = &root;
    while (node->count_ == -1) {
      int reached = -1, n = 0;
      for (int k = 0; k < Node::Children; k++)
        if (CubeReaches(node->box_, k, q, r, Node::Axes))
          reached = k, n++;
      if (n != 1)
        break;
      node = node->children_[reached];
    }
    if (node->count_ != -1)
      return Shell(*node, q, normal, offset, array, capacity, -1.0, r, threshold);
    int total = 0;
    double inner = -1.0;
    for (double outer = 0.2 * r;; outer += 0.2 * r) {
      const int found = Shell(*node, q, normal, offset, array + total, capacity - total, inner, outer, threshold);
      if (found < 0)
        return -1;
      total += found;
      if (total >= minimum || outer + 0.2 * r > r + TreeTolerance)
        return total;
      inner = outer;
    }
  }

  // Items of the leaves that the cube of half side outer reaches, except
  // leaves that the cube of half side inner overlaps; with a normal,
  // only the items whose component along it plus offset passes threshold.
  // Their number, or -1 when more than capacity.
  static int Shell(const Node& node, const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                   double inner, double outer, double threshold)
  {
    if (node.count_ < -1)
      return 0;
    if (node.count_ >= 0) {
      if (inner > 0 && CubeOverlaps(node.box_, q, inner, Node::Axes))
        return 0;
      int n = 0;
      for (int i = 0; i < node.count_; i++) {
        const ReaVec3& p = Node::PointOf(node.items_[i]);
        if (normal && !(Node::Along(*normal, p) + offset > threshold))
          continue;
        if (n == capacity)
          return -1;
        array[n++] = node.items_[i];
      }
      return n;
    }
    int total = 0;
    for (int k : Node::SearchOrder) {
      if (!CubeReaches(node.box_, k, q, outer, Node::Axes))
        continue;
      const int found =
          Shell(*node.children_[k], q, normal, offset, array + total, capacity - total, inner, outer, threshold);
      if (found < 0)
        return -1;
      total += found;
    }
    return total;
  }
};

}  // namespace strakon
