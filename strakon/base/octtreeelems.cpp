/*
 * Indexes elements of up to four nodes by their bounding boxes, so that the candidates at a point
 * can be read from a single leaf. An element is stored in each leaf its box touches and may
 * therefore appear several times. EnterElement computes the box, EnterElem checks it against the
 * root and grows the tree if allowed, and Insert distributes the element and splits leaves. A
 * count_ of 0 or more marks a leaf, -1 a subdivided node and -2 a tree whose construction failed.
 * Elements are held by pointer and their boxes are computed again at splits, so nodes must stay
 * alive and unmoved.
 */
#include "strakon/base/octtreeelems.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/base/treegeometry.h"

namespace strakon {

namespace {

constexpr int NodesPerElement = 4;

}  // namespace

OctTreeElems::OctTreeElems(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax,
                           OctTreeElems* parent)
    : parent_(parent), box_{xmin, xmax, ymin, ymax, zmin, zmax}
{
  if (!parent)
    WidenRootBox(box_, 3);
  if (box_[1] - box_[0] < TreeTolerance && box_[3] - box_[2] < TreeTolerance && box_[5] - box_[4] < TreeTolerance)
    FatalMessage("error in OctTreeElems::OctTreeElems. OctTree too small\n");
  OpenFlatAxes(box_, 3);
}

// Calls walk twice, first to find the common bounds and then to enter the elements, so walk must
// deliver the same sequence both times.
template <typename Walk>
void OctTreeElems::BuildFrom(Walk walk)
{
  bool any = false;
  walk([&](TreeElement e) {
    double b[6];
    ElemBox(e, b);
    for (int a = 0; a < 3; a++) {
      // The first element sets the bounds outright; taking a minimum with the initial box_ would
      // pull in values that belong to no element.
      box_[2 * a] = any ? std::min(box_[2 * a], b[2 * a]) : b[2 * a];
      box_[2 * a + 1] = any ? std::max(box_[2 * a + 1], b[2 * a + 1]) : b[2 * a + 1];
    }
    any = true;
  });
  if (!any) {
    const double unit[6] = {0.0, 1.0, 0.0, 1.0, 0.0, 1.0};
    std::copy(unit, unit + 6, box_);
    return;
  }
  WidenRootBox(box_, 3);
  OpenFlatAxes(box_, 3);
  walk([&](TreeElement e) {
    // The walk cannot be stopped from here, so the remaining elements are passed over.
    if (count_ == -2)
      return;
    double b[6];
    ElemBox(e, b);
    // One refused element discards the whole tree instead of leaving a partial index. From then on
    // EnterElem returns -1 and GiveElemsAt returns 0.
    if (EnterElem(e, b, 0) != 0) {
      FreeChildren();
      elems_.clear();
      count_ = -2;
    }
  });
}

OctTreeElems::OctTreeElems(VoidPlex& elements)
{
  BuildFrom([&elements](auto visit) {
    // The cursor is set back for each of the two passes.
    int32_t cursor = 0;
    for (void* e = elements.Next(cursor); e; e = elements.Next(cursor))
      visit(static_cast<TreeElement>(e));
  });
}

OctTreeElems::OctTreeElems(const TreeElement* elements, int number)
{
  BuildFrom([elements, number](auto visit) {
    for (int i = 0; i < number; i++)
      visit(elements[i]);
  });
}

// Moves the elements out and takes over the children, so the source ends up with no elements of
// its own. Grow then replaces the source's child pointers; otherwise two nodes would delete the
// same children.
OctTreeElems::OctTreeElems(OctTreeElems& node, OctTreeElems* parent)
    : parent_(parent), count_(node.count_), elems_(std::move(node.elems_))
{
  std::copy(node.box_, node.box_ + 6, box_);
  std::copy(node.children_, node.children_ + 8, children_);
  for (OctTreeElems* child : children_)
    if (child)
      child->parent_ = this;
}

OctTreeElems::~OctTreeElems()
{
  FreeChildren();
}

// Needs a first node that is not null. An element with fewer than four nodes must end with a null
// entry, for example three points and then null; with four nodes no further entry is read.
void OctTreeElems::ElemBox(TreeElement element, double* box)
{
  for (int a = 0; a < 3; a++) {
    box[2 * a] = (*element[0])[a];
    box[2 * a + 1] = (*element[0])[a];
  }
  for (int n = 1; n < NodesPerElement && element[n]; n++)
    for (int a = 0; a < 3; a++) {
      box[2 * a] = std::min(box[2 * a], (*element[n])[a]);
      box[2 * a + 1] = std::max(box[2 * a + 1], (*element[n])[a]);
    }
}

// Compares with the centre planes only, not with the outer faces. With the centre at 4 on each
// axis, a box with x 3 to 5, y 1 to 2 and z 6 to 7 touches octants 4 and 5. A box that just meets
// a centre plane counts on both sides.
int OctTreeElems::TouchesOctant(int k, const double* box) const
{
  for (int a = 0; a < 3; a++) {
    const double centre = (box_[2 * a] + box_[2 * a + 1]) * 0.5;
    if ((k >> a & 1) ? box[2 * a + 1] < centre : box[2 * a] > centre)
      return 0;
  }
  return 1;
}

// A point on a centre plane goes to the low side. Elements meeting that plane are stored on both
// sides, so they are still found.
int OctTreeElems::Octant(const ReaVec3& p) const
{
  return ChildOf(box_, p, 3);
}

int OctTreeElems::EnterElement(TreeElement element, int top)
{
  double box[6];
  ElemBox(element, box);
  return EnterElem(element, box, top);
}

int OctTreeElems::EnterElem(TreeElement element, const double* box, int top)
{
  if (count_ == -2)
    return -1;
  bool outside = false;
  // An overshoot within TreeTolerance is accepted as inside; Insert looks at centre planes only
  // and still finds a child for it.
  for (int a = 0; a < 3; a++)
    outside = outside || box[2 * a + 1] > box_[2 * a + 1] + TreeTolerance || box[2 * a] < box_[2 * a] - TreeTolerance;
  if (outside) {
    if (top == 0)
      return -1;
    if (parent_)
      FatalMessage("error in OctTree::EnterPoint. has father\n");
    // Doubling never reaches a box without finite bounds.
    if (!std::all_of(box, box + 6, [](double x) { return std::isfinite(x); }))
      return -1;
    Grow(box);
  }
  Insert(element, box);
  return 0;
}

bool OctTreeElems::CanSplit(const int32_t* received) const
{
  int depth = 0;
  // Depth is counted up to the present root, so it rises for existing nodes when the root grows.
  for (const OctTreeElems* node = parent_; node; node = node->parent_)
    depth++;
  // With extents below twice the tolerance on all axes, the halves would fail the size check in
  // the constructor and end the program.
  const bool childrenTooSmall = box_[1] - box_[0] < 2 * TreeTolerance && box_[3] - box_[2] < 2 * TreeTolerance &&
                                box_[5] - box_[4] < 2 * TreeTolerance;
  // Splitting pays only when some child would hold no more than a leaf may.
  return depth < MaxDepth && stale_ < MaxStale && !childrenTooSmall &&
         *std::min_element(received, received + 8) <= Capacity;
}

void OctTreeElems::Insert(TreeElement element, const double* box)
{
  if (count_ == -1) {
    for (int k = 0; k < 8; k++)
      if (TouchesOctant(k, box))
        children_[k]->Insert(element, box);
    return;
  }
  // The element is stored before the capacity check. A leaf that may not split simply keeps more
  // than Capacity elements and tries again at the next insertion.
  elems_.push_back(element);
  count_++;
  if (count_ <= Capacity)
    return;
  // Six bounds per element, kept so that the distribution after the split need not compute them
  // again.
  std::vector<double> boxes(6 * elems_.size());
  int32_t received[8] = {};
  for (size_t i = 0; i < elems_.size(); i++) {
    ElemBox(elems_[i], &boxes[6 * i]);
    for (int k = 0; k < 8; k++)
      received[k] += TouchesOctant(k, &boxes[6 * i]);
  }
  if (!CanSplit(received))
    return;
  for (int k = 0; k < 8; k++) {
    double b[6];
    ChildHalfBox(box_, k, 3, b);
    children_[k] = new OctTreeElems(b[0], b[1], b[2], b[3], b[4], b[5], this);
    // A child that receives every element makes no progress.
    children_[k]->stale_ = received[k] == count_ ? stale_ + 1 : 0;
  }
  // Set only after the loop above, which still compares received with the number of elements.
  count_ = -1;
  std::vector<TreeElement> held;
  // Empties elems_ before the children are filled, as a subdivided node holds no elements itself.
  held.swap(elems_);
  for (size_t i = 0; i < held.size(); i++)
    for (int k = 0; k < 8; k++)
      if (TouchesOctant(k, &boxes[6 * i]))
        children_[k]->Insert(held[i], &boxes[6 * i]);
}

void OctTreeElems::Grow(const double* box)
{
  // Uses the same tolerance as EnterElem, so growth stops as soon as the box would be accepted
  // there.
  auto inside = [this, box] {
    for (int a = 0; a < 3; a++)
      if (box[2 * a + 1] > box_[2 * a + 1] + TreeTolerance || box[2 * a] < box_[2 * a] - TreeTolerance)
        return false;
    return true;
  };
  while (!inside()) {
    OctTreeElems* copy = new OctTreeElems(*this, this);
    // Growth is aimed at the middle of the element's box, but the loop goes on until both ends fit
    // on every axis.
    const double middle[3] = {(box[0] + box[1]) * 0.5, (box[2] + box[3]) * 0.5, (box[4] + box[5]) * 0.5};
    const int old = GrowBox(box_, middle, 3);
    for (int k = 0; k < 8; k++) {
      double b[6];
      ChildHalfBox(box_, k, 3, b);
      children_[k] = k == old ? copy : new OctTreeElems(b[0], b[1], b[2], b[3], b[4], b[5], this);
    }
    count_ = -1;
  }
}

// Returns the number of elements in the leaf, even if it exceeds capacity: 12 with a capacity of
// 10 means that 10 were copied and a larger array is needed. The elements are candidates by
// bounding box, so the caller must test whether one really contains p. A point outside the root is
// not refused but led to a leaf by the centre planes.
int OctTreeElems::GiveElemsAt(const ReaVec3& p, TreeElement* array, int capacity) const
{
  if (count_ == -2)
    return 0;
  const OctTreeElems* node = this;
  while (node->count_ == -1)
    node = node->children_[node->Octant(p)];
  const int n = static_cast<int>(node->elems_.size());
  std::copy(node->elems_.begin(), node->elems_.begin() + std::min(n, capacity), array);
  return n;
}

// Clearing the pointers lets the destructor run this again after a failed construction.
void OctTreeElems::FreeChildren()
{
  for (OctTreeElems*& child : children_) {
    delete child;
    child = nullptr;
  }
}

// The total adds up the leaves, so an element stored in three leaves counts three times. A tree
// whose construction failed prints as having no elements.
int OctTreeElems::Print(std::ostream& os, int level) const
{
  for (int i = 1; i < level; i++)
    os << "***";
  os << " Octree level=" << level << " size: "
     << "Xmin=" << box_[0] << " Xmax=" << box_[1] << " Ymin=" << box_[2] << " Ymax=" << box_[3] << " Zmin=" << box_[4]
     << " Zmax=" << box_[5];
  if (count_ > 0) {
    os << " NumElems=" << count_ << "\n";
    return count_;
  }
  if (count_ != -1) {
    os << " -No elems-\n";
    return 0;
  }
  os << "\n";
  int total = 0;
  for (const OctTreeElems* child : children_)
    total += child->Print(os, level + 1);
  return total;
}

}  // namespace strakon
