#include "panel/solver/doblemodelo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panel/matrix/utilidades.h"
#include "panel/solver/model_testing.h"
#include "panel/solver/mojados.h"
#include "panel/solver/velocidades.h"

namespace panel {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kTheta = 15;  // odd, so that one ring of panels is centred on the equator
constexpr int kPhi = 6;

// A sphere of radius 1 in the four hull blocks: the quarter y <= 0, z <= 0,
// its mirror in the centre plane, and the mirrors of both in the waterplane,
// each mirror with its corners in the order (1, 4, 3, 2).
struct Esfera {
  std::vector<Punto> nodos;
  std::vector<Esquinas> paneles;

  Esfera()
  {
    for (const Punto& s : {Punto{1, 1, 1}, Punto{1, -1, 1}, Punto{1, 1, -1}, Punto{1, -1, -1}}) {
      for (int i = 0; i <= kTheta; ++i) {
        const double t = kPi * i / kTheta;
        const double st = (i == 0 || i == kTheta) ? 0.0 : std::sin(t);
        for (int j = 0; j <= kPhi; ++j) {
          const double f = 0.5 * kPi * j / kPhi;
          nodos.push_back({std::cos(t), -st * std::cos(f) * s[1], -st * std::sin(f) * s[2]});
        }
      }
    }
    const auto nodo = [](int b, int i, int j) { return b * (kTheta + 1) * (kPhi + 1) + i * (kPhi + 1) + j + 1; };
    for (int b = 0; b < 4; ++b) {
      const bool espejo = b == 1 || b == 2;  // one reflection reverses the corner order
      for (int i = 0; i < kTheta; ++i) {
        for (int j = 0; j < kPhi; ++j) {
          // Outward normal (P4 - P2) x (P3 - P1) for the first block.
          Esquinas e = {nodo(b, i, j), nodo(b, i, j + 1), nodo(b, i + 1, j + 1), nodo(b, i + 1, j)};
          if (espejo)
            e = {e[0], e[3], e[2], e[1]};
          paneles.push_back(e);
        }
      }
    }
  }
};

TEST(DobleModelo, SphereInUniformFlow)
{
  Esfera esfera;
  ModeloPrueba m(esfera.nodos, esfera.paneles, static_cast<int>(esfera.paneles.size()));
  m.flotacion(-2.0, 2.0, 0.0);
  PANELES_MOJADOS(m.pr, m.campo.data());
  const int Nw = m.pr.wetted_unknowns / 2;
  ASSERT_EQ(Nw, kTheta * kPhi);

  SISTEMA s;
  s.symmetry_case = 1;
  s.unknowns = Nw;
  s.v_inf = MCREA(3, 1);
  s.v_inf.m[1][1] = -1.0;
  s.velocity_table = MCREA(3, m.pr.panels);
  s.A = MCREA(Nw, Nw);
  s.b = MCREA(Nw, 1);
  const std::string log = ::testing::TempDir() + "esfera.out";
  DOBLE_MODELO(m.pr, m.campo.data(), m.fuentes.data(), s, log);
  CAMPO_VELOCIDADES(m.pr, m.campo.data(), m.fuentes.data(), s, 0, log);

  // Exact surface velocity 1.5 U sin(angle from the flow axis).
  for (int p = 1; p <= m.pr.panels; ++p) {
    const MATRIZ c = m.campo[p].centroid;
    const double r2 = c.m[1][1] * c.m[1][1] + c.m[2][1] * c.m[2][1] + c.m[3][1] * c.m[3][1];
    const double exacto = 1.0 - 2.25 * (1.0 - c.m[1][1] * c.m[1][1] / r2);
    const double q2 = NORMA2(m.campo[p].velocity);
    const double cp = 1.0 - q2;
    EXPECT_NEAR(cp, exacto, 0.05) << "panel " << p;
    const int i = (p - 1) % (kTheta * kPhi) / kPhi;
    if (i == kTheta / 2) {
      EXPECT_NEAR(cp, -1.25, 0.03 * 1.25) << "equator panel " << p;
    }
    if (i == 0 || i == kTheta - 1) {
      EXPECT_GT(cp, 0.9) << "stagnation panel " << p;
    }
  }
  // The copies carry the velocity mirrored: (u, -v, w), (u, v, -w), (u, -v, -w).
  const int Q = kTheta * kPhi;
  for (int k = 1; k <= Q; ++k) {
    const MATRIZ v = m.campo[k].velocity;
    const double signo[4][3] = {{1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {1, -1, -1}};
    for (int b = 0; b < 4; ++b) {
      for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(m.campo[k + b * Q].velocity.m[c][1], signo[b][c - 1] * v.m[c][1]);
        EXPECT_EQ(s.velocity_table.m[c][k + b * Q], signo[b][c - 1] * v.m[c][1]);
      }
    }
  }
  MLIBERA(s.A);
  LIBERA_SISTEMA(s);
}

}  // namespace
}  // namespace panel
