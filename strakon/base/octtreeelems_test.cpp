/*
 * Checks OctTreeElems from outside: records of node pointers go in through EnterElement or the
 * list constructor, and GiveElemsAt must then return, for a point, each element whose box contains
 * it. The tree stores the records' addresses, and the comparisons use those addresses as the
 * elements' identity, so nodes and records must stay in place as long as a tree refers to them.
 */
#include "strakon/base/octtreeelems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

using Record = std::array<ReaVec3*, 4>;

// Tests the element's bounding box, faces included, rather than its solid, because the tree files
// elements by box and a leaf must hold that wider set.
bool Contains(const Record& e, const ReaVec3& p)
{
  double box[6];
  OctTreeElems::ElemBox(e.data(), box);
  for (int a = 0; a < 3; a++)
    if (p[a] < box[2 * a] || p[a] > box[2 * a + 1])
      return false;
  return true;
}

// Small random tetrahedra, 25 elements around one common point, and a few
// elements outside the first root box.
struct Mesh {
  std::vector<ReaVec3> nodes;
  std::vector<Record> elements;

  Mesh()
  {
    fluvane::Random r(3);
    // The records point into this vector, so it must not reallocate while elements are added: 1000
    // * 4 + 25 * 3 + 3 + 2 = 4080 nodes fit in the 4400 reserved.
    nodes.reserve(4 * 1100);
    auto add = [this](std::vector<ReaVec3> corners) {
      // Zeroed first, so a record with fewer than four corners ends in a null pointer.
      Record e{};
      for (size_t n = 0; n < corners.size(); n++) {
        nodes.push_back(corners[n]);
        e[n] = &nodes.back();
      }
      elements.push_back(e);
    };
    for (int i = 0; i < 1000; i++) {
      ReaVec3 c(Uniform(r), Uniform(r), Uniform(r));
      const double h = 0.05 * Uniform(r);
      add({c, c + ReaVec3(h, 0, 0), c + ReaVec3(0, h, 0), c + ReaVec3(0, 0, h)});
    }
    // h runs from 0.01 to 0.25 and each of these boxes contains (0.5, 0.5, 0.5), so the leaf
    // holding that point must take more than Capacity elements.
    for (int i = 0; i < 25; i++) {
      const double h = 0.01 * (i + 1);
      add({ReaVec3(0.5 - h, 0.5 - h, 0.5), ReaVec3(0.5 + h, 0.5 + h, 0.5 + h), ReaVec3(0.5, 0.5, 0.5 - h)});
    }
    add({ReaVec3(3, 3, 3), ReaVec3(3.5, 3, 3), ReaVec3(3, 3.2, 3.1)});
    add({ReaVec3(-7, 0.2, 0.3), ReaVec3(-6.5, 0.4, 0.3)});
  }
};

TEST(OctTreeElems, LeafOfAPointHoldsEveryElementContainingIt)
{
  Mesh mesh;
  OctTreeElems root(0, 1, 0, 1, 0, 1, nullptr);
  for (const Record& e : mesh.elements)
    ASSERT_EQ(root.EnterElement(e.data(), 1), 0);
  // Has room for the whole mesh, so no answer is cut short.
  std::vector<TreeElement> found(mesh.elements.size());
  fluvane::Random r(17);
  for (int query = 0; query < 1000; query++) {
    ReaVec3 q(Uniform(r), Uniform(r), Uniform(r));
    if (query % 100 == 0)
      q = ReaVec3(0.5, 0.5, 0.5);
    if (query == 1)
      q = ReaVec3(3.2, 3.1, 3.05);
    const int n = root.GiveElemsAt(q, found.data(), static_cast<int>(found.size()));
    ASSERT_LE(n, static_cast<int>(found.size()));
    std::vector<TreeElement> got(found.begin(), found.begin() + n);
    std::sort(got.begin(), got.end());
    // Checks one direction only: a leaf also returns elements whose boxes reach it without
    // containing q, so extra elements are no failure.
    for (const Record& e : mesh.elements)
      if (Contains(e, q)) {
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), e.data())) << "query " << query;
      }
  }
  // 25 boxes around one point: the leaf at the depth limit holds them all.
  EXPECT_GE(root.GiveElemsAt(ReaVec3(0.5, 0.5, 0.5), found.data(), 0), 25);
}

TEST(OctTreeElems, ListRootsSplitsAndFatalChecks)
{
  Mesh mesh;
  std::vector<TreeElement> list;
  for (const Record& e : mesh.elements)
    list.push_back(e.data());
  OctTreeElems built(list.data(), static_cast<int>(list.size()));
  EXPECT_EQ(built.Count(), -1);
  // The x extent of the mesh is -7 to 3.5, so 10.5 wide, and the root adds a tenth of that on each
  // side: 1.05.
  EXPECT_EQ(built.Box()[0], -7 - 1.05);
  TreeElement out[30];
  EXPECT_GE(built.GiveElemsAt(ReaVec3(3.2, 3.1, 3.05), out, 30), 1);

  OctTreeElems empty(nullptr, 0);
  EXPECT_EQ(std::vector<double>(empty.Box(), empty.Box() + 6), (std::vector<double>{0, 1, 0, 1, 0, 1}));
  EXPECT_EQ(empty.GiveElemsAt(ReaVec3(0.5, 0.5, 0.5), out, 30), 0);

  OctTreeElems flat(0, 10, 0, 10, 2, 2, nullptr);
  EXPECT_EQ(flat.Box()[4], 1.0);
  EXPECT_EQ(flat.Box()[5], 3.0);
  EXPECT_FATAL(OctTreeElems(1, 1, 1, 1, 1, 1, nullptr), 2,
               FatalOutput("error in OctTreeElems::OctTreeElems. OctTree too small\n"));

  // An element straddling the centre of a full leaf lands in several children.
  std::vector<ReaVec3> corners;
  // Keeps the addresses held by the records valid: 25 corners are added in all.
  corners.reserve(64);
  std::vector<Record> small;
  OctTreeElems leaf(0, 10, 0, 10, 0, 10, nullptr);
  for (int i = 0; i < 20; i++) {
    corners.push_back(ReaVec3(0.1 * i, 0.1, 0.1));
    small.push_back(Record{&corners.back(), nullptr, nullptr, nullptr});
  }
  // The root box was widened to -1 to 11 with its centre at 5, so a box from 4 to 6 reaches all
  // eight octants.
  corners.push_back(ReaVec3(4, 4, 4));
  corners.push_back(ReaVec3(6, 6, 6));
  Record straddling{&corners[20], &corners[21], nullptr, nullptr};
  for (const Record& e : small)
    leaf.EnterElement(e.data(), 1);
  EXPECT_EQ(leaf.Count(), 20);
  leaf.EnterElement(straddling.data(), 1);
  EXPECT_EQ(leaf.Count(), -1);
  for (const ReaVec3& p : {ReaVec3(4.5, 4.5, 4.5), ReaVec3(5.5, 5.5, 5.5), ReaVec3(4.5, 5.5, 4.5)}) {
    const int n = leaf.GiveElemsAt(p, out, 30);
    EXPECT_NE(std::find(out, out + n, straddling.data()), out + n);
  }
  // With top 0 the root may not grow, but this box already fits, so the element is stored.
  EXPECT_EQ(leaf.EnterElement(straddling.data(), 0), 0);
  corners.push_back(ReaVec3(50, 50, 50));
  Record outside{&corners.back(), nullptr, nullptr, nullptr};
  EXPECT_EQ(leaf.EnterElement(outside.data(), 0), -1);
  // A box without finite bounds cannot be reached by growing the root.
  corners.push_back(ReaVec3(-HUGE_VAL, 0, 0));
  corners.push_back(ReaVec3(HUGE_VAL, 0, 0));
  Record unbounded{&corners[corners.size() - 2], &corners.back(), nullptr, nullptr};
  EXPECT_EQ(leaf.EnterElement(unbounded.data(), 1), -1);

  std::ostringstream os;
  OctTreeElems one(0, 4, 0, 4, 0, 4, nullptr);
  one.EnterElement(small[0].data(), 1);
  EXPECT_EQ(one.Print(os, 1), 1);
  EXPECT_EQ(os.str(), " Octree level=1 size: Xmin=-0.4 Xmax=4.4 Ymin=-0.4 Ymax=4.4 Zmin=-0.4 Zmax=4.4 NumElems=1\n");
}

}  // namespace
}  // namespace strakon
