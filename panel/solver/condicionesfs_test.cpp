#include "panel/solver/condicionesfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/solver/influencia.h"
#include "panel/solver/lineasfs.h"
#include "panel/solver/model_testing.h"
#include "panel/solver/mojados.h"
#include "panel/solver/sistema.h"

namespace panel {
namespace {

struct Pesos {
  double df, c[4];
};

Pesos mk4(const double f[4], const double x[4])
{
  Pesos p{};
  MK_4POP(f[0], f[1], f[2], f[3], x[0], x[1], x[2], x[3], &p.df, &p.c[0], &p.c[1], &p.c[2], &p.c[3]);
  return p;
}

TEST(Mk4pop, EquallySpacedWeights)
{
  const double f[4] = {0, 1, 4, 9};
  for (double h : {1.0, 0.25, -2.0}) {
    const double x[4] = {0, h, 2 * h, 3 * h};
    const Pesos p = mk4(f, x);
    const double esperado[4] = {-5.0 / 3.0, 2.5, -1.0, 1.0 / 6.0};
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(p.c[k], esperado[k] / h, 1e-12) << h;
  }
  const double x[4] = {0, 1, 2, 3};
  EXPECT_NEAR(mk4(f, x).df, 0.0, 1e-12);  // d(s^2)/ds at 0
}

TEST(Mk4pop, ExactForQuadraticsOnUnequalSpacing)
{
  const double x[4] = {1.0, 1.7, 2.1, 3.4};
  double f[4];
  for (int k = 0; k < 4; ++k)
    f[k] = 2.0 * x[k] * x[k] - 3.0 * x[k] + 0.5;
  EXPECT_NEAR(mk4(f, x).df, 4.0 * 1.0 - 3.0, 1e-10);
}

TEST(Mk4popDeathTest, DegenerateAbscissaeStop)
{
  const double f[4] = {0, 0, 0, 0};
  const double suma_cero[4] = {0, -1, -2, 3};
  const double repetida[4] = {0, 1, 1, 2};
  EXPECT_EXIT(mk4(f, suma_cero), ::testing::ExitedWithCode(1), "Error en MK_4POP");
  EXPECT_EXIT(mk4(f, repetida), ::testing::ExitedWithCode(1), "Error en MK_4POP");
}

// A uniform double-body flow (u, v) over a flat grid of 6 strips of 7
// panels: every velocity derivative vanishes, so b = 0 and each row reduces
// to u^2 phi_xx + 2 u v phi_xy + v^2 phi_yy - g phi_z. The stencils are rebuilt here from the grid
// spacing (equal steps: weights (-5/3, 5/2, -1, 1/6) / h, two-point
// differences at the ends) and the copy sums taken with VEL_2PANELES.
TEST(CondicionesFs, UniformFlowRowsAreSecondDerivativesMinusGravity)
{
  constexpr int L = 7, franjas = 6, H = L * franjas;
  constexpr double dx = 2.0, dy = 1.5, u = -3.0, v = 0.7, g = 9.80665;
  RejillaPrueba rejilla(L, franjas, dx, dy);
  ModeloPrueba m(rejilla.nodos, rejilla.paneles, 0);
  m.pr.fs_grid[0] = L + 1;
  m.pr.fs_grid[4] = franjas - 1;
  m.flotacion(-1.0, 20.0, 0.0);
  CLASES_FS(m.pr, m.campo.data());
  LINEAS_FS(m.pr, m.campo.data());
  PANELES_MOJADOS(m.pr, m.campo.data());
  ASSERT_EQ(m.pr.wetted_unknowns, 0);
  for (int p = 1; p <= 2 * H; ++p) {
    m.campo[p].velocity.m[1][1] = u;
    m.campo[p].velocity.m[2][1] = v;
  }
  SISTEMA s;
  s.unknowns = H;
  s.v_inf = MCREA(3, 1);
  s.v_inf.m[1][1] = u;
  s.A = MCREA(H, H);
  s.b = MCREA(H, 1);
  CONDICIONES_FS(m.pr, m.campo.data(), m.fuentes.data(), s, ::testing::TempDir() + "condicionesfs.out");

  // Weights on the panels m, m + d, m + 2d, m + 3d (or m - d for a backward step).
  struct Paso {
    int d;
    double w[4];
  };
  const auto pasos = [](int clase4, bool atras, int d, double h, bool cero) {
    if (cero)
      return Paso{0, {0, 0, 0, 0}};
    if (clase4)
      return Paso{d, {-5.0 / 3.0 / h, 2.5 / h, -1.0 / h, 1.0 / 6.0 / h}};
    return atras ? Paso{-d, {1.0 / h, -1.0 / h, 0, 0}} : Paso{d, {-1.0 / h, 1.0 / h, 0, 0}};
  };
  MATRIZ P = MCREA(3, 1), V = MCREA(3, 1);
  const auto u_en = [&](int punto, int j) {
    for (int c = 1; c <= 3; ++c)
      P.m[c][1] = m.campo[punto].centroid.m[c][1];
    VEL_2PANELES(m.fuentes[j], m.fuentes[j + H], P, V);
    return Punto{V.m[1][1], V.m[2][1], V.m[3][1]};
  };
  for (int k = 1; k <= H; ++k) {
    const int r = (k - 1) % L, q = (k - 1) / L;  // position in the strip, strip
    const Paso a = pasos(r < L - 3, false, 1, dx, r == L - 1);
    const Paso c = pasos(q < 3, q == franjas - 1, L, dy, false);
    const PANEL& F = m.campo[k];
    EXPECT_NEAR(s.b.m[k][1], 0.0, 1e-12) << k;
    for (int j = 1; j <= H; ++j) {
      double Us = 0.0, Vs = 0.0, Ut = 0.0, Vt = 0.0;
      for (int i = 0; i < 4; ++i) {
        if (a.w[i] != 0.0) {
          const Punto w = u_en(k + i * a.d, j);
          Us += a.w[i] * w[0];
          Vs += a.w[i] * w[1];
        }
        if (c.w[i] != 0.0) {
          const Punto w = u_en(k + i * c.d, j);
          Ut += c.w[i] * w[0];
          Vt += c.w[i] * w[1];
        }
      }
      const double Ux = F.kx_along * Us + F.kx_across * Ut;
      const double Uy = F.ky_along * Us + F.ky_across * Ut;
      const double Vy = F.ky_along * Vs + F.ky_across * Vt;
      const double esperado = u * u * Ux + 2.0 * u * v * Uy + v * v * Vy - g * u_en(k, j)[2];
      ASSERT_NEAR(s.A.m[k][j], esperado, 1e-9 * (1.0 + std::fabs(esperado))) << "row " << k << " column " << j;
    }
  }
  for (MATRIZ x : {P, V, s.A})
    MLIBERA(x);
  MLIBERA(s.v_inf);
  MLIBERA(s.b);
}

}  // namespace
}  // namespace panel
