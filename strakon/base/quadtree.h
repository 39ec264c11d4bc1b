#pragma once

#include <cstdint>
#include <ostream>

#include "strakon/base/octtree.h"
#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"

namespace strakon {

// Spatial index of points in the plane (x and y of the items' points): up to
// 4 items per leaf. A node whose box has an extent below 1e-7 is marked too
// small (count -2) and takes no items.
class QuadTree {
 public:
  static constexpr int Capacity = 4;

  QuadTree(double xmin, double xmax, double ymin, double ymax, QuadTree* parent);
  // Root over the bounding box of the items' points; an empty list gives the
  // unit box.
  explicit QuadTree(VoidPlex& items);
  ~QuadTree();
  QuadTree(const QuadTree&) = delete;
  QuadTree& operator=(const QuadTree&) = delete;

  // 0 when stored; -1 outside this node at top 0, in a too-small root, or
  // when a split would make too-small children.
  int EnterPoint(void* item, int top);
  int EnterCoordinates(ReaVec3* coordinates, int top);
  void* GiveNearestPoint(const ReaVec3& q, double& d, int check);
  // Appends the items within r of q, skipping those behind the line through
  // origin with the given normal; -1 when the array is full.
  int GivePointsInCircle(const ReaVec3& q, void** array, int& count, int capacity, double r, const ReaVec3* origin,
                         const ReaVec3* normal);
  int GivePointsAround(const ReaVec3& q, const ReaVec3* normal, void** array, int capacity, int minimum, double r,
                       double threshold, double offset);
  int GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                        double inner, double outer, double threshold);
  // The first item (depth first) whose squared distance to q is below bound.
  void* GiveAnyPointWithin(const ReaVec3& q, double bound);
  int RemoveItem(void* item);
  void FreeChildren();
  void FreeItems();
  int Print(std::ostream& os, int level);

  int Quadrant(const ReaVec3& p) const;
  int Count() const { return count_; }
  const double* Box() const { return box_; }

 private:
  friend struct PointTreeSearch<QuadTree>;
  static constexpr int Axes = 2;
  static constexpr int Children = 4;
  static constexpr int SearchOrder[4] = {1, 3, 0, 2};

  QuadTree(const QuadTree& node, QuadTree* parent);
  static const ReaVec3& PointOf(const void* item) { return *static_cast<const OctTreeItem*>(item)->point; }
  static double Along(const ReaVec3& normal, const ReaVec3& p) { return normal[0] * p[0] + normal[1] * p[1]; }
  bool Inside(const ReaVec3& p) const;
  bool SphereInside(const ReaVec3& q, double radius) const;
  bool Split();
  void Grow(const ReaVec3& p);
  // Opens an axis of extent below the tolerance by 1 on both sides.
  void WidenFlatAxes();
  void MarkTooSmall();

  QuadTree* parent_ = nullptr;
  QuadTree* children_[4] = {};
  int32_t count_ = 0;
  void* items_[Capacity] = {};
  double box_[4] = {};
};

}  // namespace strakon
