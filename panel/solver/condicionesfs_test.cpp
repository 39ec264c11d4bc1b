#include "panel/solver/condicionesfs.h"

#include <gtest/gtest.h>

namespace panel {
namespace {

struct Pesos {
  double df, c[4];
};

Pesos mk4(const double f[4], const double x[4]) {
  Pesos p{};
  MK_4POP(f[0], f[1], f[2], f[3], x[0], x[1], x[2], x[3], &p.df, &p.c[0], &p.c[1], &p.c[2], &p.c[3]);
  return p;
}

TEST(Mk4pop, EquallySpacedWeights) {
  const double f[4] = {0, 1, 4, 9};
  for (double h : {1.0, 0.25, -2.0}) {
    const double x[4] = {0, h, 2 * h, 3 * h};
    const Pesos p = mk4(f, x);
    const double esperado[4] = {-5.0 / 3.0, 2.5, -1.0, 1.0 / 6.0};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.c[k], esperado[k] / h, 1e-12) << h;
  }
  const double x[4] = {0, 1, 2, 3};
  EXPECT_NEAR(mk4(f, x).df, 0.0, 1e-12);  // d(s^2)/ds at 0
}

TEST(Mk4pop, ExactForQuadraticsOnUnequalSpacing) {
  const double x[4] = {1.0, 1.7, 2.1, 3.4};
  double f[4];
  for (int k = 0; k < 4; ++k) f[k] = 2.0 * x[k] * x[k] - 3.0 * x[k] + 0.5;
  EXPECT_NEAR(mk4(f, x).df, 4.0 * 1.0 - 3.0, 1e-10);
}

TEST(Mk4popDeathTest, DegenerateAbscissaeStop) {
  const double f[4] = {0, 0, 0, 0};
  const double suma_cero[4] = {0, -1, -2, 3};
  const double repetida[4] = {0, 1, 1, 2};
  EXPECT_EXIT(mk4(f, suma_cero), ::testing::ExitedWithCode(1), "Error en MK_4POP");
  EXPECT_EXIT(mk4(f, repetida), ::testing::ExitedWithCode(1), "Error en MK_4POP");
}

}  // namespace
}  // namespace panel
