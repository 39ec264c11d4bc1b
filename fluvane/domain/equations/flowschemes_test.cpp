#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A 6 x 6 unit square with a swirling velocity, its boundary fixed, and the
// convective matrices of that velocity.
struct Swirl {
  Swirl() : grid(test::TriangleGrid(6, 6)), f(grid.first, grid.second, test::ScratchName("s.dat"), 2, 0.1)
  {
    FluidDomain& d = *f;
    d.State.referenceVelocity = 1.0;
    d.KVs = 0.05;
    d.Vs = 0.05;
    d.Vx = d.Vx_ = f.Field([](double x, double y, double) { return std::sin(3 * y) * x * (1 - x); });
    d.Vy = d.Vy_ = f.Field([](double x, double y, double) { return -std::sin(3 * x) * y * (1 - y); });
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0) {
        d.FixedVx.Set(i);
        d.FixedVy.Set(i);
      }
    }
    d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  }
  std::pair<std::string, std::string> grid;
  test::FlowDomain f;
};

// Without a pressure gradient or volume forces, the variant with
// null-gradient conditions solves what the segregated component solves do;
// a null-gradient node gets a zero derivative along its direction.
TEST(FlowSchemes, NullGradientMomentum)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.SplitPressure = 1;
  const ReaVec x0 = d.Vx, y0 = d.Vy;
  d.BuildMomentumSystem();
  d.SolveVelocityX(0);
  d.SolveVelocityY(0);
  d.ImposeVelocityConditions();
  const ReaVec x1 = d.Vx, y1 = d.Vy;
  d.Vx = x0, d.Vy = y0;
  d.SolveMomentum();
  for (std::uint32_t i = 1; i <= x0.Length(); ++i) {
    EXPECT_NEAR(d.Vx[i], x1[i], 1e-9) << i;
    EXPECT_NEAR(d.Vy[i], y1[i], 1e-9) << i;
  }
  // Node 15 (interior): du/dx = dv/dx = 0 there after the solve.
  d.SymmetryNodes.Set(15);
  d.FixedGradientVariables.Put(15, std::make_unique<ReaVec>(3, 0.0));
  (*d.FixedGradientVariables.Get(15))[1] = 1.0;
  d.SolveMomentum();
  EXPECT_NEAR(d.Dx->RowProduct(14, d.Vx), 0.0, 1e-9);
  EXPECT_NEAR(d.Dx->RowProduct(14, d.Vy), 0.0, 1e-9);
}

TEST(FlowSchemes, ExplicitSubSteppingKeepsAUniformFlow)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.Vx = d.Vx_ = 1.0;
  d.Vy = d.Vy_ = 0.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  d.ProblemValuesB[1] = 3.0;
  d.SolveNavierStokesIteration();
  for (std::uint32_t i = 1; i <= d.Vx.Length(); ++i) {
    EXPECT_NEAR(d.Vx[i], 1.0, 1e-12);
    EXPECT_NEAR(d.Vy[i], 0.0, 1e-12);
  }
  EXPECT_EQ(d.ProblemValuesB[1], 0.0);
  // The explicit right-hand side of type 0: the source times the volumes.
  ReaVec b(36), source(36, 2.0);
  d.BuildNavierStokesRhs(d.Vx, source, b, 0);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(b[i], 2.0 * d.LumpedMass[i], 1e-15);
}

// At rest the penalty and the basic pressure keep a pressure fixed at the
// first node; the Stokes set-up refuses a null viscosity; the flag-19
// steps do nothing without their flag.
TEST(FlowSchemes, PressuresAtRestAndRefusals)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.Vx = d.Vx_ = d.Vy = d.Vy_ = 0.0;
  const ReaVec linear = s.f.Field([](double x, double y, double) { return 2.0 * x - 3.0 * y; });
  d.Pr = linear;
  d.FixedPr.Set(1);
  d.SolvePenaltyPressure(1e-3);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(d.Pr[i], linear[i], 1e-9) << i;
  d.SolveBasicPressure(0);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(d.Pr[i], linear[i], 1e-8) << i;
  d.SolveSimplifiedEuler();
  d.SolvePotentialPressure();
  EXPECT_EQ(d.Vx.MaxAbs(), 0.0);
  d.EquationFlags[18] = 1;
  d.Vs[3] = 0.0;
  EXPECT_FATAL(d.SolveMomentumStokes(), 1, test::FatalReport("Cannot solve Stokes problem with null viscosity"));
}

}  // namespace
}  // namespace fluvane
