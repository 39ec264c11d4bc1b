/*
 * Maps the degrees of freedom of one node to equation numbers and back, and turns vectors between
 * the node's own axes and the global ones. The node's equations run consecutively from
 * FirstEquation over the degrees set in Mask; an entry in Rotules gives one element separate
 * equations for some degrees. Lookups for an element try its entry first and fall back on the
 * node's own numbers.
 */
#include "strakon/elements/nodeassambler.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/eulerangles.h"

namespace strakon {

namespace {

constexpr double AxisTolerance = 1e-15;

}  // namespace

int32_t CountDegrees(int32_t mask)
{
  return std::popcount(static_cast<uint32_t>(mask & DegreesMask));
}

// Keeps the angles and the matrix made from them together, since Turn reads Rotation while
// GiveAxesMatrix starts again from Axes.
void NodeAssambler::SetAxes(const double angles[3])
{
  std::copy(angles, angles + 3, Axes);
  Matriu r;
  EulerAnglesToMatrix(Axes, r);
  std::copy(r.Data(), r.Data() + 9, Rotation);
}

// Turns v in place by whole triples, so width 6 turns two and width 5 leaves entries 4 and 5 as
// they are.
void NodeAssambler::Turn(double* v, int32_t width, bool transpose) const
{
  if (!HasAxes())
    return;
  for (int32_t b = 0; b + 3 <= width; b += 3) {
    double w[3];
    for (int i = 0; i < 3; ++i)
      w[i] = transpose ? Rotation[i] * v[b] + Rotation[3 + i] * v[b + 1] + Rotation[6 + i] * v[b + 2]
                       : Rotation[3 * i] * v[b] + Rotation[3 * i + 1] * v[b + 1] + Rotation[3 * i + 2] * v[b + 2];
    std::copy(w, w + 3, v + b);
  }
}

// Returns 1 and leaves m untouched when the node has no axes of its own, 0 when m is filled. The
// check applies to width 3 only.
int NodeAssambler::GiveAxesMatrix(int32_t nodeNumber, Matriu& m, int32_t width, int check) const
{
  if (!HasAxes())
    return 1;
  Matriu r;
  EulerAnglesToMatrix(Axes, r);
  if (width == 3) {
    if (check && (std::fabs(r(3, 1)) > AxisTolerance || std::fabs(r(3, 2)) > AxisTolerance ||
                  std::fabs(r(1, 3)) > AxisTolerance || std::fabs(r(2, 3)) > AxisTolerance ||
                  std::fabs(1.0 - r(3, 3)) > AxisTolerance))
      FatalMessage("error: Local z axe must be (0,0,1) for 2D problems.Node: ", nodeNumber, "\n");
    m = r;
    return 0;
  }
  m.Resize(6, 6);
  m = 0.0;
  m.EnterSubMatriu(1, 1, r);
  m.EnterSubMatriu(4, 4, r);
  return 0;
}

const RotuleEquations* NodeAssambler::FindEntry(const Elem* e) const
{
  if (!e)
    return nullptr;
  for (const RotuleEquations& r : Rotules)
    if (r.Element == e && (r.Mask & DegreesMask) != 0)
      return &r;
  return nullptr;
}

void NodeAssambler::GiveDegreeEquations(const Elem* e, int32_t width, int32_t* equations) const
{
  const RotuleEquations* entry = FindEntry(e);
  int32_t hinge = entry ? entry->FirstEquation : 0;
  int32_t main = FirstEquation;
  for (int32_t k = 1; k <= width; ++k) {
    equations[k - 1] = 0;
    if (entry && (entry->Mask & MaskBit(k)))
      equations[k - 1] = hinge++;
    else if (Mask & MaskBit(k))
      equations[k - 1] = main;
    // The node's number advances even where the hinge took the degree, or later degrees would
    // shift. With all six degrees from 10 and a hinge on degree 5 at 16, the result is 10, 11, 12,
    // 13, 16, 15.
    if (Mask & MaskBit(k))
      ++main;
  }
}

int NodeAssambler::GiveEquationRuns(const Elem* e, EquationRun* runs, int32_t width) const
{
  if (!FindEntry(e)) {
    const int32_t count = CountDegrees(Mask);
    if (count == width) {
      runs[0] = {FirstEquation, 1, width};
      return 0;
    }
    if (count == 5 && !(Mask & MaskBit(6))) {
      runs[0] = {FirstEquation, 1, 5};
      return 1;
    }
  }
  int32_t equations[6];
  GiveDegreeEquations(e, width, equations);
  int n = 0;
  for (int32_t k = 1; k <= width; ++k) {
    const int32_t eq = equations[k - 1];
    if (eq == 0)
      continue;
    EquationRun* last = n ? &runs[n - 1] : nullptr;
    // A run grows only if both degree and equation follow on: 10, 11, 12, 13, 16, 15 gives three
    // runs, for degrees 1-4, 5 and 6.
    if (last && last->LastDegree == k - 1 && last->First + (last->LastDegree - last->FirstDegree) + 1 == eq)
      last->LastDegree = k;
    else
      runs[n++] = {eq, k, k};
  }
  return n;
}

// Only last is widened by the hinges; first relies on their equations being numbered after
// FirstEquation.
void NodeAssambler::GiveEquationRange(int32_t& first, int32_t& last) const
{
  first = FirstEquation;
  last = FirstEquation + CountDegrees(Mask) - 1;
  for (const RotuleEquations& r : Rotules)
    if ((r.Mask & DegreesMask) != 0)
      last = std::max(last, r.FirstEquation + CountDegrees(r.Mask) - 1);
}

// The inverse of GiveDegreeEquations. e is written only for a hinge equation, so the caller's
// value survives for the node's own.
int32_t NodeAssambler::GiveLocalDegree(int32_t equation, const Elem*& e, int& hasAxes) const
{
  hasAxes = HasAxes() ? 1 : 0;
  auto degreeOf = [](int32_t mask, int32_t index) {
    for (int32_t k = 1; k <= 6; ++k)
      if ((mask & MaskBit(k)) && index-- == 0)
        return k;
    return 0;
  };
  for (const RotuleEquations& r : Rotules) {
    const int32_t count = CountDegrees(r.Mask);
    if (count == 0 || equation < r.FirstEquation || equation >= r.FirstEquation + count)
      continue;
    e = r.Element;
    const int32_t k = degreeOf(r.Mask, equation - r.FirstEquation);
    if (k == 0)
      FatalMessage("error in NodeAssambler::GiveLocalDegree\n");
    return k;
  }
  const int32_t k = equation >= FirstEquation ? degreeOf(Mask, equation - FirstEquation) : 0;
  if (k == 0)
    FatalMessage("error 2 in NodeAssambler::GiveLocalDegree\n");
  return k;
}

}  // namespace strakon
