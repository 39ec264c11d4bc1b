#include "strakon/base/quadtree.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/treegeometry.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
constexpr int SearchOrder[4] = {1, 3, 0, 2};

double SquaredDistance2(const ReaVec3& a, const ReaVec3& b)
{
  const double dx = a[0] - b[0], dy = a[1] - b[1];
  return dx * dx + dy * dy;
}

}  // namespace

QuadTree::QuadTree(double xmin, double xmax, double ymin, double ymax, QuadTree* parent)
    : parent_(parent), box_{xmin, xmax, ymin, ymax}
{
  if (!parent)
    WidenRootBox(box_, 2);
  MarkTooSmall();
}

QuadTree::QuadTree(VoidPlex& items) : box_{0.0, 1.0, 0.0, 1.0}
{
  int32_t cursor = 0;
  void* item = items.Next(cursor);
  if (!item)
    return;
  box_[0] = box_[1] = PointOf(item)[0];
  box_[2] = box_[3] = PointOf(item)[1];
  for (; item; item = items.Next(cursor))
    for (int a = 0; a < 2; a++) {
      box_[2 * a] = std::min(box_[2 * a], PointOf(item)[a]);
      box_[2 * a + 1] = std::max(box_[2 * a + 1], PointOf(item)[a]);
    }
  WidenRootBox(box_, 2);
  for (int a = 0; a < 2; a++)
    if (box_[2 * a + 1] - box_[2 * a] < Tolerance) {
      box_[2 * a] -= 1.0;
      box_[2 * a + 1] += 1.0;
    }
  cursor = 0;
  for (item = items.Next(cursor); item; item = items.Next(cursor))
    EnterPoint(item, 0);
}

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

void QuadTree::MarkTooSmall()
{
  if (box_[1] - box_[0] < Tolerance || box_[3] - box_[2] < Tolerance)
    count_ = -2;
}

bool QuadTree::Inside(const ReaVec3& p) const
{
  for (int a = 0; a < 2; a++)
    if (p[a] < box_[2 * a] - Tolerance || p[a] > box_[2 * a + 1] + Tolerance)
      return false;
  return true;
}

int QuadTree::Quadrant(const ReaVec3& p) const
{
  int k = 0;
  for (int a = 0; a < 2; a++)
    if (p[a] > (box_[2 * a] + box_[2 * a + 1]) * 0.5)
      k |= 1 << a;
  return k;
}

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
    std::fill(items_, items_ + Capacity, nullptr);
    count_ = -1;
  }
}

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
    if (node->count_ == Capacity) {
      if (!node->Split())
        return -1;
      for (void*& old : node->items_) {
        node->children_[node->Quadrant(PointOf(old))]->EnterPoint(old, 0);
        old = nullptr;
      }
    }
    node = node->children_[node->Quadrant(p)];
    top = 0;
  }
}

int QuadTree::EnterCoordinates(ReaVec3* coordinates, int top)
{
  OctTreeItem* item = new OctTreeItem{coordinates};
  const int result = EnterPoint(item, top);
  if (result != 0)
    delete item;
  return result;
}

void* QuadTree::GiveNearestPoint(const ReaVec3& q, double& d, int check)
{
  return Nearest(q, d, check, HUGE_VAL);
}

// The search of GiveNearestPoint, skipping every node whose box lies farther
// than bound: an item there could not replace the caller's answer, which
// keeps an earlier item at equal distance.
void* QuadTree::Nearest(const ReaVec3& q, double& d, int check, double bound)
{
  if (count_ == 0 || count_ == -2 || BoxDistance(box_, q, 2) > bound)
    return nullptr;
  void* best = nullptr;
  double bestDistance = 0.0;
  if (count_ > 0) {
    for (int i = 0; i < count_; i++) {
      const double di = SquaredDistance2(q, PointOf(items_[i]));
      if (!best || di <= bestDistance)
        best = items_[i], bestDistance = di;
    }
  } else {
    if (void* found = children_[Quadrant(q)]->Nearest(q, d, 1, bound))
      return found;
    for (QuadTree* child : children_) {
      double dc = 0.0;
      void* found = child->Nearest(q, dc, 0, best ? std::min(bound, bestDistance) : bound);
      if (found && (!best || dc < bestDistance))
        best = found, bestDistance = dc;
    }
    if (!best)
      return nullptr;
  }
  d = bestDistance;
  if (check && parent_) {
    const double radius = std::sqrt(bestDistance);
    for (int a = 0; a < 2; a++)
      if (!(box_[2 * a] < q[a] - radius && q[a] + radius < box_[2 * a + 1]))
        return nullptr;
  }
  return best;
}

int QuadTree::GivePointsInCircle(const ReaVec3& q, void** array, int& count, int capacity, double r,
                                 const ReaVec3* origin, const ReaVec3* normal)
{
  if (count_ == -2)
    return 0;
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (SquaredDistance2(q, p) > r * r)
        continue;
      if (origin &&
          (p[0] - (*origin)[0]) * (*normal)[0] + (p[1] - (*origin)[1]) * (*normal)[1] <= -Tolerance)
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
  QuadTree* node = this;
  while (node->count_ == -1) {
    int reached = -1, n = 0;
    for (int k = 0; k < 4; k++)
      if (CubeReaches(node->box_, k, q, r, 2))
        reached = k, n++;
    if (n != 1)
      break;
    node = node->children_[reached];
  }
  if (node->count_ != -1)
    return node->GivePointsInShell(q, normal, offset, array, capacity, -1.0, r, threshold);
  int total = 0;
  double inner = -1.0;
  for (double outer = 0.2 * r;; outer += 0.2 * r) {
    const int found =
        node->GivePointsInShell(q, normal, offset, array + total, capacity - total, inner, outer, threshold);
    if (found < 0)
      return -1;
    total += found;
    if (total >= minimum || outer + 0.2 * r > r + Tolerance)
      return total;
    inner = outer;
  }
}

int QuadTree::GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                                double inner, double outer, double threshold)
{
  if (count_ == -2)
    return 0;
  if (count_ >= 0) {
    if (inner > 0 && box_[0] + Tolerance <= q[0] + inner && q[0] - inner <= box_[1] - Tolerance &&
        box_[2] + Tolerance <= q[1] + inner && q[1] - inner <= box_[3] - Tolerance)
      return 0;
    int n = 0;
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (normal && !((*normal)[0] * p[0] + (*normal)[1] * p[1] + offset > threshold))
        continue;
      if (n == capacity)
        return -1;
      array[n++] = items_[i];
    }
    return n;
  }
  int total = 0;
  for (int k : SearchOrder) {
    if (!CubeReaches(box_, k, q, outer, 2))
      continue;
    const int found =
        children_[k]->GivePointsInShell(q, normal, offset, array + total, capacity - total, inner, outer, threshold);
    if (found < 0)
      return -1;
    total += found;
  }
  return total;
}

void* QuadTree::GiveAnyPointWithin(const ReaVec3& q, double bound)
{
  if (count_ == -1) {
    for (QuadTree* child : children_)
      if (void* found = child->GiveAnyPointWithin(q, bound))
        return found;
    return nullptr;
  }
  for (int i = 0; i < count_; i++)
    if (SquaredDistance2(q, PointOf(items_[i])) < bound)
      return items_[i];
  return nullptr;
}

int QuadTree::RemoveItem(void* item)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++)
      if (items_[i] == item) {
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
  for (QuadTree* child : children_)
    if (child->RemoveItem(item) == 0)
      return 0;
  return 1;
}

void QuadTree::FreeChildren()
{
  for (QuadTree*& child : children_) {
    delete child;
    child = nullptr;
  }
}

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
  os << " Octree level=" << level << " size: " << "Xmin=" << box_[0] << " Xmax=" << box_[1] << " Ymin=" << box_[2]
     << " Ymax=" << box_[3];
  if (count_ > 0) {
    os << " NumPoints=" << count_ << "\n";
    return count_;
  }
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
