/*
 * Checks the Euler angle functions by round trips, known axes and hand-worked means. Col and
 * ExpectRightHandedOrthonormal are shared helpers: the first takes a column out of a matrix, the
 * second verifies that the columns form a right-handed orthonormal system. Comparisons are mostly
 * within small tolerances, and exact where the arithmetic gives exact values.
 */
#include "strakon/model/eulerangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

constexpr double Pi = std::numbers::pi;

// Matrix indices start at 1, those of ReaVec3 at 0.
ReaVec3 Col(const Matriu& m, int j)
{
  return ReaVec3(m(1, j), m(2, j), m(3, j));
}

// Columns of unit length, mutually orthogonal, and x cross y = z.
void ExpectRightHandedOrthonormal(const Matriu& m)
{
  // The size is asserted first, since the element reads below rely on a 3 x 3 matrix.
  ASSERT_EQ(m.Rows(), 3);
  ASSERT_EQ(m.Cols(), 3);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(ReaVec3::Dot(Col(m, i), Col(m, j)), i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
  }
  // Orthonormal columns could still form a mirrored system; the cross product rules that out.
  const ReaVec3 z = VectorProd(Col(m, 1), Col(m, 2));
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(z[k], m(k + 1, 3), 1e-12);
}

// The triples lie inside the ranges that MatrixToEulerAngles returns, and theta stays away from 0
// and pi, so the same three angles must come back. Values of phi and psi above pi exercise the
// sine sign test.
TEST(EulerAngles, MatrixRoundTripsWithinTheirRanges)
{
  const double triples[][3] = {{0.3, 1.2, 5.0},           {6.0, 0.01, 0.7}, {1.0, 3.1, 4.0},
                               {Pi, 0.5 * Pi, 0.25 * Pi}, {0.0, 2.0, 0.0},  {5.5, 1.0, 6.2}};
  for (const auto& t : triples) {
    Matriu m;
    EulerAnglesToMatrix(t, m);
    ExpectRightHandedOrthonormal(m);
    double back[3];
    MatrixToEulerAngles(m, back);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(back[k], t[k], 1e-9) << t[0] << " " << t[1] << " " << t[2];
  }
}

// Covers the branch for z' along global z, where the split between phi and psi is not unique and
// phi is returned as 0.
TEST(EulerAngles, AxisAlongGlobalZPutsTheWholeTurnIntoPsi)
{
  double angles[3];
  Matriu identity = Matriu::Identity(3);
  MatrixToEulerAngles(identity, angles);
  EXPECT_DOUBLE_EQ(angles[0], 0.0);
  EXPECT_DOUBLE_EQ(angles[1], 0.0);
  EXPECT_DOUBLE_EQ(angles[2], 0.0);

  // z' = -z: theta = pi, phi = 0, and psi reproduces the matrix.
  const double flipped[3] = {0.0, Pi, 0.8};
  Matriu m;
  EulerAnglesToMatrix(flipped, m);
  MatrixToEulerAngles(m, angles);
  EXPECT_DOUBLE_EQ(angles[0], 0.0);
  EXPECT_NEAR(angles[1], Pi, 1e-12);
  // Rebuilding the matrix shows that the returned psi alone carries the turn of 0.8.
  Matriu again;
  EulerAnglesToMatrix(angles, again);
  EXPECT_TRUE(Matriu::IsEqual(m, again, 1e-12));
}

// Passing the columns of a known matrix must give back the angles it was built from.
TEST(EulerAngles, VectorsAreTheMatrixColumns)
{
  const double t[3] = {0.3, 1.2, 5.0};
  Matriu m;
  EulerAnglesToMatrix(t, m);
  double angles[3];
  VectorsToEulerAngles(Col(m, 1), Col(m, 2), Col(m, 3), angles);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(angles[k], t[k], 1e-9);
}

TEST(EulerAngles, ComparisonWrapsPhiAndPsiButNotTheta)
{
  struct Case {
    double a[3], b[3];
    int equal;
  };
  // The first two rows cross 2pi in phi and in psi and count as equal, while the same step in
  // theta does not. The last two lie on either side of the tolerance 1e-5: 2e-5 fails, 5e-6
  // passes.
  const Case cases[] = {
      {{6.2831853, 1.0, 2.0}, {0.0000001, 1.0, 2.0}, 1},   {{1.0, 1.0, 6.2831853}, {1.0, 1.0, 0.0000001}, 1},
      {{1.0, 6.2831853, 2.0}, {1.0, 0.0000001, 2.0}, 0},   {{1.0, 1.0, 2.0}, {1.0 + 2e-5, 1.0, 2.0}, 0},
      {{1.0, 1.0, 2.0}, {1.0 + 5e-6, 1.0 - 5e-6, 2.0}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareEulerAngles(c.a, c.b, 1e-5), c.equal) << c.a[0] << " " << c.b[0];
}

TEST(EulerAngles, MeansTakeTheShorterWayAroundTheCircle)
{
  const double a[3] = {6.2, 1.0, 0.1};
  const double b[3] = {0.1, 2.0, 6.2};
  double mean[3];
  MeanOfTwoEulerAngles(a, b, mean);
  // The plain mean 3.15 lies on the far side of the circle; half a turn less gives 0.0084.
  EXPECT_NEAR(mean[0], 0.5 * (6.2 + 0.1) - Pi, 1e-12);
  EXPECT_NEAR(mean[0], 0.00840734641, 1e-9);
  EXPECT_DOUBLE_EQ(mean[1], 1.5);
  EXPECT_NEAR(mean[2], mean[0], 1e-12);

  // These angles are less than half a turn apart, so the plain means 1.5 and 2.5 stand.
  const double c[3] = {1.0, 0.5, 2.0};
  const double d[3] = {2.0, 0.7, 3.0};
  MeanOfTwoEulerAngles(c, d, mean);
  EXPECT_DOUBLE_EQ(mean[0], 1.5);
  EXPECT_DOUBLE_EQ(mean[2], 2.5);
}

TEST(EulerAngles, MeanOfManyPairsInPasses)
{
  const double t[3][3] = {{1.0, 0.2, 1.0}, {2.0, 0.4, 2.0}, {3.0, 0.6, 3.0}};
  double mean[3];
  MeanEulerAngles(3, t, mean);
  // (1 + 2) / 2 = 1.5 first, then with 3: 2.25; the last triple weighs more.
  EXPECT_DOUBLE_EQ(mean[0], 2.25);
  // Theta follows the same passes: (0.2 + 0.4) / 2 = 0.3, then with 0.6 it becomes 0.45.
  EXPECT_DOUBLE_EQ(mean[1], 0.45);
  // A single triple needs no pass and is returned as it is.
  MeanEulerAngles(1, t, mean);
  EXPECT_DOUBLE_EQ(mean[0], 1.0);

  // An even count weighs the triples equally: 1.5 and 3.5 in the first pass, then 2.5.
  const double four[4][3] = {{1.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {3.0, 0.0, 0.0}, {4.0, 0.0, 0.0}};
  MeanEulerAngles(4, four, mean);
  EXPECT_DOUBLE_EQ(mean[0], 2.5);

  // One triple more than the limit of ten must end the run.
  const double many[11][3] = {};
  EXPECT_FATAL(MeanEulerAngles(11, many, mean), 2, FatalOutput("error in MeanEulerAngles. Increase value\n"));
}

TEST(EulerAngles, DefaultAxesOfANormal)
{
  Matriu m;
  // For the normal z the auxiliary axis is y: t1 = y x z = x and t2 = z x x = y, which is the
  // identity without rounding, hence the zero tolerance.
  CalcNormalAxes(ReaVec3(0.0, 0.0, 1.0), m);
  EXPECT_TRUE(Matriu::IsEqual(m, Matriu::Identity(3), 0.0));

  // Along y the auxiliary axis is z: t1 = z x y = -x, t2 = y x t1 = z.
  CalcNormalAxes(ReaVec3(0.0, 1.0, 0.0), m);
  ExpectRightHandedOrthonormal(m);
  EXPECT_DOUBLE_EQ(m(1, 1), -1.0);
  EXPECT_DOUBLE_EQ(m(3, 2), 1.0);

  // These normals are not along y, so they take the ordinary auxiliary axis y; one of them points
  // down z.
  const ReaVec3 normals[] = {ReaVec3(1.0, 0.0, 0.0), ReaVec3(0.6, 0.0, -0.8), ReaVec3(1.0, 2.0, 2.0) / 3.0,
                             ReaVec3(0.0, 0.0, -1.0)};
  for (const ReaVec3& n : normals) {
    CalcNormalAxes(n, m);
    ExpectRightHandedOrthonormal(m);
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(m(k + 1, 3), n[k]);
  }
}

TEST(EulerAngles, ArbitraryAxesPutTheDirectionFirst)
{
  Matriu m;
  CalcArbitraryAxes(ReaVec3(0.0, 0.0, 1.0), m);
  // The columns are n = z, t1 = y x z = x and t2 = z x x = y.
  const double expected[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      EXPECT_DOUBLE_EQ(m(i + 1, j + 1), expected[i][j]);
  }
  // Off the z axis the auxiliary axis is z: t1 = z x n stays horizontal.
  const ReaVec3 n = ReaVec3(1.0, 2.0, 2.0) / 3.0;
  CalcArbitraryAxes(n, m);
  EXPECT_NEAR(m(3, 2), 0.0, 1e-15);
  // Moving the normal from first to last is a cyclic change of the columns, which keeps the system
  // right-handed.
  const ReaVec3 cyclic[3] = {Col(m, 2), Col(m, 3), Col(m, 1)};
  Matriu reordered(3, 3);
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k)
      reordered(k + 1, j + 1) = cyclic[j][k];
  }
  ExpectRightHandedOrthonormal(reordered);
}

TEST(EulerAngles, RotationAboutAnAxis)
{
  Matriu m;
  // A positive quarter turn about z must take x to y, which fixes the sense of rotation.
  CalcRotationAboutAxis(m, ReaVec3(0.0, 0.0, 1.0), 0.5 * Pi);
  const ReaVec3 y = m * ReaVec3(1.0, 0.0, 0.0);
  EXPECT_NEAR(y[0], 0.0, 1e-15);
  EXPECT_NEAR(y[1], 1.0, 1e-15);

  const ReaVec3 u = ReaVec3(1.0, 2.0, 2.0) / 3.0;
  CalcRotationAboutAxis(m, u, 0.7);
  ExpectRightHandedOrthonormal(m);
  // The axis itself must not move under the rotation.
  const ReaVec3 fixed = m * u;
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(fixed[k], u[k], 1e-15);
  // The angle between a vector normal to u and its image is the rotation.
  const ReaVec3 v = ReaVec3(2.0, -1.0, 0.0) / std::sqrt(5.0);
  EXPECT_NEAR(ReaVec3::Dot(v, m * v), std::cos(0.7), 1e-15);
}

}  // namespace
}  // namespace strakon
