#include "fluvane/assembly/elementalmatrices.h"

#include <gtest/gtest.h>

namespace fluvane {
namespace {

// Nodes (0, 0), (1, 0), (0, 1) with the convective velocity (1, 0) at all
// three: the hand-worked triangle.
SimplexMatrices<2> WorkedTriangle()
{
  SimplexMatrices<2> t;
  const double x[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (int a = 0; a < 3; ++a) {
    for (int c = 0; c < 2; ++c)
      t.SetCoordinate(a, c, x[a][c]);
    t.SetVelocity(a, 0, 1.0);
  }
  EXPECT_TRUE(t.Evaluate(true));
  return t;
}

TEST(ElementalMatrices, WorkedTriangle)
{
  const SimplexMatrices<2> t = WorkedTriangle();
  EXPECT_DOUBLE_EQ(t.Volume(), 0.5);
  const double k[3][3] = {{1, -0.5, -0.5}, {-0.5, 0.5, 0}, {-0.5, 0, 0.5}};
  const double s[3][3] = {{0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0, 0, 0}};
  const double c[3] = {-1.0 / 6.0, 1.0 / 6.0, 0.0};
  const double gy[3] = {-1.0 / 6.0, 0.0, 1.0 / 6.0};
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      EXPECT_NEAR(t.M(a, b), a == b ? 1.0 / 12.0 : 1.0 / 24.0, 1e-14);
      EXPECT_NEAR(t.K(a, b), k[a][b], 1e-14);
      EXPECT_NEAR(t.C(a, b), c[b], 1e-14);
      EXPECT_NEAR(t.S(a, b), s[a][b], 1e-14);
      EXPECT_NEAR(t.G(0, a, b), c[b], 1e-14);  // integral of N_a dN_b/dx
      EXPECT_NEAR(t.G(1, a, b), gy[b], 1e-14);
    }
  double extent[3];
  ElementExtent(t.Coordinates(), 3, 2, extent);
  EXPECT_EQ(extent[0], 1.0);
  EXPECT_EQ(extent[1], 1.0);
  EXPECT_EQ(extent[2], 0.0);
  double peak[2] = {1e-14, 1e-14};
  for (int a = 0; a < 3; ++a)
    TrackPeak(peak[0], 1.0), TrackPeak(peak[1], 0.0);
  EXPECT_EQ(peak[0], 1.0);
  EXPECT_EQ(peak[1], 1e-14);
  EXPECT_NEAR(StabilisationParameter(peak, extent, 2, StabilisationThreshold(1.0), 0.2, false), 0.5, 1e-14);
  // q = 1 below the threshold of a reference velocity 2000: 0.5 dtTheta.
  EXPECT_EQ(StabilisationParameter(peak, extent, 2, StabilisationThreshold(2000.0), 0.2, false), 0.1);
  // A reference velocity below 1e-6: always the fallback.
  EXPECT_EQ(StabilisationThreshold(1e-7), 1e100);
  EXPECT_EQ(StabilisationParameter(peak, extent, 2, StabilisationThreshold(1e-7), 0.2, true), 0.1);
  EXPECT_NEAR(StabilisationParameter(peak, extent, 2, StabilisationThreshold(1.0), 0.2, true), 0.25, 1e-14);
}

TEST(ElementalMatrices, SingularAndClockwise)
{
  SimplexMatrices<2> line, clockwise;
  const double collinear[3][2] = {{0, 0}, {1, 0}, {2, 0}}, reversed[3][2] = {{0, 0}, {0, 1}, {1, 0}};
  for (int a = 0; a < 3; ++a)
    for (int c = 0; c < 2; ++c) {
      line.SetCoordinate(a, c, collinear[a][c]);
      clockwise.SetCoordinate(a, c, reversed[a][c]);
    }
  EXPECT_FALSE(line.Evaluate(true));
  EXPECT_TRUE(clockwise.Evaluate(false));
  EXPECT_DOUBLE_EQ(clockwise.Volume(), -0.5);
}

// The closed forms equal the Gauss sums on the same linear element, with a
// velocity that varies from node to node.
template <int D>
void CompareWithGauss(int kind, const double (&x)[D + 1][D], const double (&u)[D + 1][D])
{
  SimplexMatrices<D> simplex;
  GaussMatrices gauss(kind);
  for (int a = 0; a <= D; ++a)
    for (int c = 0; c < D; ++c) {
      simplex.SetCoordinate(a, c, x[a][c]);
      gauss.SetCoordinate(a, c, x[a][c]);
      simplex.SetVelocity(a, c, u[a][c]);
      gauss.SetVelocity(a, c, u[a][c]);
    }
  ASSERT_TRUE(simplex.Evaluate(true));
  ASSERT_TRUE(gauss.Evaluate(true));
  EXPECT_NEAR(simplex.Volume(), gauss.Volume(), 1e-14);
  for (int a = 0; a <= D; ++a)
    for (int b = 0; b <= D; ++b) {
      EXPECT_NEAR(simplex.M(a, b), gauss.M(a, b), 1e-14);
      EXPECT_NEAR(simplex.K(a, b), gauss.K(a, b), 1e-13);
      EXPECT_NEAR(simplex.C(a, b), gauss.C(a, b), 1e-13);
      EXPECT_NEAR(simplex.S(a, b), gauss.S(a, b), 1e-13);
      for (int k = 0; k < D; ++k)
        EXPECT_NEAR(simplex.G(k, a, b), gauss.G(k, a, b), 1e-14);
    }
}

TEST(ElementalMatrices, ClosedFormsMatchGaussSums)
{
  const double triangle[3][2] = {{0.1, 0.2}, {1.3, 0.1}, {0.4, 0.9}};
  const double uTriangle[3][2] = {{1.0, -0.5}, {0.2, 0.7}, {-0.3, 0.4}};
  CompareWithGauss<2>(3, triangle, uTriangle);
  const double tetrahedron[4][3] = {{0, 0, 0}, {1.2, 0.1, 0}, {0.2, 0.9, 0.1}, {0.3, 0.2, 1.1}};
  const double uTetrahedron[4][3] = {{1, 0, 0.5}, {0.2, -0.4, 0}, {0, 1, 0.3}, {-0.6, 0.1, 0.2}};
  CompareWithGauss<3>(8, tetrahedron, uTetrahedron);
}

// A unit square of bilinear quadrilaterals: the textbook mass and stiffness.
TEST(ElementalMatrices, UnitSquareQuadrilateral)
{
  GaussMatrices q(5);
  const double x[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 2; ++c)
      q.SetCoordinate(a, c, x[a][c]);
  ASSERT_TRUE(q.Evaluate(false));
  EXPECT_NEAR(q.Volume(), 1.0, 1e-14);
  // By the distance between the nodes around the square: same, adjacent,
  // opposite.
  const double mass[3] = {1.0 / 9.0, 1.0 / 18.0, 1.0 / 36.0};
  const double stiffness[3] = {2.0 / 3.0, -1.0 / 6.0, -1.0 / 3.0};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      const int gap = (b - a + 4) % 4, kind = gap == 3 ? 1 : gap;
      EXPECT_NEAR(q.M(a, b), mass[kind], 1e-14);
      EXPECT_NEAR(q.K(a, b), stiffness[kind], 1e-14);
    }
  // Rows of G sum to 0; the whole of G_x is the integral of dN/dx, the
  // boundary term of x: -1/2 on x = 0, 1/2 on x = 1 per node.
  for (int a = 0; a < 4; ++a) {
    double row = 0.0;
    for (int b = 0; b < 4; ++b)
      row += q.G(0, a, b);
    EXPECT_NEAR(row, 0.0, 1e-15);
  }
  const double column[4] = {-0.5, 0.5, 0.5, -0.5};
  for (int b = 0; b < 4; ++b) {
    double sum = 0.0;
    for (int a = 0; a < 4; ++a)
      sum += q.G(0, a, b);
    EXPECT_NEAR(sum, column[b], 1e-14);
  }
  double extent[3];
  ElementExtent(q.Coordinates(), 4, 2, extent);
  EXPECT_EQ(extent[0], 1.0);
  EXPECT_EQ(extent[1], 1.0);
}

}  // namespace
}  // namespace fluvane
