#include "panel/solver/condicionesfs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "panel/solver/influencia.h"
#include "panel/solver/lineasfs.h"
#include "panel/solver/model_testing.h"
#include "panel/solver/mojados.h"
#include "panel/solver/sistema.h"
#include "testing/fatal.h"

namespace panel {
namespace {

struct Pesos {
  double c[3];
};

Pesos mk3(double x0, double x1, double x2)
{
  Pesos p{};
  MK_3POP(x0, x1, x2, &p.c[0], &p.c[1], &p.c[2]);
  return p;
}

// Equal steps h: the second-order upwind weights (-3/2, 2, -1/2) / h and the
// central ones (-1/2, 0, 1/2) / h.
TEST(Mk3pop, EquallySpacedWeights)
{
  for (double h : {1.0, 0.25, -2.0}) {
    const Pesos arriba = mk3(0.0, h, 2 * h), centro = mk3(0.0, -h, h);
    const double esperado_arriba[3] = {-1.5, 2.0, -0.5}, esperado_centro[3] = {0.0, -0.5, 0.5};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(arriba.c[k], esperado_arriba[k] / h, 1e-12) << h;
      EXPECT_NEAR(centro.c[k], esperado_centro[k] / h, 1e-12) << h;
    }
  }
}

TEST(Mk3pop, ExactForQuadraticsOnUnequalSpacing)
{
  const auto f = [](double x) { return 2.0 * x * x - 3.0 * x + 0.5; };
  for (const auto& x : {std::array<double, 3>{1.0, 1.7, 3.4}, std::array<double, 3>{1.0, 0.2, 1.3}}) {
    const Pesos p = mk3(x[0], x[1], x[2]);
    EXPECT_NEAR(p.c[0] * f(x[0]) + p.c[1] * f(x[1]) + p.c[2] * f(x[2]), 4.0 * x[0] - 3.0, 1e-10);
  }
}

TEST(Mk3popFatal, RepeatedAbscissaeStop)
{
  EXPECT_FATAL(mk3(0.0, 0.0, 1.0), 1, "Error en MK_3POP");
  EXPECT_FATAL(mk3(0.0, 1.0, 1.0), 1, "Error en MK_3POP");
  EXPECT_FATAL(mk3(0.0, 1.0, 0.0), 1, "Error en MK_3POP");
}

// A free-surface half of `franjas` strips of L panels and its mirror, node
// (q, r) of strip line q and cross line r at (x, y) = forma(q, r) in the first
// half and (x, -y) in the second; strips step away from the centre plane.
struct RejillaCurva {
  std::vector<Punto> nodos;
  std::vector<Esquinas> paneles;

  template <class Forma>
  RejillaCurva(int L, int franjas, Forma forma)
  {
    for (double s : {1.0, -1.0}) {
      const int base = static_cast<int>(nodos.size());
      for (int q = 0; q <= franjas; ++q) {
        for (int r = 0; r <= L; ++r) {
          const auto [x, y] = forma(q, r);
          nodos.push_back({x, s * y, 0.0});
        }
      }
      const auto n = [&](int q, int r) { return base + q * (L + 1) + r + 1; };
      for (int q = 0; q < franjas; ++q) {
        for (int r = 0; r < L; ++r)
          paneles.push_back({n(q + 1, r), n(q, r), n(q, r + 1), n(q + 1, r + 1)});
      }
    }
  }
};

// Weights of the derivative at x[0] from the values at x[0..n-1], from the
// moment conditions sum w_i (x_i - x_0)^p = (p == 1), p = 0..n-1.
std::vector<double> pesos_derivada(const std::vector<double>& x)
{
  const std::size_t n = x.size();
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t i = 0; i < n; ++i)
      a[p][i] = std::pow(x[i] - x[0], static_cast<double>(p));
    a[p][n] = p == 1 ? 1.0 : 0.0;
  }
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t piv = c;
    for (std::size_t f = c + 1; f < n; ++f)
      if (std::fabs(a[f][c]) > std::fabs(a[piv][c]))
        piv = f;
    std::swap(a[c], a[piv]);
    for (std::size_t f = 0; f < n; ++f) {
      if (f == c)
        continue;
      const double r = a[f][c] / a[c][c];
      for (std::size_t k = c; k <= n; ++k)
        a[f][k] -= r * a[c][k];
    }
  }
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i)
    w[i] = a[i][n] / a[i][i];
  return w;
}

// A derivative along one grid line as weights on panels.
struct Estrella {
  std::vector<int> paneles;
  std::vector<double> w;
};

// The free-surface rows rebuilt by hand on a grid and compared with
// CONDICIONES_FS row by row. Along a strip: the panel and the next two
// upstream (larger x), the next one alone in the two strips along the hull
// and for the two panels before the last, nothing for the last. Across: forward from the strip along the hull,
// backward from the outer strip, central elsewhere. Weights from the arc
// lengths of the panels, influences from VEL_2PANELES.
void compara_filas(int L, int franjas, const RejillaCurva& rejilla, double Vx, double Vy,
                   const std::function<std::array<double, 2>(double, double)>& flujo)
{
  const int H = L * franjas;
  constexpr double g = 9.80665;
  ModeloPrueba m(rejilla.nodos, rejilla.paneles, 0);
  m.pr.fs_grid[0] = L + 1;
  m.pr.fs_grid[4] = franjas - 1;
  m.flotacion(-100.0, 100.0, 0.0);
  CLASES_FS(m.pr, m.campo.data());
  LINEAS_FS(m.pr, m.campo.data());
  PANELES_MOJADOS(m.pr, m.campo.data());
  ASSERT_EQ(m.pr.wetted_unknowns, 0);
  for (int p = 1; p <= 2 * H; ++p) {
    const PANEL& F = m.campo[p];
    const auto [u, v] = flujo(F.centroid.m[1][1], F.centroid.m[2][1]);
    m.campo[p].velocity.m[1][1] = u;
    m.campo[p].velocity.m[2][1] = v;
  }
  SISTEMA s;
  s.unknowns = H;
  s.v_inf = MCREA(3, 1);
  s.v_inf.m[1][1] = Vx;
  s.v_inf.m[2][1] = Vy;
  s.A = MCREA(H, H);
  s.b = MCREA(H, 1);
  CONDICIONES_FS(m.pr, m.campo.data(), m.fuentes.data(), s, ::testing::TempDir() + "condicionesfs.out");

  const auto estrella = [&](std::vector<int> paneles, double PANEL::*abscisa) {
    std::vector<double> x;
    for (int p : paneles)
      x.push_back(m.campo[p].*abscisa);
    return Estrella{paneles, paneles.size() > 1 ? pesos_derivada(x) : std::vector<double>{0.0}};
  };
  const auto a_lo_largo = [&](int k, int r, int q) {
    if (r <= L - 4 && q >= 2)
      return estrella({k, k + 1, k + 2}, &PANEL::s_along);
    if (r < L - 1)
      return estrella({k, k + 1}, &PANEL::s_along);
    return estrella({k}, &PANEL::s_along);
  };
  const auto a_traves = [&](int k, int q) {
    if (q == 0)
      return estrella({k, k + L}, &PANEL::s_across);
    if (q < franjas - 1)
      return estrella({k, k - L, k + L}, &PANEL::s_across);
    return estrella({k, k - L}, &PANEL::s_across);
  };
  const auto aplica = [](const Estrella& e, const std::function<double(int)>& f) {
    double d = 0.0;
    for (std::size_t i = 0; i < e.paneles.size(); ++i)
      d += e.w[i] * f(e.paneles[i]);
    return d;
  };
  MATRIZ P = MCREA(3, 1), V = MCREA(3, 1);
  const auto S_en = [&](int punto, int j) {
    for (int c = 1; c <= 3; ++c)
      P.m[c][1] = m.campo[punto].centroid.m[c][1];
    VEL_2PANELES(m.fuentes[j], m.fuentes[j + H], P, V);
    return Punto{V.m[1][1], V.m[2][1], V.m[3][1]};
  };
  const auto vel = [&](int c) { return [&, c](int p) { return m.campo[p].velocity.m[c][1]; }; };
  for (int k = 1; k <= H; ++k) {
    const int r = (k - 1) % L, q = (k - 1) / L;  // position in the strip, strip
    const Estrella a = a_lo_largo(k, r, q), c = a_traves(k, q);
    const PANEL& F = m.campo[k];
    const double u = vel(1)(k), v = vel(2)(k);
    const double us = aplica(a, vel(1)), vs = aplica(a, vel(2)), ut = aplica(c, vel(1)), vt = aplica(c, vel(2));
    const double ux = F.kx_along * us + F.kx_across * ut, uy = F.ky_along * us + F.ky_across * ut;
    const double vy = F.ky_along * vs + F.ky_across * vt;
    const double ax = u * ux + v * uy, ay = u * uy + v * vy;
    const double b = 2.0 * (u - Vx) * ax + 2.0 * (v - Vy) * ay;
    EXPECT_NEAR(s.b.m[k][1], b, 1e-10 * (1.0 + std::fabs(b))) << k;
    for (int j = 1; j <= H; ++j) {
      const auto comp = [&](int i) { return [&, i](int p) { return S_en(p, j)[i]; }; };
      const double Us = aplica(a, comp(0)), Vs = aplica(a, comp(1));
      const double Ut = aplica(c, comp(0)), Vt = aplica(c, comp(1));
      const double Ux = F.kx_along * Us + F.kx_across * Ut;
      const double Uy = F.ky_along * Us + F.ky_across * Ut;
      const double Vy = F.ky_along * Vs + F.ky_across * Vt;
      const Punto W0 = S_en(k, j);
      const double esperado = u * u * Ux + 2.0 * u * v * Uy + v * v * Vy + 2.0 * (W0[0] * ax + W0[1] * ay) - g * W0[2];
      ASSERT_NEAR(s.A.m[k][j], esperado, 1e-9 * (1.0 + std::fabs(esperado))) << "row " << k << " column " << j;
    }
  }
  for (MATRIZ x : {P, V, s.A, s.v_inf, s.b})
    MLIBERA(x);
}

// A uniform double-body flow over a flat grid of equal steps: every velocity
// derivative vanishes, so b = 0 and each row reduces to
// u^2 phi_xx + 2 u v phi_xy + v^2 phi_yy - g phi_z.
TEST(CondicionesFs, UniformFlowOnAFlatGrid)
{
  constexpr int L = 7, franjas = 6;
  const RejillaCurva rejilla(L, franjas, [](int q, int r) { return std::array<double, 2>{2.0 * r, -1.5 * q}; });
  compara_filas(L, franjas, rejilla, -3.0, 0.0, [](double, double) { return std::array<double, 2>{-3.0, 0.7}; });
}

// Strips bent in y and cross lines bent in x, both with growing steps, and
// a double-body flow that varies in x and y.
TEST(CondicionesFs, VaryingFlowOnACurvedUnequalGrid)
{
  constexpr int L = 9, franjas = 7;
  const RejillaCurva rejilla(L, franjas, [](int q, int r) {
    const double x = 2.0 * r * (1.0 + 0.08 * r) + 0.3 * q * std::sin(0.5 * r);
    const double y = -(1.5 * q * (1.0 + 0.15 * q) + 0.6 * std::sin(0.35 * x));
    return std::array<double, 2>{x, y};
  });
  compara_filas(L, franjas, rejilla, -3.0, 0.0, [](double x, double y) {
    return std::array<double, 2>{-3.0 + 0.04 * x - 0.01 * y * y, 0.2 + 0.03 * x * y};
  });
}

}  // namespace
}  // namespace panel
