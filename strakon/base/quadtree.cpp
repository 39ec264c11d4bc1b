/*
 * Stores items by the x and y of their points in a tree of boxes. The count of a node decides its
 * role: 0 or more is a leaf, -1 has four children, -2 is too small to hold anything. EnterPoint
 * walks down to a leaf, splitting full leaves on the way and growing the root when a point lies
 * outside. The searches test the same count and skip quadrants or delegate to PointTreeSearch.
 * Nodes own their children but not the items.
 */
#include "strakon/base/quadtree.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/pointtreesearch.h"
#include "strakon/base/treegeometry.h"

namespace strakon {

QuadTree::QuadTree(double xmin, double xmax, double ymin, double ymax, QuadTree* parent)
    : parent_(parent), box_{xmin, xmax, ymin, ymax}
{
  // Only a root is widened; children keep the exact quarter of their parent's box, so the four
  // together cover it without overlap.
  if (!parent)
    WidenRootBox(box_, 2);
  MarkTooSmall();
}

QuadTree::QuadTree(VoidPlex& items) : box_{0.0, 1.0, 0.0, 1.0}
{
  PointTreeSearch<QuadTree>::Build(*this, items);
}

// Takes over the node's items and children, which now name the copy as parent. The source still
// holds the same child pointers, so the caller must overwrite them, as Grow does, or both nodes
// would delete them.
QuadTree::QuadTree(const QuadTree& node, QuadTree* parent) : parent_(parent), count_(node.count_)
{
  std::copy(node.box_, node.box_ + 4, box_);
  std::copy(node.items_, node.items_ + Capacity, items_);
  std::copy(node.children_, node.children_ + 4, children_);
  for (QuadTree* child : children_)
    if (child)
      child->parent_ = this;
}

QuadTree::~QuadTree()
{
  FreeChildren();
}

void QuadTree::WidenFlatAxes()
{
  OpenFlatAxes(box_, 2);
}

void QuadTree::MarkTooSmall()
{
  if (box_[1] - box_[0] < TreeTolerance || box_[3] - box_[2] < TreeTolerance)
    count_ = -2;
}

bool QuadTree::Inside(const ReaVec3& p) const
{
  return BoxHolds(box_, p, 2);
}

bool QuadTree::SphereInside(const ReaVec3& q, double radius) const
{
  return BoxHoldsCube(box_, q, radius, 2);
}

int QuadTree::Quadrant(const ReaVec3& p) const
{
  return ChildOf(box_, p, 2);
}

// Gives all four children or none: when one is too small, those already made are freed and the
// node stays a leaf with its items. On success the items still lie in this node, and EnterPoint
// moves them.
bool QuadTree::Split()
{
  for (int k = 0; k < 4; k++) {
    double b[4];
    ChildHalfBox(box_, k, 2, b);
    children_[k] = new QuadTree(b[0], b[1], b[2], b[3], this);
    if (children_[k]->count_ == -2) {
      FreeChildren();
      return false;
    }
  }
  count_ = -1;
  return true;
}

// Moves the old contents into a copy that becomes one quadrant of a larger box, and repeats until
// p is inside. The root keeps its address, so pointers to it stay valid.
void QuadTree::Grow(const ReaVec3& p)
{
  while (!Inside(p)) {
    QuadTree* copy = new QuadTree(*this, this);
    const int old = GrowBox(box_, p.Data(), 2);
    for (int k = 0; k < 4; k++) {
      double b[4];
      ChildHalfBox(box_, k, 2, b);
      children_[k] = k == old ? copy : new QuadTree(b[0], b[1], b[2], b[3], this);
    }
    // The copy holds these items now.
    std::fill(items_, items_ + Capacity, nullptr);
    count_ = -1;
  }
}

// Returns 0 when the item is stored and -1 when it is not; a refused item stays with the caller. A
// nonzero top allows growth, which only a node without a parent can do.
int QuadTree::EnterPoint(void* item, int top)
{
  const ReaVec3& p = PointOf(item);
  QuadTree* node = this;
  if (count_ == -2)
    return -1;
  for (;;) {
    if (!node->Inside(p)) {
      if (top == 0)
        return -1;
      if (node->parent_)
        FatalMessage("error in QuadTree::EnterPoint. has father\n");
      node->Grow(p);
    }
    if (node->count_ >= 0 && node->count_ < Capacity) {
      node->items_[node->count_++] = item;
      return 0;
    }
    // Reached only by full leaves and inner nodes. If the split fails, the leaf keeps its old
    // items and the new one is refused.
    if (node->count_ == Capacity) {
      if (!node->Split())
        return -1;
      for (void*& old : node->items_) {
        // Cannot split again: even if all the old items fall into one child, they just fill it.
        // The new item then continues down and may split that child.
        node->children_[node->Quadrant(PointOf(old))]->EnterPoint(old, 0);
        old = nullptr;
      }
    }
    node = node->children_[node->Quadrant(p)];
    top = 0;
  }
}

// Wraps the coordinates in a new item, freed here if refused. A stored one lives until FreeItems,
// since the destructor leaves items alone; the coordinates stay the caller's.
int QuadTree::EnterCoordinates(ReaVec3* coordinates, int top)
{
  OctTreeItem* item = new OctTreeItem{coordinates};
  const int result = EnterPoint(item, top);
  if (result != 0)
    delete item;
  return result;
}

// The infinite bound means no node is skipped at the start. d is written only when an item is
// found.
void* QuadTree::GiveNearestPoint(const ReaVec3& q, double& d, int check)
{
  return PointTreeSearch<QuadTree>::Nearest(*this, q, d, check, HUGE_VAL);
}

// count is a running total that the caller sets before the first call and the recursion carries
// on. The result is -1 as soon as one more match would exceed capacity; the matches so far stay in
// array.
int QuadTree::GivePointsInCircle(const ReaVec3& q, void** array, int& count, int capacity, double r,
                                 const ReaVec3* origin, const ReaVec3* normal)
{
  if (count_ == -2)
    return 0;
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (SquaredDistanceIn(q, p, 2) > r * r)
        continue;
      // Keeps the half plane the normal points into, its edge included. With origin (1, 0) and
      // normal (1, 0), the point (0, 0) gives -1 and is skipped, while (1, 5) gives 0 and stays.
      // An origin requires a normal.
      if (origin && (p[0] - (*origin)[0]) * (*normal)[0] + (p[1] - (*origin)[1]) * (*normal)[1] <= -TreeTolerance)
        continue;
      if (count == capacity)
        return -1;
      array[count++] = items_[i];
    }
    return 0;
  }
  for (int k : SearchOrder)
    if (CubeReaches(box_, k, q, r, 2) &&
        children_[k]->GivePointsInCircle(q, array, count, capacity, r, origin, normal) < 0)
      return -1;
  return 0;
}

int QuadTree::GivePointsAround(const ReaVec3& q, const ReaVec3* normal, void** array, int capacity, int minimum,
                               double r, double threshold, double offset)
{
  return PointTreeSearch<QuadTree>::Around(*this, q, normal, array, capacity, minimum, r, threshold, offset);
}

int QuadTree::GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                                double inner, double outer, double threshold)
{
  return PointTreeSearch<QuadTree>::Shell(*this, q, normal, offset, array, capacity, inner, outer, threshold);
}

// bound is a squared distance: 4 accepts points nearer than 2. The first match in child order is
// returned, not the nearest.
void* QuadTree::GiveAnyPointWithin(const ReaVec3& q, double bound)
{
  if (count_ == -1) {
    for (QuadTree* child : children_)
      if (void* found = child->GiveAnyPointWithin(q, bound))
        return found;
    return nullptr;
  }
  for (int i = 0; i < count_; i++)
    if (SquaredDistanceIn(q, PointOf(items_[i]), 2) < bound)
      return items_[i];
  return nullptr;
}

int QuadTree::RemoveItem(void* item)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++)
      if (items_[i] == item) {
        // Closes the gap and keeps the order: removing b from a, b, c leaves a, c and a null slot.
        // The item itself is not deleted.
        std::copy(items_ + i + 1, items_ + count_, items_ + i);
        items_[--count_] = nullptr;
        return 0;
      }
    return 1;
  }
  if (count_ == -2)
    return 1;
  if (children_[Quadrant(PointOf(item))]->RemoveItem(item) == 0)
    return 0;
  // Reached when the item is not in the quadrant its point names now, for instance because its
  // coordinates changed after it was entered.
  for (QuadTree* child : children_)
    if (child->RemoveItem(item) == 0)
      return 0;
  return 1;
}

// Each child's destructor frees its own subtree. count_ is not touched, so a node still marked -1
// must not be searched afterwards.
void QuadTree::FreeChildren()
{
  for (QuadTree*& child : children_) {
    delete child;
    child = nullptr;
  }
}

// Requires that every item was allocated as an OctTreeItem, as EnterCoordinates does. The leaves
// keep the dangling pointers, so call it before destroying the tree and do not search in between.
void QuadTree::FreeItems()
{
  if (count_ == -1) {
    for (QuadTree* child : children_)
      child->FreeItems();
    return;
  }
  for (int i = 0; i < count_; i++)
    delete static_cast<OctTreeItem*>(items_[i]);
}

int QuadTree::Print(std::ostream& os, int level)
{
  for (int i = 1; i < level; i++)
    os << "***";
  os << " Octree level=" << level << " size: "
     << "Xmin=" << box_[0] << " Xmax=" << box_[1] << " Ymin=" << box_[2] << " Ymax=" << box_[3];
  if (count_ > 0) {
    os << " NumPoints=" << count_ << "\n";
    return count_;
  }
  // An empty leaf and a node too small to hold points print alike, and both add 0 to the total.
  if (count_ != -1) {
    os << " -No points-\n";
    return 0;
  }
  os << "\n";
  int total = 0;
  for (QuadTree* child : children_)
    total += child->Print(os, level + 1);
  return total;
}

}  // namespace strakon
