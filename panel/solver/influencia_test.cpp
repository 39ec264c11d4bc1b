/*
 * Checks the velocity kernels against solid angles, a point source and direct numerical
 * integration. The HessSmith tests call the exact formula in local axes on a fixed square. The
 * PanelUnidad tests go through VEL_PANEL on a panel held by ModeloPrueba, so the choice by
 * distance and the rotations are covered too.
 */
#include "panel/solver/influencia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/solver/model_testing.h"
#include "testing/fatal.h"

namespace panel {
namespace {

constexpr double kPi = 3.14159265358979323846;

MPROPIA vector3(const Punto& v)
{
  MPROPIA a(3, 1);
  for (int i = 0; i < 3; ++i)
    a.m[i + 1][1] = v[i];
  return a;
}

// The square of side 1 about the origin in the local xy plane, clockwise
// seen from +z.
MPROPIA cuadrado_local()
{
  MPROPIA X(3, 4);
  // This order makes vz positive above the square; the reverse order would flip the sign of the
  // whole velocity.
  const double xy[4][2] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}};
  for (int k = 0; k < 4; ++k) {
    X.m[1][k + 1] = xy[k][0];
    X.m[2][k + 1] = xy[k][1];
  }
  return X;
}

Punto hess_smith(const Punto& p)
{
  const MPROPIA X = cuadrado_local(), PL = vector3(p);
  MPROPIA VL(3, 1);
  VEL_HESS_SMITH(PL, X, VL);
  return {VL.m[1][1], VL.m[2][1], VL.m[3][1]};
}

// Midpoint-rule integral of (P - Q) / |P - Q|^3 over [x0, x0 + 1] x [y0, y0 + 1]
// in the plane z = 0.
Punto cuadratura(const Punto& P, double x0, double y0)
{
  // Cells have side 0.0025. The integrand peaks where P comes close to the square, so P must stay
  // many cells away for the sum to be accurate.
  const int N = 400;
  const double h = 1.0 / N;
  Punto V = {0, 0, 0};
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const double r[3] = {P[0] - (x0 + (i + 0.5) * h), P[1] - (y0 + (j + 0.5) * h), P[2]};
      const double d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
      for (int c = 0; c < 3; ++c)
        V[c] += r[c] / (d * d * d) * h * h;
    }
  }
  return V;
}

TEST(HessSmith, UnitSquareNearItsCentreOnBothSides)
{
  const Punto arriba = hess_smith({0, 0, 0.01});
  const Punto abajo = hess_smith({0, 0, -0.01});
  EXPECT_NEAR(arriba[0], 0.0, 1e-12);
  EXPECT_NEAR(arriba[1], 0.0, 1e-12);
  // The solid angle of the square, 4 atan(0.25 / (0.01 sqrt(0.5001))) = 6.170, which tends to 2 pi
  // as z goes to 0.
  EXPECT_NEAR(arriba[2], 6.170, 5e-4);
  EXPECT_NEAR(abajo[2], -6.170, 5e-4);
  EXPECT_NEAR(hess_smith({0, 0, 1e-7})[2], 2 * kPi, 1e-5);
}

TEST(HessSmith, PointInThePlaneOutsideThePanel)
{
  const Punto v = hess_smith({2, 0.3, 0});
  EXPECT_NEAR(v[0], 0.2491, 1e-4);
  EXPECT_NEAR(v[1], 0.0371, 1e-4);
  // Exactly zero: with z = 0 the edges along x give two equal arctangents of infinite argument,
  // and those along y are skipped.
  EXPECT_EQ(v[2], 0.0);
}

TEST(HessSmith, MatchesNumericalQuadrature)
{
  for (const Punto& p : {Punto{0.3, -0.2, 0.4}, Punto{-0.7, 0.1, -0.25}, Punto{1.1, 0.9, 0.6}}) {
    const Punto v = hess_smith(p);
    const Punto q = cuadratura(p, -0.5, -0.5);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v[c], q[c], 2e-4) << "component " << c;
  }
}

// A point on any edge has no finite velocity: the run stops.
TEST(HessSmithFatal, PointOnEveryEdgeStops)
{
  // One point per edge, in corner order. For the first, the distances 0.6 and 0.4 to the corners
  // add up to the edge length 1.
  const Punto en_arista[4] = {{-0.5, 0.1, 0}, {0.2, 0.5, 0}, {0.5, -0.3, 0}, {0.1, -0.5, 0}};
  for (const Punto& p : en_arista)
    EXPECT_FATAL(hess_smith(p), 1, "estoy aqui") << p[0] << " " << p[1];
}

// The unit square (0,0,0)-(1,1,0) as a real panel of stage 1.
class PanelUnidad : public ::testing::Test {
 protected:
  PanelUnidad() : m_({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}, 1) {}

  Punto vel(const Punto& p)
  {
    const MPROPIA P = vector3(p);
    MPROPIA V(3, 1);
    VEL_PANEL(m_.fuentes[1], P, V);
    return {V.m[1][1], V.m[2][1], V.m[3][1]};
  }

  ModeloPrueba m_;
};

TEST_F(PanelUnidad, CentroidGivesTwoPiTimesTheNormal)
{
  // The normal of this panel is (0, 0, -1).
  for (const Punto& p : {Punto{0.5, 0.5, 0}, Punto{0.5, 0.5, 0.0009}, Punto{0.5, 0.5, -0.001}}) {
    // The points at z = 0.0009 and -0.001 lie on opposite sides yet give the same value, and the
    // latter sits on the inclusive limit.
    const Punto v = vel(p);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], -6.283184);
  }
  // Beyond 0.001 the exact formula takes over; negative z is the normal's side.
  EXPECT_NEAR(vel({0.5, 0.5, -0.01})[2], -6.170, 5e-4);
}

TEST_F(PanelUnidad, FarFieldIsThePointSource)
{
  const Punto p = {0.5 + 3.0, 0.5 + 4.0, 2.0};  // d = sqrt(29) > 3.5 sqrt(2)
  const double d = std::sqrt(29.0);
  const Punto v = vel(p);
  const double r[3] = {3.0, 4.0, 2.0};
  for (int c = 0; c < 3; ++c)
    EXPECT_DOUBLE_EQ(v[c], r[c] / (d * d * d));
}

TEST_F(PanelUnidad, MiddleAndNearFieldsMatchQuadrature)
{
  // Within 2.45 and between 2.45 and 3.5 characteristic lengths.
  for (const Punto& p : {Punto{1.3, 0.2, -0.5}, Punto{0.5, 0.5, 4.0}, Punto{3.5, 1.5, 1.0}}) {
    // The distances from the centroid are 0.99, 4.0 and 3.32 against limits of 3.46 and 4.95, so
    // the second point uses the expansion and the others the exact formula.
    const Punto v = vel(p);
    const Punto q = cuadratura(p, 0.0, 0.0);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v[c], q[c], 2e-3 * std::fabs(q[2]) + 1e-4) << c;
  }
}

TEST_F(PanelUnidad, CopySumsAddTheCopies)
{
  const MPROPIA P = vector3({2.0, -1.0, 0.7});
  MPROPIA V2(3, 1), V4(3, 1);
  const PANEL& f = m_.fuentes[1];
  // One panel serves as every source and also lends its work matrix, so a term overwritten too
  // early would show in the sums.
  VEL_2PANELES(f, f, P, V2);
  VEL_4PANELES(f, f, f, f, P, V4);
  const Punto v = vel({2.0, -1.0, 0.7});
  for (int c = 0; c < 3; ++c) {
    EXPECT_DOUBLE_EQ(V2.m[c + 1][1], 2 * v[c]);
    EXPECT_DOUBLE_EQ(V4.m[c + 1][1], 4 * v[c]);
  }
}

}  // namespace
}  // namespace panel
