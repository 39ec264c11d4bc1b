#include "strakon/base/octtree.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/treegeometry.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
constexpr double TinyExtent = 1e-6;

int RandomChild()
{
  return TreeRandom().Next() / 4096;
}

double SquaredDistance3(const ReaVec3& a, const ReaVec3& b)
{
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

double Dot3(const ReaVec3& a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

OctTree::OctTree(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, OctTree* parent)
    : parent_(parent), box_{xmin, xmax, ymin, ymax, zmin, zmax}
{
  if (!parent)
    WidenRootBox(box_, 3);
  if (box_[1] - box_[0] < Tolerance && box_[3] - box_[2] < Tolerance && box_[5] - box_[4] < Tolerance)
    FatalMessage("error in OctTree::OctTree. OctTree too small\n");
  WidenFlatAxes();
}

OctTree::OctTree(VoidPlex& items) : box_{0.0, 1.0, 0.0, 1.0, 0.0, 1.0}
{
  int32_t cursor = 0;
  void* item = items.Next(cursor);
  if (!item)
    return;
  const ReaVec3& first = PointOf(item);
  box_[0] = box_[1] = first[0], box_[2] = box_[3] = first[1], box_[4] = box_[5] = first[2];
  for (; item; item = items.Next(cursor)) {
    const ReaVec3& p = PointOf(item);
    for (int a = 0; a < 3; a++) {
      box_[2 * a] = std::min(box_[2 * a], p[a]);
      box_[2 * a + 1] = std::max(box_[2 * a + 1], p[a]);
    }
  }
  WidenRootBox(box_, 3);
  WidenFlatAxes();
  cursor = 0;
  for (item = items.Next(cursor); item; item = items.Next(cursor))
    EnterPoint(item, 0);
}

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

void OctTree::WidenFlatAxes()
{
  const double high[3] = {1.0, 1.0, 1.1};
  for (int a = 0; a < 3; a++)
    if (box_[2 * a + 1] - box_[2 * a] < Tolerance) {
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
  for (int a = 0; a < 3; a++)
    if (p[a] < box_[2 * a] - Tolerance || p[a] > box_[2 * a + 1] + Tolerance)
      return false;
  return true;
}

bool OctTree::SphereInside(const ReaVec3& q, double radius) const
{
  if (Tiny())
    return false;
  for (int a = 0; a < 3; a++)
    if (!(box_[2 * a] < q[a] - radius && q[a] + radius < box_[2 * a + 1]))
      return false;
  return true;
}

int OctTree::Octant(const ReaVec3& p) const
{
  int k = 0;
  for (int a = 0; a < 3; a++)
    if (p[a] > (box_[2 * a] + box_[2 * a + 1]) * 0.5)
      k |= 1 << a;
  return k;
}

void OctTree::ChildBox(int k, double* box) const
{
  ChildHalfBox(box_, k, 3, box);
}

void OctTree::Split()
{
  for (int k = 0; k < 8; k++) {
    double b[6];
    ChildBox(k, b);
    children_[k] = new OctTree(b[0], b[1], b[2], b[3], b[4], b[5], this);
  }
  count_ = -1;
}

OctTree* OctTree::NextChild(const ReaVec3& p) const
{
  return children_[Tiny() ? RandomChild() : Octant(p)];
}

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
      if (node->parent_)
        FatalMessage("error in OctTree::EnterPoint. has father\n");
      node->Grow(p);
    }
    if (node->count_ >= 0 && node->count_ < Capacity) {
      node->items_[node->count_++] = item;
      return 0;
    }
    if (node->count_ == Capacity) {
      node->Split();
      for (void*& old : node->items_) {
        if (int r = node->NextChild(PointOf(old))->EnterPoint(old, 0))
          return r;
        old = nullptr;
      }
    }
    node = node->NextChild(p);
    top = 0;
  }
}

int OctTree::EnterCoordinates(ReaVec3* coordinates, int top)
{
  return EnterPoint(new OctTreeItem{coordinates}, top);
}

void* OctTree::GiveNearestPoint(const ReaVec3& q, double& d, int check)
{
  return Nearest(q, d, check, HUGE_VAL);
}

// The search of GiveNearestPoint, skipping every node whose box lies farther
// than bound: an item there could not replace the caller's answer, which
// keeps an earlier item at equal distance.
void* OctTree::Nearest(const ReaVec3& q, double& d, int check, double bound)
{
  if (count_ == 0 || BoxDistance(box_, q, 3) > bound)
    return nullptr;
  void* best = nullptr;
  double bestDistance = 0.0;
  if (count_ > 0) {
    for (int i = 0; i < count_; i++) {
      const double di = SquaredDistance3(q, PointOf(items_[i]));
      if (!best || di <= bestDistance)
        best = items_[i], bestDistance = di;
    }
  } else {
    if (void* found = children_[Octant(q)]->Nearest(q, d, 1, bound))
      return found;
    for (OctTree* child : children_) {
      double dc = 0.0;
      void* found = child->Nearest(q, dc, 0, best ? std::min(bound, bestDistance) : bound);
      if (found && (!best || dc < bestDistance))
        best = found, bestDistance = dc;
    }
    if (!best)
      return nullptr;
  }
  d = bestDistance;
  if (check && parent_ && !SphereInside(q, std::sqrt(bestDistance)))
    return nullptr;
  return best;
}

int OctTree::GivePointsInSphere(const ReaVec3& q, void** array, int& count, int capacity, double r,
                                const ReaVec3* origin, const ReaVec3* direction)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (SquaredDistance3(q, p) > r * r)
        continue;
      if (origin) {
        const double along[3] = {p[0] - (*origin)[0], p[1] - (*origin)[1], p[2] - (*origin)[2]};
        const double distance = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
        if (distance < Tolerance || Dot3(*direction, along) <= 0.02 * distance)
          continue;
      }
      if (count == capacity)
        return -1;
      array[count++] = items_[i];
    }
    return 0;
  }
  const bool tiny = Tiny();
  for (int j = 0; j < 8; j++) {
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
  OctTree* node = this;
  while (node->count_ < 0) {
    int reached = -1, n = 0;
    for (int k = 0; k < 8; k++)
      if (CubeReaches(node->box_, k, q, r, 3))
        reached = k, n++;
    if (n != 1)
      break;
    node = node->children_[reached];
  }
  if (node->count_ >= 0)
    return node->GivePointsInShell(q, normal, offset, array, capacity, -1.0, r, threshold);
  int total = 0;
  double inner = -1.0;
  for (double outer = 0.2 * r;; outer += 0.2 * r) {
    const int found = node->GivePointsInShell(q, normal, offset, array + total, capacity - total, inner, outer,
                                              threshold);
    if (found < 0)
      return -1;
    total += found;
    if (total >= minimum || outer + 0.2 * r > r + Tolerance)
      return total;
    inner = outer;
  }
}

int OctTree::GivePointsInShell(const ReaVec3& q, const ReaVec3* normal, double offset, void** array, int capacity,
                               double inner, double outer, double threshold)
{
  if (count_ >= 0) {
    if (inner > 0) {
      bool met = true;
      for (int a = 0; a < 3; a++)
        met = met && box_[2 * a] + Tolerance <= q[a] + inner && q[a] - inner <= box_[2 * a + 1] - Tolerance;
      if (met)
        return 0;
    }
    int n = 0;
    for (int i = 0; i < count_; i++) {
      const ReaVec3& p = PointOf(items_[i]);
      if (normal && !(ReaVec3::Dot(*normal, p) + offset > threshold))
        continue;
      if (n == capacity)
        return -1;
      array[n++] = items_[i];
    }
    return n;
  }
  int total = 0;
  for (int k : OctTreeSearchOrder) {
    if (!CubeReaches(box_, k, q, outer, 3))
      continue;
    const int found =
        children_[k]->GivePointsInShell(q, normal, offset, array + total, capacity - total, inner, outer, threshold);
    if (found < 0)
      return -1;
    total += found;
  }
  return total;
}

template <typename Matches>
int OctTree::Remove(const ReaVec3& p, Matches matches, bool skipFirst)
{
  if (count_ >= 0) {
    for (int i = 0; i < count_; i++)
      if (matches(items_[i])) {
        std::copy(items_ + i + 1, items_ + count_, items_ + i);
        items_[--count_] = nullptr;
        return 0;
      }
    return 1;
  }
  const int first = Octant(p);
  if (children_[first]->Remove(p, matches, skipFirst) == 0)
    return 0;
  for (int k = 0; k < 8; k++)
    if (!(skipFirst && k == first) && children_[k]->Remove(p, matches, skipFirst) == 0)
      return 0;
  return 1;
}

int OctTree::RemoveItem(void* item)
{
  return Remove(PointOf(item), [item](void* it) { return it == item; }, false);
}

int OctTree::RemovePoint(const ReaVec3* coordinates)
{
  return Remove(*coordinates, [coordinates](void* it) { return static_cast<OctTreeItem*>(it)->point == coordinates; },
                true);
}

void OctTree::FreeChildren()
{
  for (OctTree*& child : children_) {
    delete child;
    child = nullptr;
  }
}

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
  for (const OctTree* node = this; node->parent_; node = node->parent_)
    os << std::find(node->parent_->children_, node->parent_->children_ + 8, node) - node->parent_->children_ << ",";
  os << ") size: Xmin=" << box_[0] << " Xmax=" << box_[1] << " Ymin=" << box_[2] << " Ymax=" << box_[3]
     << " Zmin=" << box_[4] << " Zmax=" << box_[5];
  int total = 0;
  if (count_ > 0) {
    os << " NumPoints=" << count_ << " entities: " << "\n";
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
