#include <gtest/gtest.h>

#include <cmath>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/equations/pressure.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"
#include "ground/linalg/matrix.h"

namespace fluvane {
namespace {

TEST(FlowFields, VorticityOfARotationAndProductionOfAShear)
{
  const auto grid = test::TriangleGrid(4, 4);
  test::FlowDomain f(grid.first, grid.second, test::ScratchName("v.dat"), 2);
  FluidDomain& d = *f;
  d.Vx = f.Field([](double, double y, double) { return -0.75 * y; });
  d.Vy = f.Field([](double x, double, double) { return 0.75 * x; });
  ReaVec w(16, 0.0);
  d.CalcVorticity(w);
  for (std::uint32_t i = 1; i <= 16; ++i)
    EXPECT_NEAR(w[i], 1.5, 1e-12);
  // Simple shear u = gamma y: production nu_t gamma^2.
  d.Vx = f.Field([](double, double y, double) { return 2.0 * y; });
  d.Vy = 0.0;
  d.Vt.Resize(16, 0.3);
  d.PK.Resize(16, 0.0);
  d.CalcTurbulenceProduction(w);
  for (std::uint32_t i = 1; i <= 16; ++i)
    EXPECT_NEAR(d.PK[i], 0.3 * 4.0, 1e-11);
}

TEST(FlowFields, StabilisationTimes)
{
  // Viscous: 1 / (4 nu / h^2 + 1 / (tau + 1e-14)); inviscid: tau itself.
  EXPECT_NEAR(CalcStabilisationTau(0.5, 0.01, 0.2), 1.0 / (1.0 + 2.0), 1e-14);
  EXPECT_EQ(CalcStabilisationTau(0.5, 1e-15, 0.2), 0.5);
  // Pressure: the same when viscous; at rest 1e-14; else the tanh law capped by tau.
  EXPECT_NEAR(CalcPressureTau(0.5, 0.01, 3.0, 0.2, 1.0), 1.0 / 3.0, 1e-14);
  EXPECT_EQ(CalcPressureTau(0.5, 0.0, 0.0, 0.2, 1.0), 1e-14);
  const double t = std::tanh(0.01 / 0.02);
  EXPECT_NEAR(CalcPressureTau(5.0, 0.0, 0.01, 0.2, 1.0), 0.5 * 0.2 * t * t / (0.01 + 1e-14), 1e-12);
  EXPECT_EQ(CalcPressureTau(0.05, 0.0, 0.01, 0.2, 1.0), 0.05);
  EXPECT_NEAR(CalcPressureTauDiffusive(0.01, 7.0, 0.2), 1.0, 1e-14);
}

TEST(FlowFields, LocalFrames)
{
  for (const double d1 : {0.95, 0.3, -0.99, 0.0}) {
    ReaVec d(3);
    d[1] = d1;
    d[2] = std::sqrt((1 - d1 * d1) / 3.0);
    d[3] = std::sqrt(2 * (1 - d1 * d1) / 3.0);
    Matrix R;
    BuildLocalFrame(R, d, 3);
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        double dot = 0.0;
        for (int c = 1; c <= 3; ++c)
          dot += R(a, c) * R(b, c);
        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-14) << d1 << " rows " << a << " " << b;
      }
    EXPECT_EQ(R(1, 1), d1);
  }
  ReaVec d(3, 0.0);
  d[1] = 0.6, d[2] = 0.8;
  Matrix R;
  BuildLocalFrame(R, d, 2);
  EXPECT_EQ(R(2, 1), -0.8);
  EXPECT_EQ(R(2, 2), 0.6);
  EXPECT_EQ(R(3, 3), 0.0);
}

}  // namespace
}  // namespace fluvane
