/*
 * Tests the element's geometry, orientation, nodal means and text output on small meshes read from
 * strings. Most of them take their nodes from kNodes: 1 to 4 are skewed in space, 5 to 8 form the
 * unit square, and 9 to 13 are its side middles and centre. The helper First picks the element
 * under test, and the fatal cases use a tetrahedron, which has no face formulas.
 */
#include "fluvane/mesh/elem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "fluvane/mesh/mesh_testing.h"
#include "ground/base/error_testing.h"
#include "ground/linalg/matrix.h"

namespace fluvane {
namespace {

// Skewed nodes in space for the geometric checks.
const char kNodes[] =
    "1 0.1 0.2 0.3\n2 1.3 -0.4 0.9\n3 0.7 1.1 -0.2\n4 -0.3 0.8 0.6\n"
    "5 0 0 0\n6 1 0 0\n7 1 1 0\n8 0 1 0\n9 0.5 0 0\n10 1 0.5 0\n11 0.5 1 0\n12 0 0.5 0\n"
    "13 0.5 0.5 0\n14 0 0 1\n15 2 3 0\n";

Elem& First(Mesh& mesh)
{
  // The list is looked up by its own first index, since elements need not start at number 1; the
  // output test uses 3 and 12.
  return *mesh.GiveElements().Get(mesh.GiveElements().First());
}

ReaVec Column(const Matrix& m, int c)
{
  ReaVec v(3);
  for (int r = 1; r <= 3; ++r)
    v[static_cast<std::uint32_t>(r)] = m(r, c);
  return v;
}

TEST(Elem, LocalAxesAreOrthonormalAndRightHanded)
{
  test::Geometry geometry(kNodes);
  // Skewed elements come first, then directions along coordinate axes, where two components of the
  // given vector are 0.
  const char* sets[] = {
      "ElmType Linear NNode 2 Elements 1 1 2 End Elements",
      "ElmType Triangle NNode 3 Elements 1 1 2 3 End Elements",
      "ElmType Quadrilateral NNode 4 Elements 1 1 2 3 4 End Elements",
      "ElmType Triangle NNode 3 Elements 1 5 6 14 End Elements",  // normal along -y
      "ElmType Triangle NNode 3 Elements 1 5 6 7 End Elements",   // normal along z
      "ElmType Linear NNode 2 Elements 1 14 5 End Elements",      // direction along -z
  };
  for (const char* set : sets) {
    SCOPED_TRACE(set);
    Elem& element = First(geometry.AddMesh(set));
    // Left empty on purpose: RotationVector has to give it its size.
    Matrix axes;
    ASSERT_EQ(element.RotationVector(axes), 1);
    ASSERT_EQ(axes.Rows(), 3);
    Matrix gram(3, 3);
    // Transposed axes times axes is the identity when the columns are orthonormal. That alone
    // would also allow a mirrored set, so the determinant must be +1.
    gram.SetTransProduct(axes, axes, 1.0);
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c)
        EXPECT_NEAR(gram(r, c), r == c ? 1.0 : 0.0, 1e-14);
    EXPECT_NEAR(axes.Determinant(), 1.0, 1e-14);

    // The line's direction is the first axis, a face's unit normal the third.
    const Node& a = *element.GiveNode(1);
    const Node& b = *element.GiveNode(2);
    ReaVec expected(3);
    int column = 1;
    if (element.GiveElemType() == 1) {
      expected.SetDifference(b, a);
    } else {
      // This reaches the quadrilateral's normal another way, from two triangles instead of the
      // diagonals. Both agree even for the skewed nodes, because s2 x s3 + s3 x s4 = s3 x (s4 -
      // s2), with s measured from node 1.
      element.ProjectedArea(expected);
      column = 3;
    }
    expected.normalise();
    const ReaVec axis = Column(axes, column);
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR(axis[i], expected[i], 1e-14);
  }
}

TEST(Elem, ProjectedAreas)
{
  test::Geometry geometry(kNodes);
  ReaVec area(3);
  First(geometry.AddMesh("ElmType Quadrilateral NNode 4 Elements 1 5 6 7 8 End Elements")).ProjectedArea(area);
  EXPECT_EQ(area[1], 0.0);
  EXPECT_EQ(area[2], 0.0);
  EXPECT_EQ(area[3], 1.0);
  First(geometry.AddMesh("ElmType Linear NNode 2 Elements 1 5 6 End Elements")).ProjectedArea(area);
  // The line runs along x, so its normal, a quarter turn to the left, points along +y with the
  // length 1 of the line.
  EXPECT_EQ(area[1], 0.0);
  EXPECT_EQ(area[2], 1.0);
  EXPECT_EQ(area[3], 0.0);
  // Triangle (0,0,0) (2,3,0) (0,0,1): half the cross product, area sqrt(13)/2.
  First(geometry.AddMesh("ElmType Triangle NNode 3 Elements 1 5 15 14 End Elements")).ProjectedArea(area);
  // The cross product (2, 3, 0) x (0, 0, 1) is (3, -2, 0), halved to (1.5, -1, 0).
  EXPECT_DOUBLE_EQ(area[1], 1.5);
  EXPECT_DOUBLE_EQ(area[2], -1.0);
  EXPECT_DOUBLE_EQ(area[3], 0.0);
  // The input keyword is Tetra, while the message carries the name that WriteElmType gives.
  EXPECT_FATAL(
      {
        test::Geometry g(kNodes);
        ReaVec a(3);
        First(g.AddMesh("ElmType Tetra NNode 4 Elements 1 5 6 7 14 End Elements")).ProjectedArea(a);
      },
      1, test::FatalReport("Error in Elem::ProjectedArea(). Element Tetrahedra not implemented.\n"));
}

TEST(Elem, Rotate2DTwiceRestoresTheOrderAndReversesTheNormal)
{
  test::Geometry geometry(kNodes);
  // The higher-order sets list their mid-side nodes in side order, for example 9 between 5 and 6,
  // so they must move along with the corners.
  const char* sets[] = {
      "ElmType Linear NNode 2 Elements 1 5 6 End Elements",
      "ElmType Linear NNode 3 Elements 1 5 6 9 End Elements",
      "ElmType Triangle NNode 3 Elements 1 5 6 7 End Elements",
      "ElmType Triangle NNode 6 Elements 1 5 6 7 9 10 13 End Elements",
      "ElmType Quadrilateral NNode 4 Elements 1 5 6 7 8 End Elements",
      "ElmType Quadrilateral NNode 8 Elements 1 5 6 7 8 9 10 11 12 End Elements",
      "ElmType Quadrilateral NNode 9 Elements 1 5 6 7 8 9 10 11 12 13 End Elements",
  };
  for (const char* set : sets) {
    SCOPED_TRACE(set);
    Elem& element = First(geometry.AddMesh(set));
    std::ostringstream before, turned, after;
    element.WriteNodeNumbers(before);
    ReaVec area(3), reversed(3);
    element.ProjectedArea(area);
    element.Rotate2D();
    element.WriteNodeNumbers(turned);
    element.ProjectedArea(reversed);
    element.Rotate2D();
    element.WriteNodeNumbers(after);
    // Without this check a Rotate2D that did nothing would still pass the comparison after two
    // turns.
    EXPECT_NE(turned.str(), before.str());
    EXPECT_EQ(after.str(), before.str());
    // Exact comparison works because the coordinates are 0, 0.5 and 1, which leave no rounding.
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_EQ(reversed[i], -area[i]);
  }
  EXPECT_FATAL(
      {
        test::Geometry g(kNodes);
        First(g.AddMesh("ElmType Tetra NNode 4 Elements 1 5 6 7 14 End Elements")).Rotate2D();
      },
      1, test::FatalReport("Elem::Rotate2D error. Element Order not implemented"));
}

TEST(Elem, NodalMeansAndSizes)
{
  test::Geometry geometry(kNodes);
  Elem& quad = First(geometry.AddMesh("ElmType Quadrilateral NNode 8 Elements 1 5 6 7 8 9 10 11 12 End Elements"));
  // The element points to this same node, so the change reaches it after the mesh was read.
  geometry.nodes.Get(8)->number[1] = 0;  // outside the domain
  ReaVec v(12, 0.0);
  v[5] = 1;
  v[6] = 2;
  v[7] = 3;
  v[8] = 100;
  v[9] = 1000;  // a mid-side node, not a vertex
  // Nodes 5, 6 and 7 give 1 + 2 + 3. Node 8 adds nothing but is counted, so the divisor stays 4
  // and its 100 must not show.
  EXPECT_DOUBLE_EQ(quad.MeanNodalValue(v, 1), 6.0 / 4);
  EXPECT_DOUBLE_EQ(quad.MeanSideLength(), 1.0);
  ReaVec extent;
  quad.CalcExtent(extent, 0);
  EXPECT_EQ(extent.Length(), 3u);
  EXPECT_DOUBLE_EQ(extent[1], 1.0);
  EXPECT_DOUBLE_EQ(extent[2], 1.0);
  EXPECT_DOUBLE_EQ(extent[3], 0.0);
  // The flat element has extent 0 in z, so an accumulating call must keep the larger 5.
  extent[3] = 5.0;
  quad.CalcExtent(extent, 1);
  EXPECT_DOUBLE_EQ(extent[3], 5.0);
}

TEST(Elem, OutputLines)
{
  std::string nodes;
  for (int i = 1; i <= 20; ++i)
    nodes += std::to_string(i) + " 0 0 " + std::to_string(i) + "\n";
  test::Geometry geometry(nodes);
  Mesh& mesh = geometry.AddMesh(
      "ElmType Hexahedra NNode 20 Elements 3 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "
      "End Elements");
  // Has to come before WriteNeutral, which prints the type set here.
  mesh.SetFemviewType();
  std::ostringstream neutral, print;
  First(mesh).WriteNeutral(neutral);
  std::string expected = " -1    3    4    1    1\n -2";
  for (int i = 1; i <= 15; ++i)
    expected += std::string(i < 10 ? 14 : 13, ' ') + std::to_string(i);
  expected += "\n   16   17   18   19   20\n";
  EXPECT_EQ(neutral.str(), expected);

  test::Geometry small("1 0 0 0\n2 1 0 0\n");
  // The nodes are given as 2 1 to show that output keeps the local order and does not sort.
  First(small.AddMesh("ElmType Linear NNode 2 Elements 12 2 1 End Elements")).Print(print);
  EXPECT_EQ(print.str(), "Element    12 of Mesh Mesh\nElement nodes are:\n              2              1\n");
}

}  // namespace
}  // namespace fluvane
