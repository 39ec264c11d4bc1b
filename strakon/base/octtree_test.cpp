/*
 * Checks OctTree against plain loops over a large random cloud and against small trees whose
 * results can be worked out by hand. Cloud supplies the points with their records, and the tests
 * enter those records with top set to 1 so that the root can grow. The small trees cover box
 * margins, growth, splitting, removal, ties, full arrays and the printed text. Found pointers are
 * sorted before they are compared, because the order of results depends on the shape of the tree.
 */
#include "strakon/base/octtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "ground/base/random.h"
#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

// Maps 0 to 32767 onto 0 to 1, both ends included.
double Uniform(fluvane::Random& r)
{
  return r.Next() / 32767.0;
}

// Points in the unit cube, 20 copies of one point, and points far outside
// the first root box.
struct Cloud {
  std::vector<ReaVec3> points;
  std::vector<OctTreeItem> items;

  explicit Cloud(int n, int dims = 3)
  {
    fluvane::Random r(7);
    for (int i = 0; i < n; i++) {
      ReaVec3 p(Uniform(r), Uniform(r), dims == 3 ? Uniform(r) : 0.0);
      points.push_back(p);
    }
    // Twenty equal points exceed the eight places of a leaf, so splitting goes on until the nodes
    // are tiny and children are picked at random.
    for (int i = 0; i < 20; i++)
      points.push_back(ReaVec3(0.25, 0.5, dims == 3 ? 0.75 : 0.0));
    points.push_back(ReaVec3(3.0, -2.0, dims == 3 ? 5.0 : 0.0));
    points.push_back(ReaVec3(-40.0, 0.5, dims == 3 ? -0.5 : 0.0));
    // Records are linked only after the last push_back, because a reallocation would move the
    // points and leave the pointers dangling.
    items.resize(points.size());
    for (size_t i = 0; i < points.size(); i++)
      items[i].point = &points[i];
  }
};

std::vector<const void*> Sorted(void** array, int n)
{
  std::vector<const void*> v(array, array + n);
  std::sort(v.begin(), v.end());
  return v;
}

TEST(OctTree, NearestPointAndSphereMatchBruteForce)
{
  Cloud cloud(10000);
  OctTree root(0, 1, 0, 1, 0, 1, nullptr);
  for (OctTreeItem& item : cloud.items)
    ASSERT_EQ(root.EnterPoint(&item, 1), 0);

  fluvane::Random r(99);
  std::vector<void*> found(cloud.items.size());
  for (int query = 0; query < 1000; query++) {
    // Coordinates run from -0.2 to 1.2, so some queries lie outside the unit cube.
    ReaVec3 q(Uniform(r) * 1.4 - 0.2, Uniform(r) * 1.4 - 0.2, Uniform(r) * 1.4 - 0.2);
    // Index 10000 is the first of the twenty equal points, so these queries must report distance 0
    // and find all the copies in the sphere.
    if (query % 100 == 0)
      q = cloud.points[10000];
    double best = 1e300;
    for (const ReaVec3& p : cloud.points)
      best = std::min(best, ReaVec3::SquaredDistance(q, p));
    double d = -1;
    void* nearest = root.GiveNearestPoint(q, d, 0);
    ASSERT_NE(nearest, nullptr);
    // Exact equality holds only if the tree computes the squared distance with the same arithmetic
    // as the loop above.
    EXPECT_EQ(d, best);
    // The distance is compared rather than the pointer, since any of several equal points is a
    // valid answer.
    EXPECT_EQ(ReaVec3::SquaredDistance(q, *static_cast<OctTreeItem*>(nearest)->point), best);

    const double radius = 0.05 + 0.1 * Uniform(r);
    std::vector<const void*> expected;
    for (const OctTreeItem& item : cloud.items)
      if (ReaVec3::SquaredDistance(q, *item.point) <= radius * radius)
        expected.push_back(&item);
    std::sort(expected.begin(), expected.end());
    int count = 0;
    ASSERT_EQ(root.GivePointsInSphere(q, found.data(), count, static_cast<int>(found.size()), radius, nullptr, nullptr),
              0);
    EXPECT_EQ(Sorted(found.data(), count), expected);
  }
}

TEST(OctTree, RootBoxesAndGrowth)
{
  OctTree cube(0, 10, 0, 10, 0, 10, nullptr);
  // A root gets a tenth of its extent as margin on both sides, here 1 on a width of 10.
  EXPECT_EQ(std::vector<double>(cube.Box(), cube.Box() + 6), (std::vector<double>{-1, 11, -1, 11, -1, 11}));
  // A coordinate on the centre plane counts as low.
  EXPECT_EQ(cube.Octant(ReaVec3(5, 5, 5)), 0);
  // The centre is 5 on each axis: x = 5.5 is high and adds 1, y = 5 is low and adds nothing, z = 6
  // is high and adds 4.
  EXPECT_EQ(cube.Octant(ReaVec3(5.5, 5, 6)), 5);
  OctTree flat(0, 10, 0, 10, 0, 0, nullptr);
  // A tenth of a zero extent is nothing, so the fixed widening by 1 and 1.1 takes over.
  EXPECT_EQ(flat.Box()[4], -1.0);
  EXPECT_EQ(flat.Box()[5], 1.1);
  EXPECT_FATAL(OctTree(1, 1, 2, 2, 3, 3, nullptr), 2, FatalOutput("error in OctTree::OctTree. OctTree too small\n"));

  VoidPlex none(10);
  OctTree empty(none);
  double d = 7;
  EXPECT_EQ(empty.GiveNearestPoint(ReaVec3(0, 0, 0), d, 0), nullptr);
  // An empty tree leaves the caller's distance untouched.
  EXPECT_EQ(d, 7);

  // Growth doubles the root towards the point, keeping the old items.
  ReaVec3 a(0.5, 0.5, 0.5), far(25, 0.5, 0.5);
  OctTreeItem ia{&a}, ifar{&far};
  OctTree root(0, 1, 0, 1, 0, 1, nullptr);
  root.EnterPoint(&ia, 1);
  // With top at 0 the outer point is refused and the box stays as it is.
  EXPECT_EQ(root.EnterPoint(&ifar, 0), -1);
  EXPECT_EQ(root.EnterPoint(&ifar, 1), 0);
  // The width starts at 1.2 with the lower bound at -0.1. Five doublings move the upper bound
  // through 2.3, 4.7, 9.5 and 19.1 to 38.3, the first value beyond 25.
  EXPECT_GE(root.Box()[1], 25);
  EXPECT_EQ(root.Box()[0], -0.1);
  EXPECT_EQ(root.GiveNearestPoint(ReaVec3(0.4, 0.5, 0.5), d, 0), &ia);
  EXPECT_EQ(root.GiveNearestPoint(ReaVec3(20, 0.5, 0.5), d, 0), &ifar);
  // The distance is squared: 25 - 20 = 5 gives 25.
  EXPECT_EQ(d, 25.0);

  // A child refuses an outer point at the top level.
  EXPECT_FATAL(root.Child(0)->EnterPoint(&ifar, 1), 2, FatalOutput("error in OctTree::EnterPoint. has father\n"));
}

TEST(OctTree, SplitsRemovalAndListConstruction)
{
  std::vector<ReaVec3> points;
  // The ninth point repeats x = 0.5, so the list has one item more than a leaf can hold.
  for (int i = 0; i < 9; i++)
    points.push_back(ReaVec3(i < 8 ? 0.1 * i : 0.5, 0.2, 0.3));
  VoidPlex list(4);
  std::vector<OctTreeItem> items(points.size());
  for (size_t i = 0; i < points.size(); i++) {
    items[i].point = &points[i];
    // Positions in the list are counted from 1, those in the vector from 0.
    list.Put(static_cast<int32_t>(i + 1), &items[i]);
  }
  OctTree tree(list);
  // -1 means that the root has been subdivided.
  EXPECT_EQ(tree.Count(), -1);

  double d;
  EXPECT_EQ(tree.GiveNearestPoint(ReaVec3(0.7, 0.2, 0.3), d, 0), &items[7]);
  EXPECT_EQ(tree.RemoveItem(&items[7]), 0);
  EXPECT_EQ(tree.RemoveItem(&items[7]), 1);
  EXPECT_EQ(tree.GiveNearestPoint(ReaVec3(0.7, 0.2, 0.3), d, 0), &items[6]);
  EXPECT_EQ(tree.RemovePoint(&points[6]), 0);
  EXPECT_EQ(tree.RemovePoint(&points[6]), 1);

  std::vector<void*> out(2);
  int count = 0;
  // Three points, at x = 0, 0.1 and 0.2, lie within 0.15, but the array has room for two. The call
  // reports -1 and keeps the two already stored.
  EXPECT_EQ(tree.GivePointsInSphere(ReaVec3(0.1, 0.2, 0.3), out.data(), count, 2, 0.15, nullptr, nullptr), -1);
  EXPECT_EQ(count, 2);
  // Only points ahead of the origin along the direction count.
  ReaVec3 origin(0.1, 0.2, 0.3), ahead(1, 0, 0);
  std::vector<void*> all(9);
  count = 0;
  tree.GivePointsInSphere(origin, all.data(), count, 9, 0.25, &origin, &ahead);
  // The point at 0 is behind the origin, the one at 0.1 is the origin itself, and 0.4 is farther
  // than 0.25, which leaves 0.2 and 0.3.
  EXPECT_EQ(Sorted(all.data(), count), (std::vector<const void*>{&items[2], &items[3]}));

  // Equal distances in one leaf: the later item wins.
  ReaVec3 left(0, 0, 0), right(2, 0, 0);
  OctTreeItem il{&left}, ir{&right};
  OctTree pair(-1, 3, -1, 1, -1, 1, nullptr);
  pair.EnterPoint(&il, 1);
  pair.EnterPoint(&ir, 1);
  EXPECT_EQ(pair.GiveNearestPoint(ReaVec3(1, 0, 0), d, 0), &ir);
  EXPECT_EQ(d, 1.0);
}

TEST(OctTree, GrowingSearchReachesTheMinimum)
{
  Cloud cloud(2000);
  OctTree root(0, 1, 0, 1, 0, 1, nullptr);
  for (OctTreeItem& item : cloud.items)
    root.EnterPoint(&item, 1);
  std::vector<void*> found(cloud.items.size());
  const ReaVec3 q(0.5, 0.5, 0.5);
  const int n = root.GivePointsAround(q, nullptr, found.data(), static_cast<int>(found.size()), 10, 0.5, 0, 0);
  EXPECT_GE(n, 10);
  // Every point within 0.1 of q is among those returned (the first passes
  // take whole leaves of the cube they reach).
  std::vector<const void*> got = Sorted(found.data(), n);
  for (const OctTreeItem& item : cloud.items)
    if (ReaVec3::SquaredDistance(q, *item.point) <= 0.01) {
      EXPECT_TRUE(std::binary_search(got.begin(), got.end(), &item));
    }
  // Three places cannot hold the required minimum of ten points.
  EXPECT_EQ(root.GivePointsAround(q, nullptr, found.data(), 3, 10, 0.5, 0, 0), -1);
  // A normal filter keeps only points above the plane z = 0.5.
  ReaVec3 up(0, 0, 1);
  // The product with up is z, and the offset of -0.5 moves the zero level to z = 0.5, which is
  // then compared with the threshold 0.
  const int above = root.GivePointsAround(q, &up, found.data(), static_cast<int>(found.size()), 5, 0.5, 0, -0.5);
  for (int i = 0; i < above; i++)
    EXPECT_GT((*static_cast<OctTreeItem*>(found[i])->point)[2], 0.5);
}

TEST(OctTree, PrintAndOwnedItems)
{
  ReaVec3 a(1, 2, 3), b(2, 2, 3), c(3, 2, 4);
  OctTree tree(0, 4, 0, 4, 0, 4, nullptr);
  for (ReaVec3* p : {&a, &b, &c})
    tree.EnterCoordinates(p, 1);
  std::ostringstream os;
  EXPECT_EQ(tree.Print(os, 1), 3);
  EXPECT_EQ(os.str(),
            " Octree level=1() size: Xmin=-0.4 Xmax=4.4 Ymin=-0.4 Ymax=4.4 Zmin=-0.4 Zmax=4.4 NumPoints=3 entities: \n"
            "Total number of entities: 3\n");
  // The destructor frees nodes only, so the records allocated by EnterCoordinates must be released
  // first. The points themselves are local variables and are not touched.
  tree.FreeItems();
}

}  // namespace
}  // namespace strakon
