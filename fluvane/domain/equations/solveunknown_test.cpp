#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/solveunknown.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "fluvane/input/keywords.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A 3 x 3 grid whose system matrix is the identity, so a solve returns b.
struct Identity {
  Identity() : grid(test::TriangleGrid(3, 3)), d(grid.first, grid.second, test::ScratchName("unit.dat"), 2)
  {
    d->SystemMatrix->Zero();
    for (int i = 0; i < d->NodeCount; ++i)
      d->SystemMatrix->UnitRow(i);
  }
  std::pair<std::string, std::string> grid;
  test::FlowDomain d;
};

TEST(SolveUnknown, MaskLimitsDampingAndNorm)
{
  struct Case {
    const char* name;
    double target;      // every entry of b
    bool fullMask;      // every node prescribed, else node 1 only
    double control;     // increment-control factor (-1 off)
    int maxIterations;  // with iteration 1
    double lower, upper;
    double expected;  // value at the free nodes
  };
  // Old values 1, reference value 2, convergence norm 0.1.
  const Case cases[] = {
      {"negligible b gives 0", 1e-20, false, -1.0, 1, 1e100, -1e100, 0.0},
      {"full mask keeps the old values", 5.0, true, -1.0, 1, 1e100, -1e100, 1.0},
      {"no limits when the lower is +1e100", 5.0, false, -1.0, 1, 1e100, 0.0, 5.0},
      {"upper limit", 5.0, false, -1.0, 1, -10.0, 3.0, 3.0},
      {"lower limit", -5.0, false, -1.0, 1, -2.0, 3.0, -2.0},
      {"Low damps to 0.5 x norm x reference", 5.0, false, 0.5, 1, 1e100, -1e100, 1.1},
      {"no damping in a first of several iterations", 5.0, false, 0.5, 3, 1e100, -1e100, 5.0},
      {"damping after the clip", -5.0, false, 0.5, 1, -2.0, 3.0, 0.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Identity unit;
    FluidDomain& d = *unit.d;
    RunState& run = d.State;
    run.maxIterations = c.maxIterations;
    run.iteration = 1;
    run.minLimits[1] = c.lower;
    run.maxLimits[1] = c.upper;
    run.referenceValues[1] = 2.0;
    run.convergenceNorms[1] = 0.1;
    d.ControlIncrement = c.control;
    const auto n = static_cast<std::uint32_t>(d.NodeCount);
    ReaVec x(n, 1.0), b(n, c.target);
    BitVec mask(n);
    if (c.fullMask)
      mask.SetAll();
    else
      mask.Set(1);
    d.ProblemValuesB[2] = 7.0;
    d.SolveUnknown(2, x, *d.SystemMatrix, b, mask, "Velocity");
    double norm = 0.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      EXPECT_EQ(b[i], 1.0) << "b returns the old values";
      const double expected = mask.Test(static_cast<int>(i)) ? 1.0 : c.expected;
      EXPECT_NEAR(x[i], expected, 1e-12) << "node " << i;
      norm += d.LumpedMass[i] * std::fabs(expected - 1.0);
    }
    EXPECT_NEAR(d.ProblemValuesB[2], norm, 1e-12);
    EXPECT_EQ(d.ProblemValuesA[2], 7.0);
  }
}

TEST(SolveUnknown, FreeFormClipsEveryNodeAndRejectsOtherCodes)
{
  Identity unit;
  FluidDomain& d = *unit.d;
  RunState& run = d.State;
  run.minLimits[2] = -1.0;
  run.maxLimits[2] = 2.0;
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  ReaVec x(n, 0.0), b(n, 4.0);
  d.SolveUnknownFree(4, x, *d.SystemMatrix, b, 1, "Pressure");
  for (std::uint32_t i = 1; i <= n; ++i)
    EXPECT_EQ(x[i], 2.0);
  EXPECT_NEAR(d.ProblemValuesB[4], 2.0 * d.LumpedMass.Sum(), 1e-12);
  EXPECT_FATAL(
      {
        BitVec mask(n);
        d.SolveUnknown(9, x, *d.SystemMatrix, b, mask, "x");
      },
      1, test::FatalReport("9 is not an UnkType"));
}

// A right-hand side that overflowed is not solved: the free values become
// not-a-number, so the convergence test reports the divergence.
TEST(SolveUnknown, NonFiniteRightHandSide)
{
  Identity unit;
  FluidDomain& d = *unit.d;
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  ReaVec x(n, 1.0), b(n, 2.0);
  b[3] = std::numeric_limits<double>::infinity();
  BitVec mask(n);
  mask.Set(1);
  d.SolveUnknown(1, x, *d.SystemMatrix, b, mask, "Velocity");
  EXPECT_EQ(x[1], 1.0);
  EXPECT_TRUE(std::isnan(x[2]));
  EXPECT_EQ(b[3], 1.0);
  EXPECT_TRUE(std::isnan(d.ProblemValuesB[1]));
}

// On the three-node view, A = M and b = M (1, 2, 3) from x_old = (1, 1, 1):
// the solve gives (1, 2, 3), the norm sum M_L |x - x_old| = 1 + 0.5 2 = 2.
// With increment control 0.5, norm 0.1 and reference 2 the change is
// capped at |x - x_old| / 2 <= 0.05: both free nodes end at 1.1 and the
// norm is 1 0.1 + 0.5 0.1 = 0.15. Node 1 is masked.
TEST(SolveUnknown, SolveMaskAndDampingOnAThreeNodeView)
{
  for (const double control : {-1.0, 0.5}) {
    SCOPED_TRACE(control);
    test::NodeChain chain;
    chain.system.SetScaledMapped(chain.mass, 1.0);
    Solver solver({Solver::ConjugateGradient, Solver::Diagonal, 100, 0, 1e-10, Solver::DefaultTolerance2(1e-10)},
                  "chain");
    RunState run;
    run.maxIterations = 1;
    run.iteration = 1;
    run.referenceValues[1] = 2.0;
    run.convergenceNorms[1] = 0.1;
    ReaVec last(5, 0.0), norms(5, 0.0);
    norms[1] = 7.0;
    const UnknownSolveView view{&solver, nullptr, chain.lumped, run, control, last, norms};
    ReaVec x = test::NodeChain::Values({1, 1, 1}), b(3);
    chain.mass.Multiply(test::NodeChain::Values({1, 2, 3}), b);
    BitVec mask(3);
    mask.Set(1);
    SolveUnknown(view, unknown::VelocityX, x, chain.system, b, &mask, 1, "chain");
    const bool damped = control > 0.0;
    EXPECT_EQ(x[1], 1.0);
    EXPECT_NEAR(x[2], damped ? 1.1 : 2.0, 1e-9);
    EXPECT_NEAR(x[3], damped ? 1.1 : 3.0, 1e-9);
    EXPECT_NEAR(norms[1], damped ? 0.15 : 2.0, 1e-9);
    EXPECT_EQ(last[1], 7.0);
  }
}

TEST(SolveUnknown, PoolVectorKeptAcrossTheSolveTripsTheGuard)
{
#ifndef FLUVANE_POOL_GUARD
  GTEST_SKIP() << "the pool guard is built in debug and sanitizer builds";
#endif
  Identity unit;
  FluidDomain& d = *unit.d;
  const auto keepAcrossTheSolve = [&d] {
    const auto n = static_cast<std::uint32_t>(d.NodeCount);
    PoolReaVec kept(n, 1.0);
    ReaVec x(n, 0.0), b(n, 1.0);
    BitVec mask(n);
    d.SolveUnknown(1, x, *d.SystemMatrix, b, mask, "Velocity");
    kept[1] = 2.0;
  };
  // In a child: the stale vector's destructor trips the guard again while
  // the first report unwinds, which ends the process. A child started
  // afresh, as earlier tests of the process may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(keepAcrossTheSolve(), testing::ExitedWithCode(1), test::FatalReport("PoolReaVec used after pool reset"));
}

}  // namespace
}  // namespace fluvane
