/*
 * Exercises the matrix helpers on small tables whose results can be checked by hand. The table
 * tests build a matrix with tabla, call LINTERP or MONOTONA and free it in the same loop pass;
 * fatal cases compare the whole error text. The last test reuses its matrices from step to step,
 * so the order of its checks matters.
 */
#include "panel/matrix/utilidades.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/fatal.h"

namespace panel {
namespace {

// An empty y gives zero ordinates, for tests that look only at abscissae. The caller must release
// the matrix with MLIBERA.
MATRIZ tabla(std::vector<double> x, std::vector<double> y)
{
  MATRIZ t = MCREA(2, static_cast<int>(x.size()));
  for (int k = 1; k <= t.nc; ++k) {
    t.m[1][k] = x[k - 1];
    t.m[2][k] = y.empty() ? 0.0 : y[k - 1];
  }
  return t;
}

TEST(Utilidades, LinterpInsideAndBeyondTheTable)
{
  struct Caso {
    std::vector<double> x, y;
    double en, esperado;
  };
  const Caso casos[] = {
      {{0, 1, 2}, {0, 10, 40}, 1.5, 25.0}, {{0, 1, 2}, {0, 10, 40}, -1.0, -10.0}, {{0, 1, 2}, {0, 10, 40}, 3.0, 70.0},
      {{2, 1, 0}, {40, 10, 0}, 1.5, 25.0}, {{2, 1, 0}, {40, 10, 0}, 0.25, 2.5},   {{0, 1, 2}, {0, 10, 40}, 1.0, 10.0},
  };
  for (const Caso& c : casos) {
    MATRIZ t = tabla(c.x, c.y);
    EXPECT_DOUBLE_EQ(LINTERP(t, c.en), c.esperado);
    MLIBERA(t);
  }
}

TEST(UtilidadesFatal, LinterpRejectsUnorderedAndRepeatedAbscissae)
{
  const char* marco =
      "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\nERROR 1 EN LINTERP"
      "\n...salimos al sistema...\n-------------------------------";
  // In order: a last step that turns back, a repeat while ascending, a repeat while descending,
  // and a single point with no segment.
  for (const std::vector<double>& x : {std::vector<double>{0, 2, 1}, {0, 1, 1, 2}, {2, 1, 1, 0}, {1}}) {
    MATRIZ t = tabla(x, {});
    EXPECT_FATAL(LINTERP(t, 0.5), 1, testing::Eq(marco));
    MLIBERA(t);
  }
}

TEST(Utilidades, Monotona)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Caso {
    std::vector<double> x;
    int modo1, modo2;
  };
  const Caso casos[] = {
      {{1, 1, 2}, 1, 0},
      {{3}, 1, 1},
      {{3, 2, 2}, 0, 1},
      {{1, nan, 2}, 1, 0},
  };
  for (const Caso& c : casos) {
    MATRIZ t = tabla(c.x, {});
    EXPECT_EQ(MONOTONA(t, 1), c.modo1);
    EXPECT_EQ(MONOTONA(t, 2), c.modo2);
    MLIBERA(t);
  }
}

TEST(Utilidades, LocalAGlobalComparaAndSmallHelpers)
{
  MATRIZ a = MCREA(3, 1), b = MCREA(3, 1), c = MCREA(3, 1);
  // Just the nonzero entries are set below, so the expected sums rely on MCREA returning zeroed
  // matrices.
  MATRIZ e1 = MCREA(3, 1), e2 = MCREA(3, 1), e3 = MCREA(3, 1);
  // Axes rotated 90 degrees about z: local (1, 2, 3) -> global (-2, 1, 3), shifted by c.
  e1.m[2][1] = 1.0;
  e2.m[1][1] = -1.0;
  e3.m[3][1] = 1.0;
  a.m[1][1] = 1.0;
  a.m[2][1] = 2.0;
  a.m[3][1] = 3.0;
  c.m[1][1] = 10.0;
  LOCAL_A_GLOBAL(a, b, e1, e2, e3, c);
  // The rotated first component is -2, and the shift of 10 makes it 8.
  EXPECT_EQ(b.m[1][1], 8.0);
  EXPECT_EQ(b.m[2][1], 1.0);
  EXPECT_EQ(b.m[3][1], 3.0);
  EXPECT_EQ(NORMA2(a), 14.0);

  // The same three values laid out as a row, so the shape alone must make the comparison fail.
  MATRIZ fila = MCREA(1, 3);
  for (int k = 1; k <= 3; ++k)
    fila.m[1][k] = a.m[k][1];
  EXPECT_EQ(MCOMPARA(a, fila), 0);
  EXPECT_EQ(MCOMPARA(a, a), 1);
  EXPECT_EQ(MCOMPARA(a, b), 0);
  // Entries 2 and 3 now match a, leaving the NaN as the one possible difference.
  b.m[1][1] = std::nan("");
  b.m[2][1] = 2.0;
  b.m[3][1] = 3.0;
  EXPECT_EQ(MCOMPARA(a, b), 1);  // a NaN compares equal to anything
  MCEROS(a);
  EXPECT_EQ(NORMA2(a), 0.0);
  IMATRIZ ia = MICREA(2, 2);
  ia.m[2][2] = 7;
  MICEROS(ia);
  EXPECT_EQ(ia.m[2][2], 0);

  double z = 0.0;
  MAXIMO(1.0, 2.0, &z);
  EXPECT_EQ(z, 2.0);
  MAXIMO(3.0, 2.0, &z);
  EXPECT_EQ(z, 3.0);
  int h = 0, m = 0, s = 0;
  seg_a_hms(3725.9, &h, &m, &s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 5);
  for (MATRIZ x : {a, b, c, e1, e2, e3, fila})
    MLIBERA(x);
  MILIBERA(ia);
}

}  // namespace
}  // namespace panel
