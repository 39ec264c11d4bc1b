#pragma once

#include "ground/base/random.h"
#include "strakon/base/reavec3.h"

namespace strakon {

// Boxes of the search trees are {min, max} pairs per axis; child k takes the
// high half of axis a when bit a of k is set.

// Tolerance of the trees' box tests.
constexpr double TreeTolerance = 1e-7;

// Squared distance between two points over the first axes.
inline double SquaredDistanceIn(const ReaVec3& a, const ReaVec3& b, int axes)
{
  double s = 0.0;
  for (int i = 0; i < axes; i++) {
    const double d = a[i] - b[i];
    s += d * d;
  }
  return s;
}

// The child whose half holds p: the high half of every axis where p lies
// beyond the centre.
inline int ChildOf(const double* box, const ReaVec3& p, int axes)
{
  int k = 0;
  for (int a = 0; a < axes; a++)
    if (p[a] > (box[2 * a] + box[2 * a + 1]) * 0.5)
      k |= 1 << a;
  return k;
}

// True when p lies in the box widened by the tolerance.
inline bool BoxHolds(const double* box, const ReaVec3& p, int axes)
{
  for (int a = 0; a < axes; a++)
    if (p[a] < box[2 * a] - TreeTolerance || p[a] > box[2 * a + 1] + TreeTolerance)
      return false;
  return true;
}

// True when the cube [q - r, q + r] lies strictly inside the box.
inline bool BoxHoldsCube(const double* box, const ReaVec3& q, double r, int axes)
{
  for (int a = 0; a < axes; a++)
    if (!(box[2 * a] < q[a] - r && q[a] + r < box[2 * a + 1]))
      return false;
  return true;
}

// True when the cube [q - r, q + r] overlaps the box narrowed by the
// tolerance on every axis.
inline bool CubeOverlaps(const double* box, const ReaVec3& q, double r, int axes)
{
  for (int a = 0; a < axes; a++)
    if (!(box[2 * a] + TreeTolerance <= q[a] + r && q[a] - r <= box[2 * a + 1] - TreeTolerance))
      return false;
  return true;
}

// True when the cube [q - r, q + r] reaches the half of child k on every axis.
inline bool CubeReaches(const double* box, int k, const ReaVec3& q, double r, int axes)
{
  for (int a = 0; a < axes; a++) {
    const double centre = (box[2 * a] + box[2 * a + 1]) * 0.5;
    if ((k >> a & 1) ? centre > q[a] + r : centre < q[a] - r)
      return false;
  }
  return true;
}

// Squared distance from q to a box (0 inside it).
inline double BoxDistance(const double* box, const ReaVec3& q, int axes)
{
  double s = 0.0;
  for (int a = 0; a < axes; a++) {
    const double gap = q[a] < box[2 * a] ? box[2 * a] - q[a] : (q[a] > box[2 * a + 1] ? q[a] - box[2 * a + 1] : 0.0);
    s += gap * gap;
  }
  return s;
}

// Box of child k of a node.
inline void ChildHalfBox(const double* box, int k, int axes, double* child)
{
  for (int a = 0; a < axes; a++) {
    const double min = box[2 * a], extent = box[2 * a + 1] - min;
    child[2 * a] = (k >> a & 1) ? min + extent * 0.5 : min;
    child[2 * a + 1] = (k >> a & 1) ? min + extent : min + extent * 0.5;
  }
}

// Opens every axis of extent below the tolerance by 1 on both sides.
inline void OpenFlatAxes(double* box, int axes)
{
  for (int a = 0; a < axes; a++)
    if (box[2 * a + 1] - box[2 * a] < TreeTolerance) {
      box[2 * a] -= 1.0;
      box[2 * a + 1] += 1.0;
    }
}

// Widens every axis of a root box by 10 % of its extent on both sides.
inline void WidenRootBox(double* box, int axes)
{
  for (int a = 0; a < axes; a++) {
    const double extent = box[2 * a + 1] - box[2 * a];
    box[2 * a] -= 0.1 * extent;
    box[2 * a + 1] += 0.1 * extent;
  }
}

// The pseudo-random generator of the trees: never seeded, so every run
// draws the same sequence.
inline fluvane::Random& TreeRandom()
{
  static fluvane::Random random;
  return random;
}

// Doubles a root box towards a point on every axis: upwards when the centre
// is at most the coordinate, else downwards. Returns the child index that
// the old box takes in the grown one.
inline int GrowBox(double* box, const double* point, int axes)
{
  int old = 0;
  for (int a = 0; a < axes; a++) {
    double& min = box[2 * a];
    double& max = box[2 * a + 1];
    const double extent = max - min;
    if ((min + max) * 0.5 <= point[a]) {
      max += extent;
    } else {
      min -= extent;
      old |= 1 << a;
    }
  }
  return old;
}

}  // namespace strakon
