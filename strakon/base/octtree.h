#pragma once

#include <cstdint>
#include <ostream>

#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"

namespace strakon {

template <class Node>
struct PointTreeSearch;

// Order in which the searches visit the children of a subdivided node.
constexpr int OctTreeSearchOrder[8] = {1, 5, 3, 7, 0, 4, 2, 6};

// The item record of a tree: its first field points to the point. Callers
// pass their own records that start so; EnterCoordinates allocates this one.
struct OctTreeItem {
  ReaVec3* point;
};

// Spatial index of points in three dimensions. A leaf holds up to 8 items
// and splits at the centre of its box; the root grows towards outer points.
class OctTree {
 public:
  static constexpr int Capacity = 8;

  OctTree(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, OctTree* parent);
  // Root over the bounding box of the items' points, entering every item;
  // an empty list gives the unit box.
  explicit OctTree(VoidPlex& items);
  ~OctTree();
  OctTree(const OctTree&) = delete;
  OctTree& operator=(const OctTree&) = delete;

  void WidenFlatAxes();
  // 0 when stored, -1 when the point lies outside this node and top is 0.
  int EnterPoint(void* item, int top);
  int EnterCoordinates(ReaVec3* coordinates, int top);
  // The item nearest to q with its squared distance in d; null on an empty tree.
  void* GiveNearestPoint(const ReaVec3& q, double& d, int check);
  // Appends the items within r of q (optionally only those ahead of origin
  // along direction); -1 when the array is full.
  int GivePointsInSphere(const ReaVec3& q, void** array, int& count, int capacity, double r, const ReaVec3* origin,
                         const ReaVec3* direction);
  int GivePointsAround(const ReaVec3& q, const ReaVec3* normal, void** array, int capacity, int minimum, double r,
                       double threshold, double offset);
  int GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                        double inner, double outer, double threshold);
  int RemoveItem(void* item);
  int RemovePoint(const ReaVec3* coordinates);
  void FreeChildren();
  // Frees the item records (as OctTreeItem) held in the leaves.
  void FreeItems();
  int Print(std::ostream& os, int level);

  int Octant(const ReaVec3& p) const;
  int Count() const { return count_; }
  const double* Box() const { return box_; }
  OctTree* Child(int k) const { return children_[k]; }

 private:
  friend struct PointTreeSearch<OctTree>;
  static constexpr int Axes = 3;
  static constexpr int Children = 8;
  static constexpr const int (&SearchOrder)[8] = OctTreeSearchOrder;

  // Copy of a node (box, items or children) under a new parent, taking over
  // the node's children; used when the root grows.
  OctTree(const OctTree& node, OctTree* parent);
  static const ReaVec3& PointOf(const void* item) { return *static_cast<const OctTreeItem*>(item)->point; }
  static double Along(const ReaVec3& normal, const ReaVec3& p) { return ReaVec3::Dot(normal, p); }
  bool Tiny() const;
  bool Inside(const ReaVec3& p) const;
  bool SphereInside(const ReaVec3& q, double radius) const;
  void ChildBox(int k, double* box) const;
  void Split();
  void Grow(const ReaVec3& p);
  OctTree* NextChild(const ReaVec3& p) const;
  template <typename Matches>
  int Remove(const ReaVec3& p, Matches matches, bool skipFirst);

  OctTree* parent_ = nullptr;
  OctTree* children_[8] = {};
  int32_t count_ = 0;
  void* items_[Capacity] = {};
  double box_[6] = {};
};

}  // namespace strakon
