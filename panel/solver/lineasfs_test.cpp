/*
 * Checks the panel classes, the line geometry and the spline routines against values that can be
 * worked out by hand. The grid tests build a flat rectangular surface without hull panels, so
 * panel numbers start at 1 and the second half follows directly. The spline tests sample a
 * function at parameters 1..n and pass the resulting columns straight to the routines.
 */
#include "panel/solver/lineasfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "panel/solver/model_testing.h"
#include "testing/fatal.h"

namespace panel {
namespace {

struct Superficie {
  Superficie(int L, int franjas, double dx = 2.0, double dy = 1.5)
      : rejilla(L, franjas, dx, dy), m(rejilla.nodos, rejilla.paneles, 0)
  {
    // The model constructor leaves the grid counts to the caller; these are the inverse of L =
    // fs_grid[0] - 1 and franjas = fs_grid[4] + 1 in the solver.
    m.pr.fs_grid[0] = L + 1;
    m.pr.fs_grid[4] = franjas - 1;
  }
  // Declared before m, whose constructor reads its lists.
  RejillaPrueba rejilla;
  ModeloPrueba m;
};

TEST(ClasesFs, ClassesBySixStripsOfSevenPanels)
{
  Superficie s(7, 6);
  CLASES_FS(s.m.pr, s.m.campo.data());
  const int along[7] = {-1, 0, 0, 0, 1, 1, 2};
  // Six strips leave no middle band, so -3 is followed directly by 3.
  const int across[6] = {-1, -2, -3, 3, 2, 1};
  for (int k = 1; k <= 42; ++k) {
    for (int p : {k, k + 42}) {
      EXPECT_EQ(s.m.campo[p].along_class, along[(k - 1) % 7]) << p;
      EXPECT_EQ(s.m.campo[p].across_class, across[(k - 1) / 7]) << p;
    }
  }
}

TEST(ClasesFsFatal, GridSmallerThanTheStencilsStops)
{
  struct Caso {
    int L, franjas, d10;
  };
  // Five strips; strips of three panels; a half that is not whole strips.
  for (const Caso& c : {Caso{7, 5, 4}, Caso{3, 6, 5}, Caso{5, 6, 6}}) {
    Superficie s(c.L, c.franjas);
    // In the last case this asks for 7 strips of 5 panels, 35 in all, while the half has 30.
    s.m.pr.fs_grid[4] = c.d10;
    EXPECT_FATAL(CLASES_FS(s.m.pr, s.m.campo.data()), 1, "AL MENOS 6 FRANJAS DE 4 PANELES");
  }
}

TEST(LineasFs, StraightGridLinesGiveArcLengthsAndUnitCoefficients)
{
  Superficie s(6, 6, 2.0, 1.5);
  LINEAS_FS(s.m.pr, s.m.campo.data());
  for (int p = 1; p <= 72; ++p) {
    const int k = (p - 1) % 36;
    const PANEL& f = s.m.campo[p];
    // For p = 8, k = 7: second panel of the second strip, hence 2.0 along and 1.5 across.
    EXPECT_NEAR(f.s_along, 2.0 * (k % 6), 1e-9) << p;
    EXPECT_NEAR(f.s_across, 1.5 * (k / 6), 1e-9) << p;
    // Along the strip is +x; across is -y on the first half, +y on the second.
    const double sy = p <= 36 ? -1.0 : 1.0;
    EXPECT_NEAR(f.kx_along, 1.0, 1e-12);
    EXPECT_NEAR(f.kx_across, 0.0, 1e-12);
    EXPECT_NEAR(f.ky_along, 0.0, 1e-12);
    EXPECT_NEAR(f.ky_across, sy, 1e-12);
  }
}

// A spline column of the parameters 1..n and of f(t).
template <class F>
struct Spline {
  Spline(int n, F f) : T(MCREA(n, 1)), Y(MCREA(n, 1)), Y2(MCREA(n, 1))
  {
    for (int k = 1; k <= n; ++k) {
      T.m[k][1] = k;
      Y.m[k][1] = f(k);
    }
    // Chord slopes at the ends, the same choice that Linea::ajusta makes.
    SPLI_Y2(T, Y, n, (Y.m[2][1] - Y.m[1][1]), (Y.m[n][1] - Y.m[n - 1][1]), Y2);
  }
  ~Spline()
  {
    MLIBERA(T);
    MLIBERA(Y);
    MLIBERA(Y2);
  }
  MATRIZ T, Y, Y2;
};

TEST(Splines, ClampedSplineOfAStraightLineAndItsEnds)
{
  Spline s(5, [](double t) { return 3.0 * t - 1.0; });
  // A straight line has zero second derivatives, so the slope is 3 everywhere. The last point
  // exceeds the end by less than the 1e-6 tolerance and is moved back to 5.
  for (double x : {1.0, 2.5, 5.0, 5.0 + 5e-7})
    EXPECT_NEAR(SPLI_YP1(s.T, s.Y, s.Y2, x), 3.0, 1e-12) << x;
  EXPECT_FATAL(SPLI_YP1(s.T, s.Y, s.Y2, 5.0 + 2e-6), 1, "ERROR EN SPLI_YP2: X>XMAX DEL SPLINE");
}

TEST(Splines, ArcLengthOfASegmentAndOfACurve)
{
  Spline x(5, [](double t) { return 3.0 * t; });
  Spline y(5, [](double t) { return 4.0 * t; });
  Spline z(5, [](double) { return 0.0; });
  // The speed is sqrt(9 + 16) = 5 over three parameter units, hence 15.
  EXPECT_NEAR(SPL_LO3D(x.T, x.Y, x.Y2, y.Y, y.Y2, z.Y, z.Y2, 1.0, 4.0), 15.0, 1e-12);
  EXPECT_EQ(SPL_LO3D(x.T, x.Y, x.Y2, y.Y, y.Y2, z.Y, z.Y2, 2.0, 2.0), 0.0);
  // A quarter circle of radius 10 sampled at 11 points; the chord end slopes
  // and the 1e-4 stop leave a relative error below 1e-3.
  const double kPi = 3.14159265358979323846;
  Spline cx(11, [&](double t) { return 10.0 * std::cos(0.5 * kPi * (t - 1) / 10); });
  Spline cy(11, [&](double t) { return 10.0 * std::sin(0.5 * kPi * (t - 1) / 10); });
  Spline cz(11, [](double) { return 0.0; });
  // Parameters 1 to 5 cover 4 of the 10 intervals, 0.4 of the quarter length 5 * kPi.
  EXPECT_NEAR(SPL_LO3D(cx.T, cx.Y, cx.Y2, cy.Y, cy.Y2, cz.Y, cz.Y2, 1.0, 5.0), 0.4 * 5 * kPi, 6e-3);
}

TEST(SplinesFatal, NotANumberEndsInsteadOfLooping)
{
  Spline x(5, [](double t) { return t; });
  // The single NaN spreads through both sweeps of SPLI_Y2 into all the second derivatives, so the
  // first pass already gives a NaN length.
  Spline y(5, [](double t) { return t == 3 ? std::numeric_limits<double>::quiet_NaN() : t; });
  EXPECT_FATAL(SPL_LO3D(x.T, x.Y, x.Y2, y.Y, y.Y2, x.Y, x.Y2, 1.0, 4.0), 1,
               "ERROR EN SPL_LO3D: LA LONGITUD NO CONVERGE");
}

}  // namespace
}  // namespace panel
