/*
 * Answers which equations belong to a node, which node owns an equation, and how hinges and
 * coplanar shells group the elements at a node. The queries rest on Locate, directly or through
 * GiveNodeEquationRange, except for the simple numbering, where GiveNodeOfEquation inverts the
 * formula itself. The grouping queries read the flag bits in the masks of a NodeAssambler and its
 * Rotules.
 */
#include "strakon/elements/assambler.h"

#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

Assambler::NodeEquations Assambler::Locate(int32_t node) const
{
  NodeEquations where;
  if (simple_) {
    if (node >= 1 && node <= equations_ / activeCount_)
      where.first = (node - 1) * activeCount_ + 1;
    return where;
  }
  // Positive entries are a first equation, negative ones a NodeAssambler index shifted by one so
  // that index 0 stays distinct from "no equations": -3 selects nodeAssamblers_[2].
  const int32_t value = nodeTable_ && node >= 1 ? nodeTable_->Get(node) : 0;
  if (value > 0)
    where.first = value;
  else if (value < 0)
    where.complex = nodeAssamblers_[static_cast<std::size_t>(-value - 1)].get();
  return where;
}

const NodeAssambler* Assambler::GiveNodeAssambler(int32_t node) const
{
  return Locate(node).complex;
}

void Assambler::GiveNodeEquationRange(int32_t node, int32_t& first, int32_t& last) const
{
  const NodeEquations where = Locate(node);
  if (where.complex) {
    where.complex->GiveEquationRange(first, last);
  } else if (where.first) {
    first = where.first;
    last = where.first + activeCount_ - 1;
  } else {
    // An empty range, so that last - first + 1 is 0 and no equation falls inside it.
    first = 0;
    last = -1;
  }
}

int Assambler::GiveNodeRuns(int32_t node, const Elem* e, EquationRun* runs) const
{
  const NodeEquations where = Locate(node);
  if (where.complex)
    return std::max(1, where.complex->GiveEquationRuns(e, runs, nodeWidth_));
  if (!where.first)
    return 0;
  runs[0] = {where.first, firstActive_, lastActive_};
  return 1;
}

void Assambler::GiveNodeOfEquation(int32_t equation, int32_t& node, int32_t& degree, const Elem*& e, int& hasAxes,
                                   int32_t& count) const
{
  e = nullptr;
  hasAxes = 0;
  if (simple_) {
    // With activeCount_ 3 and firstActive_ 1, equation 8 gives node 3 and degree 2.
    node = (equation - 1) / activeCount_ + 1;
    degree = firstActive_ + equation - ((node - 1) * activeCount_ + 1);
    count = activeCount_;
    return;
  }
  // Searches the nodes in number order; if none holds the equation, node, degree and count keep
  // the caller's values.
  for (int32_t n = 1; nodeTable_ && n <= nodeTable_->Highest(); ++n) {
    int32_t first = 0, last = -1;
    GiveNodeEquationRange(n, first, last);
    if (equation < first || equation > last)
      continue;
    count = last - first + 1;
    node = n;
    const NodeAssambler* complex = Locate(n).complex;
    degree = complex ? complex->GiveLocalDegree(equation, e, hasAxes) : firstActive_ + equation - first;
    return;
  }
}

int Assambler::IsDrillingGrouped(const Elem& e, const Node& node) const
{
  const NodeAssambler* na = simple_ ? nullptr : Locate(node.Number).complex;
  if (!na)
    return 0;
  // The element's own shell hinge decides first; the node's mask counts only when there is none.
  for (const RotuleEquations& r : na->Rotules)
    if (r.Element == &e && (r.Mask & ShellsFlag))
      return (r.Mask & CoplanarFlag) ? 1 : 0;
  return (na->Mask & CoplanarFlag) ? 1 : 0;
}

int Assambler::DropsDrilling(const Node& node) const
{
  const NodeAssambler* na = simple_ ? nullptr : Locate(node.Number).complex;
  return na && (na->Mask & CoplanarFlag) && !(na->Mask & MaskBit(6)) ? 1 : 0;
}

// Both ends must qualify. FillStiffnessBeams uses this to raise the first node's torsional term
// slightly.
int Assambler::BeamEndsInBeamRotules(const Elem& beam) const
{
  for (std::size_t end = 0; end < 2; ++end) {
    const NodeAssambler* na = beam.Nodes[end] ? Locate(beam.Nodes[end]->Number).complex : nullptr;
    if (!na)
      return 0;
    bool found = false;
    for (const RotuleEquations& r : na->Rotules)
      found = found || (r.Element == &beam && (r.Mask & BeamsOnlyFlag));
    if (!found)
      return 0;
  }
  return 1;
}

int Assambler::ShareCoplanarGroup(const Elem& a, const Elem& b, const Node& node) const
{
  const NodeAssambler* na = Locate(node.Number).complex;
  if (!na)
    return 0;
  const RotuleEquations* ra = nullptr;
  const RotuleEquations* rb = nullptr;
  for (const RotuleEquations& r : na->Rotules) {
    if ((r.Mask & ShellsFlag) && (r.Mask & CoplanarFlag)) {
      if (r.Element == &a && !ra)
        ra = &r;
      if (r.Element == &b && !rb)
        rb = &r;
    }
  }
  // Elements hinged into the same group share a FirstEquation. If only one has such an entry they
  // are apart; if neither has, the node's own coplanar flag answers for both.
  if (ra)
    return rb && rb->FirstEquation == ra->FirstEquation;
  if (rb)
    return 0;
  return (na->Mask & CoplanarFlag) ? 1 : 0;
}

}  // namespace strakon
