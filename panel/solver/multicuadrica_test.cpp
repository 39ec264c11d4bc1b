#include "panel/solver/multicuadrica.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "panel/matrix/utilidades.h"
#include "panel/solver/model_testing.h"
#include "testing/fatal.h"
#include "testing/textfile.h"

namespace panel {
namespace {

std::string log_prueba()
{
  return ::testing::TempDir() + "mq.out";
}

TEST(Multicuadrica, ReproducesItsDataAtTheCentres)
{
  // z = sin(x) cos(y) on a 7 x 5 grid with spacing 0.8; type 3.
  MATRIZ P = MCREA(3, 35), coef = MCREA(35, 1);
  for (int k = 1; k <= 35; ++k) {
    P.m[1][k] = 0.8 * ((k - 1) % 7);
    P.m[2][k] = 0.8 * ((k - 1) / 7);
    P.m[3][k] = std::sin(P.m[1][k]) * std::cos(P.m[2][k]);
  }
  MQ_COEFS(3, P, coef, 1.0, log_prueba());
  for (int k = 1; k <= 35; ++k) {
    EXPECT_NEAR(mq_inter(P.m[1][k], P.m[2][k], 3, P, coef, 1.0), P.m[3][k], 1e-6) << k;
  }
  MLIBERA(P);
  MLIBERA(coef);
}

TEST(Multicuadrica, TypesChooseTheRows)
{
  // One point: coefficient w / sqrt(c), value w sqrt(d^2 + c) / sqrt(c).
  MATRIZ P = MCREA(3, 1), coef = MCREA(1, 1);
  P.m[1][1] = 1.0;
  P.m[2][1] = 2.0;
  P.m[3][1] = 3.0;
  struct Caso {
    int tipo;
    double w, x, y;  // value and the point's own coordinates
  };
  for (const Caso& c : {Caso{1, 1.0, 2.0, 3.0}, Caso{2, 2.0, 1.0, 3.0}, Caso{3, 3.0, 1.0, 2.0}}) {
    MQ_COEFS(c.tipo, P, coef, 4.0, log_prueba());
    EXPECT_NEAR(coef.m[1][1], c.w / 2.0, 1e-12) << c.tipo;
    EXPECT_NEAR(mq_inter(c.x + 3.0, c.y + 4.0, c.tipo, P, coef, 4.0), c.w * std::sqrt(29.0) / 2.0, 1e-12);
  }
  EXPECT_FATAL(MQ_COEFS(4, P, coef, 1.0, log_prueba()), 1, "ERROR DE TIPO EN MQ_COEFS");
  EXPECT_FATAL(mq_inter(0, 0, 0, P, coef, 1.0), 1, "ERROR DE TIPO EN mq_inter");
  MLIBERA(P);
  MLIBERA(coef);
}

// A flat free surface of two halves of 6 x 6 panels of side 1 (no hull).
// With the free stream at 5 m/s and every panel at 4 m/s each centroid rises
// to 9 x 0.0509858 = 0.4588722.
TEST(PatronOla, BernoulliHeightsAndTheSurfaceThroughThem)
{
  std::vector<Punto> nodos;
  std::vector<Esquinas> paneles;
  for (double s : {1.0, -1.0}) {
    const int base = static_cast<int>(nodos.size());
    for (int q = 0; q <= 6; ++q) {
      for (int r = 0; r <= 6; ++r)
        nodos.push_back({1.0 * r, -s * q, 0.0});
    }
    for (int q = 0; q < 6; ++q) {
      for (int r = 0; r < 6; ++r) {
        const int a = base + q * 7 + r + 1;
        paneles.push_back({a + 7, a, a + 1, a + 8});
      }
    }
  }
  ModeloPrueba m(nodos, paneles, 0);
  m.flotacion(0.0, 6.0, 0.0);
  m.pr.fs_nodes = m.pr.nodes;
  SISTEMA s;
  s.v_inf = MCREA(3, 1);
  s.v_inf.m[1][1] = -5.0;
  for (int p = 1; p <= 72; ++p)
    m.campo[p].velocity.m[1][1] = -4.0;
  const std::string prefijo = ::testing::TempDir();
  PATRON_OLA(m.pr, m.campo.data(), s, prefijo);
  for (int p = 1; p <= 72; ++p) {
    EXPECT_NEAR(m.campo[p].centroid.m[3][1], 0.4588722, 1e-12) << p;
    if (p <= 36) {
      EXPECT_NEAR(m.campo[p].wave_change, 0.4588722, 1e-12);
    }
  }
  // The surface through constant heights stays close to them at the nodes;
  // the second half copies the first.
  for (int j = 1; j <= 49; ++j) {
    EXPECT_NEAR(m.pr.X.m[3][j], 0.4588722, 0.05) << j;
    EXPECT_EQ(m.pr.X.m[3][j + 49], m.pr.X.m[3][j]);
  }
  EXPECT_EQ(m.pr.Xflot.m[3][2], m.pr.Xflot.m[3][1]);
  const std::string texto = testsupport::ReadText(prefijo + "mq_a.dat");
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 2 + 36);
  MLIBERA(s.v_inf);
}

}  // namespace
}  // namespace panel
