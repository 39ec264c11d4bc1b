/*
 * Checks the numbering of unknowns on a made-up hull where only the heights of the first ten
 * panels matter. The waterline is level at z = 0, so the sign of a centroid's z tells whether the
 * panel is wet. One test follows the tables in both directions, and the other expects the stop for
 * symmetry type 2.
 */
#include "panel/solver/mojados.h"

#include <gtest/gtest.h>

#include "panel/solver/model_testing.h"
#include "testing/fatal.h"

namespace panel {
namespace {

// 40 small hull panels (four blocks of 10) along x at heights chosen so that
// panels 3, 4 and 9 of the first block lie below the waterline z = 0, panel 5
// exactly on it; then 20 free-surface panels.
struct Casco {
  std::vector<Punto> nodos;
  std::vector<Esquinas> paneles;
  Casco()
  {
    const double z[10] = {0.5, 0.2, -0.3, -1.0, 0.0, 0.4, 0.1, 0.3, -0.2, 0.6};
    for (int p = 0; p < 60; ++p) {
      // Only panels of the first block are compared with the waterline; the rest sit at 5.0 and
      // still take their block's entries by offset.
      const double x = p % 10, zc = p < 10 ? z[p] : 5.0;
      // Panels share no nodes, so b is the count before this one and its corners are b + 1 to b +
      // 4.
      const int b = static_cast<int>(nodos.size());
      for (const Punto& d : {Punto{-0.1, 0, -0.1}, Punto{0.1, 0, -0.1}, Punto{0.1, 0, 0.1}, Punto{-0.1, 0, 0.1}}) {
        nodos.push_back({x + d[0], 3.0 * (p / 10), zc + d[2]});
      }
      paneles.push_back({b + 1, b + 2, b + 3, b + 4});
    }
  }
};

TEST(PanelesMojados, NumbersWettedHullThenFreeSurface)
{
  Casco casco;
  ModeloPrueba m(casco.nodos, casco.paneles, 40);
  // The table spans x = -1 to 10, which encloses the centroids at x = 0 to 9.
  m.flotacion(-1.0, 10.0, 0.0);
  PANELES_MOJADOS(m.pr, m.campo.data());
  EXPECT_EQ(m.pr.wetted_unknowns, 6);
  const int b1[3] = {3, 4, 9};
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(m.pr.block1.m[j][1], b1[j - 1]);
    EXPECT_EQ(m.pr.block2.m[j][1], b1[j - 1] + 10);
    EXPECT_EQ(m.pr.block3.m[j][1], b1[j - 1] + 20);
    EXPECT_EQ(m.pr.block4.m[j][1], b1[j - 1] + 30);
  }
  for (int k = 1; k <= 10; ++k) {
    const int mojado = (k == 3 || k == 4 || k == 9) ? 1 : 0;
    EXPECT_EQ(m.pr.wetted.m[k][1], mojado) << k;
    EXPECT_EQ(m.pr.wetted.m[k + 10][1], mojado) << k;
  }
  EXPECT_EQ(m.pr.unknown_of_panel.m[9][1], 3);
  // Panel 5 lies on the waterline and the comparison is strict, so it gets no unknown.
  EXPECT_EQ(m.pr.unknown_of_panel.m[5][1], 0);
  for (int k = 1; k <= 10; ++k) {
    // Rows 4 to 13 continue after the three hull unknowns; the 20 free-surface panels make halves
    // of 10.
    EXPECT_EQ(m.pr.block1.m[3 + k][1], 40 + k);
    EXPECT_EQ(m.pr.block2.m[3 + k][1], 50 + k);
    EXPECT_EQ(m.pr.unknown_of_panel.m[40 + k][1], 3 + k);
  }
}

TEST(PanelesMojadosFatal, NonSymmetricFlowStops)
{
  Casco casco;
  ModeloPrueba m(casco.nodos, casco.paneles, 40);
  m.flotacion(-1.0, 10.0, 0.0);
  m.pr.symmetry_type = 2;
  EXPECT_FATAL(PANELES_MOJADOS(m.pr, m.campo.data()), 1, "NO ESTA PREPARADO PARA FLUJOS NO SIMETRICOS");
}

}  // namespace
}  // namespace panel
