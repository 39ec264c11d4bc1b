// The nodal normals of a small boundary into containers of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "fluvane/domain/boundaries/normals.h"
#include "fluvane/domain/model/bodydomain_testing.h"

namespace fluvane {
namespace {

// A normals view on the domain's body sets into containers of the test's own.
struct OwnNormals {
  explicit OwnNormals(int n)
      : normals(n, "Normals"), lines(n, "Lines"), corners(n), fixed{BitVec(n), BitVec(n), BitVec(n)}, lineNodes(n)
  {}
  NormalsView Of(FluidDomain& d)
  {
    return {d.BodyMeshes,
            d.DomainNumber,
            d.Name,
            normals,
            corners,
            {&fixed[0], &fixed[1], &fixed[2]},
            {&u, &u, &u, &u, &u, &u},
            lineNodes,
            lines};
  }
  OwningPlex<ReaVec> normals, lines;
  BitVec corners, fixed[3], lineNodes;
  ReaVec u{0};
};

// Two edges of the unit square, 1 -> 2 along y = 0 and 2 -> 3 along x = 1,
// in this order; the edge normal (y_1 - y_2, x_2 - x_1) is (0, 1) on the
// first, (-1, 0) on the second. Node 2 sums both (the bend is no sharp
// corner, and no line-fix angle is given), so by hand n_1 = (0, 1),
// n_2 = (-1, 1), n_3 = (-1, 0), unnormalised; no corner, nothing
// prescribed. Clearing zeroes them.
TEST(NormalsView, TwoEdgesOfASquare)
{
  test::BodyDomain square("1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n",
                          test::FluidBlock(1, "Triangle", 3, "1 1 2 3\n2 1 3 4\n") +
                              test::BodyBlock(2, "Name Wall OutFBound", "Linear", 2, "3 1 2\n4 2 3\n"),
                          {1, 2}, 2);
  FluidDomain& d = *square;
  OwnNormals own(4);
  OwningPlex<ReaVec>& normals = own.normals;
  const NormalsView view = own.Of(d);
  CalcNormals2D(view);
  const std::array<std::array<double, 3>, 3> expected = {{{0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}}};
  for (int g = 1; g <= 3; ++g) {
    const ReaVec& n = *normals.Get(square.Local(g));
    for (std::uint32_t c = 1; c <= 3; ++c)
      EXPECT_NEAR(n[c], expected[std::size_t(g - 1)][c - 1], 1e-15) << "node " << g << " component " << c;
  }
  EXPECT_TRUE(normals.IsFree(square.Local(4)));
  EXPECT_TRUE(own.corners.IsEmpty());
  for (const BitVec& b : own.fixed)
    EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(d.NormalToSurface.IsFree(square.Local(2)));  // the domain's own stay untouched
  ClearBodyNormals(view);
  EXPECT_EQ(normals.Get(square.Local(2))->Norm(), 0.0);
}

// The lip of a backward-facing step: the floor 1 -> 2 along y = 1 (normal
// (0, 1)), then the step face 2 -> 3 down x = 0 (normal (1, 0)); node 2 is a
// convex corner whose normals are 90 degrees apart, far from the sharp
// fold. On a wall with a law, no penetration through both faces holds the
// lip at rest in 2D, so the flow leaves it along the floor (the mean normal
// (1, 1) would turn it 45 degrees down); a boundary without a law keeps the
// mean normal and holds nothing.
TEST(NormalsView, ConvexCornerOfAWallLawTakesNoPenetrationThroughBothFaces)
{
  const char* nodes = "1 -1 1 0\n2 0 1 0\n3 0 0 0\n4 1 0 0\n5 1 1 0\n6 1 2 0\n7 -1 2 0\n";
  const char* fluid = "1 1 2 7\n2 2 6 7\n3 2 5 6\n4 2 3 5\n5 3 4 5\n";
  for (const char* words : {"Name Wall YplusWall Yplus 50", "Name Wall OutFBound", "Name Wall InvisWall"}) {
    const bool law = words[10] == 'Y';
    test::BodyDomain step(
        nodes, test::FluidBlock(1, "Triangle", 3, fluid) + test::BodyBlock(2, words, "Linear", 2, "6 1 2\n7 2 3\n"),
        {1, 2}, 2);
    OwnNormals own(7);
    CalcNormals2D(own.Of(*step));
    const ReaVec& lip = *own.normals.Get(step.Local(2));
    EXPECT_DOUBLE_EQ(lip[1], 1.0) << words;
    EXPECT_DOUBLE_EQ(lip[2], 1.0) << words;
    EXPECT_TRUE(own.corners.IsEmpty()) << words;
    for (const BitVec& b : own.fixed) {
      EXPECT_EQ(b.Test(step.Local(2)), law) << words;
      EXPECT_FALSE(b.Test(step.Local(1)) || b.Test(step.Local(3))) << words;
    }
  }
}

// The same lip in 3D, a unit wide: the floor y = 1 (x <= 0) and the step
// face x = 0 (y <= 1) in two triangles each, turned into the fluid. On a
// wall with a law the lip's nodes 2 and 5 take the velocity along the edge,
// (0, 0, +-1); the nodes of one face only and a boundary without a law
// take no line.
TEST(NormalsView, ConvexEdgeOfAWallLawTakesTheVelocityAlongTheEdge)
{
  const char* nodes = "1 -1 1 0\n2 0 1 0\n3 0 0 0\n4 -1 1 1\n5 0 1 1\n6 0 0 1\n7 1 2 0.5\n";
  const char* fluid = "1 2 1 4 7\n2 5 2 4 7\n3 3 2 5 7\n4 6 3 5 7\n";
  const char* faces = "11 1 5 2\n12 1 4 5\n13 2 6 3\n14 2 5 6\n";
  for (const char* words : {"Name Wall YplusWall Yplus 50", "Name Wall OutFBound"}) {
    const bool law = words[10] == 'Y';
    test::BodyDomain step(
        nodes, test::FluidBlock(1, "Tetrahedra", 4, fluid) + test::BodyBlock(2, words, "Triangle", 3, faces), {1, 2});
    OwnNormals own(7);
    CalcNormals3D(own.Of(*step));
    for (int g : {1, 3, 4, 6})
      EXPECT_FALSE(own.lineNodes.Test(step.Local(g))) << words << " node " << g;
    for (int g : {2, 5}) {
      ASSERT_EQ(own.lineNodes.Test(step.Local(g)), law) << words << " node " << g;
      if (law) {
        const ReaVec& line = *own.lines.Get(step.Local(g));
        EXPECT_NEAR(std::abs(line[3]), 1.0, 1e-12) << "node " << g;
      }
    }
    EXPECT_TRUE(own.corners.IsEmpty()) << words;
  }
}

// The convex corner of the box [-1, 0]^3 at node 1 (the origin): the faces
// x = 0, y = 0 and z = 0 through it, each a unit square in two triangles
// split through node 1, turned into the fluid, in every order of the faces.
// On a wall with a law the corner, where three faces with normals spanning
// 3D meet, is held (all three components); each of nodes 2, 3 and 4 meets
// two faces and takes the velocity along their edge (the x, y and z axes).
// A boundary without a law holds nothing.
TEST(NormalsView, ThreeFacesOfAWallLawHoldTheirCorner)
{
  const char* nodes = "1 0 0 0\n2 -1 0 0\n3 0 -1 0\n4 0 0 -1\n5 0 -1 -1\n6 -1 0 -1\n7 -1 -1 0\n8 1 1 1\n";
  const char* fluid = "1 1 2 3 8\n2 1 3 4 8\n3 1 4 2 8\n4 5 6 7 8\n";
  const char* face[3] = {"1 5 4\n1 3 5", "1 6 2\n1 4 6", "1 7 3\n1 2 7"};  // x = 0, y = 0, z = 0
  const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}};
  for (const char* words : {"Name Wall YplusWall Yplus 50", "Name Wall OutFBound"}) {
    const bool law = words[10] == 'Y';
    for (const auto& order : orders) {
      std::string faces;
      for (int k = 0; k < 3; ++k) {
        const std::string pair = face[order[k]];
        const std::size_t cut = pair.find('\n');
        faces += std::to_string(11 + 2 * k) + " " + pair.substr(0, cut) + "\n" + std::to_string(12 + 2 * k) + " " +
                 pair.substr(cut + 1) + "\n";
      }
      test::BodyDomain box(
          nodes, test::FluidBlock(1, "Tetrahedra", 4, fluid) + test::BodyBlock(2, words, "Triangle", 3, faces), {1, 2});
      OwnNormals own(8);
      CalcNormals3D(own.Of(*box));
      for (const BitVec& b : own.fixed) {
        EXPECT_EQ(b.Test(box.Local(1)), law) << words << " order " << order[0] << order[1] << order[2];
        for (int g : {2, 3, 4})
          EXPECT_FALSE(b.Test(box.Local(g))) << words << " node " << g;
      }
      for (int g : {2, 3, 4}) {
        ASSERT_EQ(own.lineNodes.Test(box.Local(g)), law) << words << " node " << g;
        if (law) {
          EXPECT_NEAR(std::abs((*own.lines.Get(box.Local(g)))[static_cast<std::uint32_t>(g - 1)]), 1.0, 1e-12)
              << "node " << g;
        }
      }
    }
  }
}

}  // namespace
}  // namespace fluvane
