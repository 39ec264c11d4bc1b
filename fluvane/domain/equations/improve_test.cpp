#include <gtest/gtest.h>

#include <cmath>

#include "fluvane/domain/equations/improve.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// 5 x 5 grid; node 13 is the centre, surrounded by six triangles, so its
// mass-row average of a field 1 with a spike s there is (s + 1) / 2.
struct Grid {
  Grid() : grid(test::TriangleGrid(5, 5)), f(grid.first, grid.second, test::ScratchName("g.dat"), 2) {}
  ReaVec Spike(double s)
  {
    ReaVec u(25, 1.0);
    u[13] = s;
    return u;
  }
  std::pair<std::string, std::string> grid;
  test::FlowDomain f;
};

TEST(ImproveResults, ThresholdsPassesAndLinearFields)
{
  Grid g;
  FluidDomain& d = *g.f;
  BitVec none(25);
  struct Case {
    double spike;
    int level;
    double expected;  // the spike node after the call
  };
  // Relative difference |1 - s| / (3 s + 1): 0.23 and 0.25 around level 1's
  // 0.24; 0.143 above and 0.091 below level 3's 0.12 (two passes for s = 2).
  const Case cases[] = {{4.0, 1, 4.0}, {5.0, 1, 3.0}, {2.0, 3, 1.5}, {1.5, 3, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spike " << c.spike << " level " << c.level);
    ReaVec u = g.Spike(c.spike);
    d.ImproveResults(u, none, c.level);
    for (std::uint32_t i = 1; i <= 25; ++i)
      EXPECT_NEAR(u[i], i == 13 ? c.expected : 1.0, 1e-12) << "node " << i;
  }
  // A skipped node keeps its spike.
  BitVec skip(25);
  skip.Set(13);
  ReaVec u = g.Spike(5.0);
  d.ImproveResults(u, skip, 1);
  EXPECT_EQ(u[13], 5.0);
  // Level 5 replaces every free node by its average once: a linear field is
  // kept at the interior nodes (the boundary ones are skipped).
  BitVec boundary(25);
  for (int i = 1; i <= 25; ++i) {
    const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
    if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0)
      boundary.Set(i);
  }
  const ReaVec linear = g.f.Field([](double x, double y, double) { return 2.0 + 3.0 * x - y; });
  u = linear;
  d.ImproveResults(u, boundary, 5);
  for (std::uint32_t i = 1; i <= 25; ++i)
    EXPECT_NEAR(u[i], linear[i], 1e-12);
}

TEST(ImproveResults, AutoStabilisationSwitch)
{
  Grid g;
  FluidDomain& d = *g.f;
  struct Case {
    double spike;
    double expected;  // q at the spike node, from 1
  };
  // |(b - a)/(a + b)| = |1 - s| / (3 s + 1): 0.09 keeps q, 0.37 removes it,
  // 0.2 scales it by 1.5 - 5 x 0.2 = 0.5; a zero u keeps q.
  const Case cases[] = {{1.5, 1.0}, {0.3, 0.0}, {3.0, 0.5}, {0.0, 1.0}};
  for (const Case& c : cases) {
    ReaVec q(25, 1.0);
    d.ApplyAutoStabilisation(g.Spike(c.spike), q);
    EXPECT_NEAR(q[13], c.expected, 1e-12) << "spike " << c.spike;
  }
}

TEST(ImproveResults, DiscontinuityCapturingDiffusivity)
{
  Grid g;
  FluidDomain& d = *g.f;
  d.Vx = 2.0;
  const ReaVec phi = g.f.Field([](double x, double, double) { return x; });
  ReaVec diffusivity(25, 1e-3), e(25, 0.0);
  // Level 3: alpha 1, f 0.35 at linear nodes: e = 0.35 |u . grad phi| / |grad phi| h.
  d.ImproveResult(phi, diffusivity, EmptyReaVec, e, 3);
  for (std::uint32_t i = 1; i <= 25; ++i)
    EXPECT_NEAR(e[i], std::max(0.35 * 2.0 * d.ElementSize[i], 1e-3), 1e-12);
  // Weighted: the convective term times w.
  ReaVec w(25, 0.5);
  d.ImproveResultWeighted(phi, w, diffusivity, EmptyReaVec, e, 3);
  for (std::uint32_t i = 1; i <= 25; ++i)
    EXPECT_NEAR(e[i], std::max(0.35 * 2.0 * 0.5 * d.ElementSize[i], 1e-3), 1e-12);
  // A constant field: the output is the input diffusivity; level 0 copies it.
  const ReaVec flat(25, 3.0);
  d.ImproveResult(flat, diffusivity, EmptyReaVec, e, 3);
  EXPECT_EQ(e[7], 1e-3);
  d.ImproveResult(phi, diffusivity, EmptyReaVec, e, 0);
  EXPECT_EQ(e[7], 1e-3);
  // Level 5 raises the input to its volume-weighted mean.
  diffusivity[1] = 1.0;
  const double mean = (d.LumpedMass.Sum() * 1e-3 + d.LumpedMass[1] * (1.0 - 1e-3)) / d.LumpedMass.Sum();
  d.ImproveResult(phi, diffusivity, EmptyReaVec, e, 5);
  EXPECT_NEAR(diffusivity[2], mean, 1e-15);
  EXPECT_EQ(diffusivity[1], 1.0);
}

// The improvement on a view of its own, no domain: the three-node chain
// with h = (1, 2, 1) and theta dt = 1/2.
TEST(ImproveResults, OnAThreeNodeView)
{
  test::NodeChain chain;
  const auto Values = test::NodeChain::Values;
  const ReaVec h = Values({1, 2, 1}), none{};
  const IntVec order(3, 1);
  const RunState run{};
  const ImprovementView view{&chain.mass,
                             {nullptr, nullptr, nullptr},
                             {&none, &none, &none},
                             {nullptr, nullptr, nullptr},
                             chain.lumped,
                             chain.inverse,
                             h,
                             order,
                             2.0,
                             run};
  // u = (1, 4, 1) has the mass averages M u / M_L = (2, 3, 2): relative
  // differences 1/3 at the ends pass level 1's threshold 0.24, 1/7 at the
  // middle does not.
  ReaVec u = Values({1, 4, 1});
  ImproveResults(view, u, BitVec(3), 1);
  EXPECT_NEAR(u[1], 2.0, 1e-14);
  EXPECT_EQ(u[2], 4.0);
  EXPECT_NEAR(u[3], 2.0, 1e-14);
  // u = (1, 4, 2): the neighbours' mean is 4 at the first node (r = 3/5,
  // indicator 2 (r - 1/2) = 0.2), 1.5 at the middle and 4 at the last (r
  // below 1/2, indicator 0).
  ReaVec indicator(3);
  SmoothResult(view, Values({1, 4, 2}), indicator);
  EXPECT_NEAR(indicator[1], 0.2, 1e-14);
  EXPECT_EQ(indicator[2], 0.0);
  EXPECT_EQ(indicator[3], 0.0);
  // From level 10 the indicator is 1: d += h^2 / 2 / (theta dt).
  ReaVec d = Values({1, 1, 1});
  AddSmoothingTerm(view, u, d, 10);
  EXPECT_EQ(d[1], 2.0);
  EXPECT_EQ(d[2], 5.0);
  EXPECT_EQ(d[3], 2.0);
}

}  // namespace
}  // namespace fluvane
