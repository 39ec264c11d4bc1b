/*
 * Checks QuadTree against exhaustive search and small hand-worked cases. The trees hold pointers
 * to items, which in turn point to coordinates, so each test fills its point vectors before taking
 * addresses and keeps them alive as long as the tree. Entering with top 1 lets the root grow to
 * reach a point outside its box, while top 0 refuses it. Count() is used to tell a divided node
 * (-1) from one too small to take items (-2).
 */
#include "strakon/base/quadtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "ground/base/random.h"
#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

double Uniform(fluvane::Random& r)
{
  return r.Next() / 32767.0;
}

// Leaves z out, as the tree indexes x and y only. The results are compared with EXPECT_EQ, so the
// tree's squared distances must agree exactly, without a tolerance.
double Distance2(const ReaVec3& a, const ReaVec3& b)
{
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

TEST(QuadTree, NearestPointAndCircleMatchBruteForce)
{
  fluvane::Random r(5);
  std::vector<ReaVec3> points;
  for (int i = 0; i < 10000; i++)
    points.push_back(ReaVec3(Uniform(r), Uniform(r), 0.0));
  // Twenty copies of one point cannot be separated by splitting, so a leaf keeps at most four and
  // later copies are refused.
  for (int i = 0; i < 20; i++)
    points.push_back(ReaVec3(0.25, 0.75, 0.0));
  // These two lie far outside the unit box and are reached by growing the root.
  points.push_back(ReaVec3(3.0, -2.0, 0.0));
  points.push_back(ReaVec3(-40.0, 0.5, 0.0));
  std::vector<OctTreeItem> items(points.size());
  QuadTree root(0, 1, 0, 1, nullptr);
  std::vector<const void*> stored;
  for (size_t i = 0; i < points.size(); i++) {
    items[i].point = &points[i];
    if (root.EnterPoint(&items[i], 1) == 0)
      stored.push_back(&items[i]);
  }
  // Coincident points fill one leaf, then the splits reach the size limit.
  EXPECT_LT(stored.size(), points.size());
  EXPECT_GE(stored.size(), 10000u);

  std::vector<void*> found(points.size());
  for (int query = 0; query < 1000; query++) {
    ReaVec3 q(Uniform(r) * 1.4 - 0.2, Uniform(r) * 1.4 - 0.2, 0.0);
    // Index 10000 is the first of the coincident points, so every hundredth query has a nearest
    // distance of zero.
    if (query % 100 == 0)
      q = points[10000];
    double best = 1e300;
    // Searching all points, stored or not, is valid here: a refused copy has the same distance as
    // the copies that were stored.
    for (const ReaVec3& p : points)
      best = std::min(best, Distance2(q, p));
    double d = -1;
    void* nearest = root.GiveNearestPoint(q, d, 0);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(d, best);
    EXPECT_EQ(Distance2(q, *static_cast<OctTreeItem*>(nearest)->point), best);

    const double radius = 0.02 + 0.05 * Uniform(r);
    std::vector<const void*> expected;
    // Only stored items can be reported by the circle search, so unlike the nearest distance this
    // list must leave out refused copies. The radius itself counts as inside.
    for (const void* item : stored)
      if (Distance2(q, *static_cast<const OctTreeItem*>(item)->point) <= radius * radius)
        expected.push_back(item);
    std::sort(expected.begin(), expected.end());
    int count = 0;
    ASSERT_EQ(root.GivePointsInCircle(q, found.data(), count, static_cast<int>(found.size()), radius, nullptr, nullptr),
              0);
    std::vector<const void*> got(found.begin(), found.begin() + count);
    // The tree reports items in traversal order, so both lists are sorted by address before
    // comparing.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    void* any = root.GiveAnyPointWithin(q, radius * radius);
    // The bound is strict here, in contrast to the inclusive circle above.
    EXPECT_EQ(any != nullptr, best < radius * radius);
  }
}

TEST(QuadTree, TooSmallNodesTakeNoItems)
{
  ReaVec3 p(5, 0, 0);
  OctTreeItem item{&p};
  // The y extent is zero, below the size limit, so the root is marked -2 from the start.
  QuadTree flat(0, 10, 0, 0, nullptr);
  EXPECT_EQ(flat.Count(), -2);
  EXPECT_EQ(flat.EnterPoint(&item, 1), -1);
  double d = 3;
  EXPECT_EQ(flat.GiveNearestPoint(p, d, 0), nullptr);
  void* out[1];
  int count = 0;
  EXPECT_EQ(flat.GivePointsInCircle(p, out, count, 1, 10, nullptr, nullptr), 0);
  EXPECT_EQ(count, 0);

  std::vector<ReaVec3> line = {ReaVec3(0, 2, 0), ReaVec3(10, 2, 0)};
  std::vector<OctTreeItem> items = {{&line[0]}, {&line[1]}};
  VoidPlex list(10);
  list.Put(1, &items[0]);
  list.Put(2, &items[1]);
  QuadTree built(list);
  // The x extent of 10 gains a tenth on both sides, giving -1 to 11; the flat y axis at 2 is
  // opened by 1 each way, giving 1 to 3.
  EXPECT_EQ(std::vector<double>(built.Box(), built.Box() + 4), (std::vector<double>{-1, 11, 1, 3}));
  EXPECT_EQ(built.GiveNearestPoint(ReaVec3(9, 0, 0), d, 0), &items[1]);

  // Five items at one point split the leaf; the splits end at the size limit.
  ReaVec3 shared(5, 2.5, 0);
  std::vector<OctTreeItem> same(5, OctTreeItem{&shared});
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(built.EnterPoint(&same[i], 1), 0);
  EXPECT_EQ(built.EnterPoint(&same[4], 1), -1);
  EXPECT_EQ(built.Count(), -1);
  // Removing an item that was never stored returns 1; removing a stored one frees a slot in the
  // full leaf, so the refused item then fits.
  EXPECT_EQ(built.RemoveItem(&same[4]), 1);
  EXPECT_EQ(built.RemoveItem(&same[3]), 0);
  EXPECT_EQ(built.EnterPoint(&same[4], 1), 0);

  VoidPlex none(10);
  QuadTree empty(none);
  EXPECT_EQ(empty.GiveNearestPoint(p, d, 0), nullptr);
  EXPECT_EQ(empty.EnterCoordinates(&p, 1), 0);
  empty.FreeItems();
}

TEST(QuadTree, GrowthFatalAndPrint)
{
  ReaVec3 a(1, 1, 0), b(30, -5, 0);
  OctTreeItem ia{&a}, ib{&b};
  QuadTree root(0, 2, 0, 2, nullptr);
  EXPECT_EQ(root.EnterPoint(&ia, 1), 0);
  EXPECT_EQ(root.EnterPoint(&ib, 0), -1);
  EXPECT_EQ(root.EnterPoint(&ib, 1), 0);
  double d;
  EXPECT_EQ(root.GiveNearestPoint(ReaVec3(1.2, 1, 0), d, 0), &ia);
  EXPECT_EQ(root.GiveNearestPoint(ReaVec3(25, -4, 0), d, 0), &ib);

  QuadTree small(0, 4, 0, 4, nullptr);
  ReaVec3 c(1, 1, 0);
  OctTreeItem ic{&c};
  small.EnterPoint(&ic, 1);
  std::ostringstream os;
  EXPECT_EQ(small.Print(os, 1), 1);
  // The box 0 to 4 is printed with its margin of a tenth of the extent, 0.4 on each side.
  EXPECT_EQ(os.str(), " Octree level=1 size: Xmin=-0.4 Xmax=4.4 Ymin=-0.4 Ymax=4.4 NumPoints=1\n");

  QuadTree parent(0, 1, 0, 1, nullptr);
  std::vector<ReaVec3> pts;
  for (int i = 0; i < 5; i++)
    pts.push_back(ReaVec3(0.1 + 0.2 * i, 0.1 + 0.2 * i, 0));
  std::vector<OctTreeItem> its(5);
  for (int i = 0; i < 5; i++) {
    its[i].point = &pts[i];
    parent.EnterPoint(&its[i], 1);
  }
  std::vector<void*> around(5);
  // The farthest points, (0.1, 0.1) and (0.9, 0.9), are about 0.566 from the centre, inside the
  // radius 0.6. The fifth entry exceeded the leaf capacity, hence the count of -1 below.
  EXPECT_GE(parent.GivePointsAround(ReaVec3(0.5, 0.5, 0), nullptr, around.data(), 5, 1, 0.6, 0, 0), 1);
  EXPECT_EQ(parent.Count(), -1);
}

}  // namespace
}  // namespace strakon
