#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"

namespace strakon {

// An element record: up to 4 node pointers, a null pointer ends it early.
using TreeElement = ReaVec3* const*;

// Spatial index of elements by their bounding boxes: an element sits in every
// leaf its box reaches, up to 20 per leaf. A full leaf grows past 20 instead
// of splitting at the depth limit, when no child would hold 20 or fewer, or
// after splits in a row that left one child with every element, so elements
// that share a point cannot make the tree split without end. A tree whose construction failed has count -2
// and answers no query.
class OctTreeElems {
 public:
  static constexpr int Capacity = 20;
  static constexpr int MaxDepth = 16;
  // Splits in a row after which a child still holds every element.
  static constexpr int MaxStale = 3;

  OctTreeElems(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax, OctTreeElems* parent);
  // Roots over the bounding box of the elements; an empty list gives the unit box.
  explicit OctTreeElems(VoidPlex& elements);
  OctTreeElems(const TreeElement* elements, int number);
  ~OctTreeElems();
  OctTreeElems(const OctTreeElems&) = delete;
  OctTreeElems& operator=(const OctTreeElems&) = delete;

  static void ElemBox(TreeElement element, double* box);
  int EnterElement(TreeElement element, int top);
  // 0 when stored; -1 when the box leaves this node and top is 0, or leaves
  // the root without finite bounds.
  int EnterElem(TreeElement element, const double* box, int top);
  // Elements of the leaf that holds p: copies at most capacity of them and
  // returns their number.
  int GiveElemsAt(const ReaVec3& p, TreeElement* array, int capacity) const;
  int TouchesOctant(int k, const double* box) const;
  int Octant(const ReaVec3& p) const;
  void FreeChildren();
  int Print(std::ostream& os, int level) const;

  int Count() const { return count_; }
  const double* Box() const { return box_; }

 private:
  OctTreeElems(OctTreeElems& node, OctTreeElems* parent);
  template <typename Walk>
  void BuildFrom(Walk walk);
  void Insert(TreeElement element, const double* box);
  bool CanSplit(const int32_t* received) const;
  void Grow(const double* box);

  OctTreeElems* parent_ = nullptr;
  OctTreeElems* children_[8] = {};
  int32_t count_ = 0;
  int32_t stale_ = 0;
  std::vector<TreeElement> elems_;
  double box_[6] = {};
};

}  // namespace strakon
