/*
 * Checks Jacobians, strain-displacement blocks and matrix products against values known in closed
 * form. Nodes are placed by affine maps of the reference positions, so the Jacobian is constant
 * and its determinant is that of the map, whichever interior point is used. The blocks are then
 * tested by a linear displacement field, whose strain they must reproduce, and the products by
 * comparison with plain matrix arithmetic or explicit sums.
 */
#include "strakon/elements/jacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/elements/elem_testing.h"
#include "strakon/elements/shape.h"

namespace strakon {
namespace {

// Points of the layout's natural positions under an affine map
// x = origin + A xi (A given by rows).
std::vector<ReaVec3> Mapped(const double (*positions)[3], int n, const double (&A)[3][3], const ReaVec3& origin)
{
  // Smaller layouts take the leading n rows of the same position table, so one table serves 8, 20
  // and 27 nodes.
  std::vector<ReaVec3> points;
  for (int k = 0; k < n; ++k) {
    ReaVec3 p = origin;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        p[i] += A[i][j] * positions[k][j];
    }
    points.push_back(p);
  }
  return points;
}

// Scales by a and b, turns by the angle, then shifts. Rotation and shift leave the determinant at
// a b, so the expected value needs no angle.
std::vector<ReaVec3> FacePoints(const double (*positions)[2], int n, double a, double b, double angle)
{
  std::vector<ReaVec3> points;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int k = 0; k < n; ++k) {
    const double x = a * positions[k][0], y = b * positions[k][1];
    points.emplace_back(5.0 + c * x - s * y, -2.0 + s * x + c * y, 0.0);
  }
  return points;
}

// Corners first, then the midpoints of edges 1-2, 2-3, 3-1, 1-4, 2-4 and 3-4; this order must
// match the numbering of the shape functions.
const double Tetra10Positions[10][3] = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},   {0, 0, 1},     {0.5, 0, 0},
                                        {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};
const double Triangle6Positions[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};

TEST(FaceJacobians, RectanglesAndTrianglesOfKnownArea)
{
  // A 4 x 2 rectangle turned by 0.4 rad: det J = area / 4 everywhere.
  for (int n : {4, 8, 9}) {
    const std::vector<ReaVec3> p = FacePoints(QuadNodePositions, n, 2.0, 1.0, 0.4);
    EXPECT_NEAR(CalcJQuad(p.data(), n, 0.3, -0.6), 2.0, 1e-14) << n;
  }
  const std::vector<ReaVec3> straight = FacePoints(QuadNodePositions, 8, 2.0, 1.0, 0.0);
  Matriu J;
  CalcJMatrixQuad(straight.data(), 8, 0.1, 0.2, J);
  // Without rotation J is diagonal and holds the half side lengths.
  const double expected[2][2] = {{2.0, 0.0}, {0.0, 1.0}};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j)
      EXPECT_NEAR(J(i + 1, j + 1), expected[i][j], 1e-14);
  }
  // Six nodes is no quadrilateral layout: the matrix form clears J, which still held the previous
  // result, while the determinant form is fatal.
  CalcJMatrixQuad(straight.data(), 6, 0.1, 0.2, J);
  EXPECT_TRUE(J.IsZero());
  EXPECT_FATAL(CalcJQuad(straight.data(), 6, 0.0, 0.0), 2, FatalOutput("error in CalcJQuad\n"));

  // A straight-sided 6-noded triangle: det J = twice its area (here 3).
  const std::vector<ReaVec3> t = FacePoints(Triangle6Positions, 6, 3.0, 1.0, 1.1);
  EXPECT_NEAR(CalcJTriangle6(t.data(), 0.2, 0.3), 3.0, 1e-14);
  CalcJMatrixTriangle6(t.data(), 0.2, 0.3, J);
  EXPECT_NEAR(J(1, 1) * J(2, 2) - J(2, 1) * J(1, 2), 3.0, 1e-14);
}

TEST(SolidJacobians, AffineBricksAndTetrahedra)
{
  const double A[3][3] = {{2.0, 0.3, 0.0}, {0.1, 1.5, 0.2}, {0.0, -0.4, 0.5}};
  // Expansion along the first row: 2.0 x 0.83 - 0.3 x 0.05 = 1.645. The Jacobian is the transpose
  // of A, which has the same determinant.
  const double det = 2.0 * (1.5 * 0.5 + 0.2 * 0.4) - 0.3 * (0.1 * 0.5) + 0.0;
  for (int n : {8, 20, 27}) {
    LoneElement brick(Hexahedra, Mapped(HexaNodePositions, n, A, ReaVec3(1.0, 2.0, 3.0)));
    EXPECT_NEAR(CalcJHexa(brick.elem(), n, 0.2, -0.7, 0.5), det, 1e-14) << n;
  }
  LoneElement tetra(Tetrahedra, Mapped(Tetra10Positions, 10, A, ReaVec3(-1.0, 0.0, 4.0)));
  EXPECT_NEAR(CalcJTetra10(tetra.elem(), 0.1, 0.2, 0.3), det, 1e-14);
  // Ten nodes is not a hexahedron layout, so the result is an exact zero with no fatal message.
  EXPECT_EQ(CalcJHexa(tetra.elem(), 10, 0.1, 0.2, 0.3), 0.0);
}

// Under a linear displacement field u = G x every strain-displacement block
// reproduces the constant strain of G.
TEST(SolidBlocks, LinearFieldGivesItsConstantStrain)
{
  const double A[3][3] = {{1.0, 0.2, 0.0}, {0.0, 0.8, 0.1}, {0.3, 0.0, 1.2}};
  const double G[3][3] = {{0.01, 0.02, -0.03}, {0.04, -0.05, 0.06}, {0.07, 0.08, 0.09}};
  // Shear entries are sums of both cross derivatives, for instance xy = 0.02 + 0.04 = 0.06,
  // matching the rows of the block.
  const double strain[6] = {G[0][0], G[1][1], G[2][2], G[0][1] + G[1][0], G[0][2] + G[2][0], G[1][2] + G[2][1]};
  std::unique_ptr<LoneElement> elements[] = {
      std::make_unique<LoneElement>(Hexahedra, Mapped(HexaNodePositions, 8, A, ReaVec3(0.0, 0.0, 0.0))),
      std::make_unique<LoneElement>(Hexahedra, Mapped(HexaNodePositions, 20, A, ReaVec3(1.0, 0.0, 0.0))),
      std::make_unique<LoneElement>(Hexahedra, Mapped(HexaNodePositions, 27, A, ReaVec3(0.0, 1.0, 0.0))),
      std::make_unique<LoneElement>(Tetrahedra, Mapped(Tetra10Positions, 10, A, ReaVec3(0.0, 0.0, 1.0)))};
  for (auto& e : elements) {
    const Elem& elem = e->elem();
    double sum[6] = {};
    for (int a = 1; a <= elem.GiveNnode(); ++a) {
      Matriu B(6, 3);
      // Required before the call, since CalcBSolid writes only the nonzero positions.
      B = 0.0;
      double detJ = 0.0;
      CalcBSolid(a, elem, 0.2, 0.1, 0.3, B, detJ);
      // The field is evaluated at the mapped node, not at its natural position, because the block
      // holds global derivatives.
      const ReaVec3& x = e->node(a);
      for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 3; ++j)
          sum[i - 1] += B(i, j) * (G[j - 1][0] * x[0] + G[j - 1][1] * x[1] + G[j - 1][2] * x[2]);
      }
    }
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(sum[i], strain[i], 1e-14) << elem.GiveNnode() << " nodes, strain " << i + 1;
  }
}

TEST(SolidBlocks, AMirroredBrickEndsTheRun)
{
  // Flipping z reverses the orientation and makes the determinant -1, which shows that the check
  // rejects negative values and not just zero.
  const double A[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  LoneElement brick(Hexahedra, Mapped(HexaNodePositions, 8, A, ReaVec3(0.0, 0.0, 0.0)));
  Matriu B(6, 3);
  double detJ;
  EXPECT_FATAL(CalcBSolid(1, brick.elem(), 0.0, 0.0, 0.0, B, detJ), 2,
               FatalOutput("error: element 1 has jacobian 0 (-1)\n"));
}

TEST(SolidBlocks, ConstantStrainTetrahedron)
{
  // Unit right tetrahedron, 6V = 1: the linear functions have the gradients
  // (-1, -1, -1), (1, 0, 0), (0, 1, 0), (0, 0, 1).
  const double b[4] = {-1, 1, 0, 0}, c[4] = {-1, 0, 1, 0}, d[4] = {-1, 0, 0, 1};
  // Left unsized on purpose of the call below: CalcBTetra4Node gives it its 6x3 shape.
  Matriu B;
  CalcBTetra4Node(2, b, c, d, 1.0, B);
  // Node 2 has the gradient (1, 0, 0), so only the xx, xy and xz rows are nonzero, one entry in
  // each.
  const double expected[6][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(B(i + 1, j + 1), expected[i][j]);
  }
  // Reusing B shows that old entries are replaced. Entry (6, 3) is c[0] / sixV = -1 / 2.
  CalcBTetra4Node(1, b, c, d, 2.0, B);
  EXPECT_EQ(B(6, 3), -0.5);
}

// Gives repeatable entries without symmetry, so a transposed or swapped index in the products
// would change the result.
Matriu Filled(int rows, int cols, double seed)
{
  Matriu m(rows, cols);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j)
      m(i, j) = std::sin(seed * i + 0.7 * j);
  }
  return m;
}

TEST(Products, BtDBIntoALargerBlockAndDBu)
{
  const Matriu Ba = Filled(6, 3, 1.3), Bb = Filled(6, 3, 0.4), D = Filled(6, 6, 2.1);
  // One row and column larger than the product, to see that AddBtDB leaves the fourth row and
  // column alone.
  Matriu R = Filled(4, 4, 0.9);
  const Matriu before = R;
  Matriu W(6, 3);
  AddBtDB(R, Ba, D, Bb, W);
  const Matriu product = Ba.TransposeCopy() * (D * Bb);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 4; ++j)
      EXPECT_NEAR(R(i, j), before(i, j) + (i <= 3 && j <= 3 ? product(i, j) : 0.0), 1e-14) << i << "," << j;
  }

  // u is longer than B's three columns and s longer than the target range, so that reads and
  // writes by leading entries and offset are exercised.
  ReaVec u(5), w(6), s(10);
  for (int k = 0; k < 5; ++k)
    u[k] = 0.5 * k - 1.0;
  // A nonzero start tells adding to s apart from overwriting it.
  s = 1.0;
  AddDBu(s, 2, D, Bb, u, w);
  for (int i = 1; i <= 6; ++i) {
    double expected = 0.0;
    for (int j = 1; j <= 6; ++j) {
      for (int k = 1; k <= 3; ++k)
        expected += D(i, j) * Bb(j, k) * u[k - 1];
    }
    EXPECT_NEAR(s[2 + i - 1], 1.0 + expected, 1e-14) << i;
  }
  // The range written is s[2] to s[7]; the entries just before and after it must keep their 1.0.
  EXPECT_EQ(s[0], 1.0);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_EQ(s[8], 1.0);
}

}  // namespace
}  // namespace strakon
