/*
 * Keeps pointers to item records in a tree of boxes and finds or removes them by position. A node
 * with count_ of 0 or more is a leaf that uses items_; a count_ of -1 marks a subdivided node that
 * uses children_. EnterPoint walks down from the root, growing it or splitting full leaves on the
 * way, while the sphere search and Remove recurse over the children. The other searches are handed
 * to PointTreeSearch. Coordinates are read again through the records at splits and searches, so
 * points must stay alive and unmoved while they are in the tree.
 */
#include "strakon/base/octtree.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/pointtreesearch.h"
#include "strakon/base/treegeometry.h"

namespace strakon {

namespace {

// Below this extent on one axis, halving no longer sorts points usefully. A box of width 1 gets
// there after 20 halvings, at about 9.5e-7.
constexpr double TinyExtent = 1e-6;

// The result indexes eight children, so Next has to stay within 0 to 32767: 4095 gives 0 and 32767
// gives 7.
int RandomChild()
{
  return TreeRandom().Next() / 4096;
}

double Dot3(const ReaVec3& a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

OctTree::OctTree(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, OctTree* parent)
    : parent_(parent), box_{xmin, xmax, ymin, ymax, zmin, zmax}
{
  // A margin is added to a root only. A child must keep the exact half box its parent computed, or
  // Octant and Inside could disagree about a point.
  if (!parent)
    WidenRootBox(box_, 3);
  // A box is refused only when it is flat on all three axes; one or two flat axes are opened by
  // WidenFlatAxes.
  if (box_[1] - box_[0] < TreeTolerance && box_[3] - box_[2] < TreeTolerance && box_[5] - box_[4] < TreeTolerance)
    FatalMessage("error in OctTree::OctTree. OctTree too small\n");
  WidenFlatAxes();
}

OctTree::OctTree(VoidPlex& items) : box_{0.0, 1.0, 0.0, 1.0, 0.0, 1.0}
{
  PointTreeSearch<OctTree>::Build(*this, items);
}

// Shares the child pointers with the source until Grow overwrites them there; if both nodes kept
// them, they would be deleted twice. The children must point to the new parent, because EnterPoint
// and Print follow parent_.
OctTree::OctTree(const OctTree& node, OctTree* parent) : parent_(parent), count_(node.count_)
{
  std::copy(node.box_, node.box_ + 6, box_);
  std::copy(node.items_, node.items_ + Capacity, items_);
  std::copy(node.children_, node.children_ + 8, children_);
  for (OctTree* child : children_)
    if (child)
      child->parent_ = this;
}

OctTree::~OctTree()
{
  FreeChildren();
}

// Gives a flat axis a usable width, for example z from 0 to 0 becomes -1 to 1.1. The uneven z
// bounds put the centre at 0.05, so points at z = 0 do not lie on the dividing plane.
void OctTree::WidenFlatAxes()
{
  const double high[3] = {1.0, 1.0, 1.1};
  for (int a = 0; a < 3; a++)
    if (box_[2 * a + 1] - box_[2 * a] < TreeTolerance) {
      box_[2 * a] -= 1.0;
      box_[2 * a + 1] += high[a];
    }
}

bool OctTree::Tiny() const
{
  return box_[1] - box_[0] < TinyExtent || box_[3] - box_[2] < TinyExtent || box_[5] - box_[4] < TinyExtent;
}

bool OctTree::Inside(const ReaVec3& p) const
{
  return BoxHolds(box_, p, 3);
}

// A tiny node never counts as enclosing the sphere, since EnterPoint stores points there without
// checking its box.
bool OctTree::SphereInside(const ReaVec3& q, double radius) const
{
  return !Tiny() && BoxHoldsCube(box_, q, radius, 3);
}

int OctTree::Octant(const ReaVec3& p) const
{
  return ChildOf(box_, p, 3);
}

void OctTree::ChildBox(int k, double* box) const
{
  ChildHalfBox(box_, k, 3, box);
}

// Leaves the old entries in items_; EnterPoint has to hand them to the new children and clear the
// slots.
void OctTree::Split()
{
  for (int k = 0; k < 8; k++) {
    double b[6];
    ChildBox(k, b);
    children_[k] = new OctTree(b[0], b[1], b[2], b[3], b[4], b[5], this);
  }
  count_ = -1;
}

// Points that coincide would fall into the same octant at each level and split without end. Random
// choice in tiny nodes spreads them, at the price that a search there cannot rely on position.
OctTree* OctTree::NextChild(const ReaVec3& p) const
{
  return children_[Tiny() ? RandomChild() : Octant(p)];
}

// Puts a new level above the old contents in each pass: the former root becomes child number old
// of the enlarged box, and seven empty siblings fill the rest. The root object itself stays in
// place, so pointers to it remain valid.
void OctTree::Grow(const ReaVec3& p)
{
  while (!Inside(p)) {
    OctTree* copy = new OctTree(*this, this);
    const int old = GrowBox(box_, p.Data(), 3);
    for (int k = 0; k < 8; k++) {
      double b[6];
      ChildBox(k, b);
      children_[k] = k == old ? copy : new OctTree(b[0], b[1], b[2], b[3], b[4], b[5], this);
    }
    std::fill(items_, items_ + Capacity, nullptr);
    count_ = -1;
  }
}

int OctTree::EnterPoint(void* item, int top)
{
  const ReaVec3& p = PointOf(item);
  OctTree* node = this;
  for (;;) {
    if (!node->Tiny() && !node->Inside(p)) {
      if (top == 0)
        return -1;
      // The box of an inner node is fixed by its parent, so only a root may grow.
      if (node->parent_)
        FatalMessage("error in OctTree::EnterPoint. has father\n");
      node->Grow(p);
    }
    if (node->count_ >= 0 && node->count_ < Capacity) {
      node->items_[node->count_++] = item;
      return 0;
    }
    if (node->count_ == Capacity) {
      // The loop may split again at once: if all eight old items land in one child, that child is
      // full when the new item arrives there.
      node->Split();
      for (void*& old : node->items_) {
        if (int r = node->NextChild(PointOf(old))->EnterPoint(old, 0))
          return r;
        old = nullptr;
      }
    }
    node = node->NextChild(p);
    // Growth is allowed at the starting node only; further down, a point outside the box is
    // reported as -1.
    top = 0;
  }
}

int OctTree::EnterCoordinates(ReaVec3* coordinates, int top)
{
  return EnterPoint(new OctTreeItem{coordinates}, top);
}

void* OctTree::GiveNearestPoint(const ReaVec3& q, double& d, int check)
{
  return PointTreeSearch<OctTree>::Nearest(*this, q, d, check, HUGE_VAL);
}

// Matches are appended from array[count], so the caller sets count to 0 before a new search.
// Points exactly at distance r are included. When origin is given, direction must be given too.
int OctTree::GivePointsInSphere(const ReaVec3& q, void** array, int& count, int capacity, double r,
                                const ReaVec3* origin, const ReaVec3* direction)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (SquaredDistanceIn(q, p, 3) > r * r)
        continue;
      if (origin) {
        const double along[3] = {p[0] - (*origin)[0], p[1] - (*origin)[1], p[2] - (*origin)[2]};
        const double distance = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
        // Drops the origin point itself and points beside or behind it. For a direction of length
        // 1 the limit is a cosine of 0.02, which is an angle of about 88.9 degrees.
        if (distance < TreeTolerance || Dot3(*direction, along) <= 0.02 * distance)
          continue;
      }
      // The search fails only when one more match turns up: two matches fit an array of two, a
      // third gives -1 and leaves the first two in place.
      if (count == capacity)
        return -1;
      array[count++] = items_[i];
    }
    return 0;
  }
  const bool tiny = Tiny();
  for (int j = 0; j < 8; j++) {
    // Children of a tiny node were filled at random, so none of them can be skipped by its box.
    const int k = tiny ? j : OctTreeSearchOrder[j];
    if (!tiny && (!CubeReaches(box_, k, q, r, 3) || children_[k]->count_ == 0))
      continue;
    if (children_[k]->GivePointsInSphere(q, array, count, capacity, r, origin, direction) < 0)
      return -1;
  }
  return 0;
}

int OctTree::GivePointsAround(const ReaVec3& q, const ReaVec3* normal, void** array, int capacity, int minimum,
                              double r, double threshold, double offset)
{
  return PointTreeSearch<OctTree>::Around(*this, q, normal, array, capacity, minimum, r, threshold, offset);
}

int OctTree::GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                               double inner, double outer, double threshold)
{
  return PointTreeSearch<OctTree>::Shell(*this, q, normal, offset, array, capacity, inner, outer, threshold);
}

// Returns 0 after unlinking the first match and 1 when there is none. The record itself is not
// freed, and emptied leaves are not merged.
template <typename Matches>
int OctTree::Remove(const ReaVec3& p, Matches matches, bool skipFirst)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++)
      if (matches(items_[i])) {
        // Closing the gap keeps the remaining items in their order of entry.
        std::copy(items_ + i + 1, items_ + count_, items_ + i);
        items_[--count_] = nullptr;
        return 0;
      }
    return 1;
  }
  const int first = Octant(p);
  if (children_[first]->Remove(p, matches, skipFirst) == 0)
    return 0;
  // The octant is only a first guess, because below a tiny node an item may sit in another child.
  for (int k = 0; k < 8; k++)
    if (!(skipFirst && k == first) && children_[k]->Remove(p, matches, skipFirst) == 0)
      return 0;
  return 1;
}

int OctTree::RemoveItem(void* item)
{
  return Remove(
      PointOf(item), [item](void* it) { return it == item; }, false);
}

// Compares addresses, not values: another point with equal coordinates is not a match.
int OctTree::RemovePoint(const ReaVec3* coordinates)
{
  return Remove(
      *coordinates, [coordinates](void* it) { return static_cast<OctTreeItem*>(it)->point == coordinates; }, true);
}

// count_ keeps its value, so a node that was subdivided must not be searched or entered
// afterwards.
void OctTree::FreeChildren()
{
  for (OctTree*& child : children_) {
    delete child;
    child = nullptr;
  }
}

// The records must come from new, as in EnterCoordinates. Call this before the children are freed,
// and do not search the tree afterwards, since the leaves still hold the old pointers.
void OctTree::FreeItems()
{
  if (count_ < 0) {
    for (OctTree* child : children_)
      child->FreeItems();
    return;
  }
  for (int i = 0; i < count_; i++)
    delete static_cast<OctTreeItem*>(items_[i]);
}

int OctTree::Print(std::ostream& os, int level)
{
  for (int i = 1; i < level; i++)
    os << "***";
  os << " Octree level=" << level << "(";
  // The path is written from this node upwards: child 3 of the root's child 5 prints as 3,5, with
  // the innermost index first.
  for (const OctTree* node = this; node->parent_; node = node->parent_)
    os << std::find(node->parent_->children_, node->parent_->children_ + 8, node) - node->parent_->children_ << ",";
  os << ") size: Xmin=" << box_[0] << " Xmax=" << box_[1] << " Ymin=" << box_[2] << " Ymax=" << box_[3]
     << " Zmin=" << box_[4] << " Zmax=" << box_[5];
  int total = 0;
  if (count_ > 0) {
    os << " NumPoints=" << count_ << " entities: "
       << "\n";
    os.flush();
    total = count_;
  } else if (count_ < 0) {
    os << "\n";
    for (OctTree* child : children_)
      total += child->Print(os, level + 1);
  } else {
    os << " -No points-\n";
  }
  if (level == 1) {
    os << "Total number of entities: " << total << "\n";
    os.flush();
  }
  return total;
}

}  // namespace strakon
