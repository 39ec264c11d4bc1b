#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A flow run in either assembly mode: the nodal mode rebuilds the
// convective matrices at each iteration, the elemental mode assembles the
// momentum and pressure systems element by element instead.
class ModeRun {
 public:
  ModeRun(const std::pair<std::string, std::string>& grid, double dt, bool elemental)
      : f_(grid.first, grid.second, test::ScratchName("mode.dat"), 2, dt)
  {
    FluidDomain& d = *f_;
    if (elemental) {
      d.State.assemblingType = 2;
      for (ReaVec* v : {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ})
        v->Resize(static_cast<std::uint32_t>(d.NodeCount), 0.0);
    }
  }

  FluidDomain& operator*() { return *f_; }

  void Steps(int steps, int iterations)
  {
    for (int s = 0; s < steps; ++s)
      test::FlowStep(*f_, iterations);
  }

 private:
  test::FlowDomain f_;
};

// Poiseuille flow in the channel 4 x 1: the section x = 2 in both modes.
TEST(ElementalFlow, PoiseuilleChannelAgreesWithNodal)
{
  std::vector<std::pair<double, double>> section[2];
  for (const bool elemental : {false, true}) {
    ModeRun run(test::TriangleGrid(21, 6, 4.0, 1.0), 0.5, elemental);
    FluidDomain& d = *run;
    test::ChannelConditions(d);
    run.Steps(40, 2);
    section[elemental] = test::Line(
        d, [](double x, double) { return std::fabs(x - 2.0) < 1e-9; }, true, d.Vx);
  }
  ASSERT_EQ(section[0].size(), 6u);
  for (std::size_t k = 0; k < section[0].size(); ++k) {
    const double y = section[0][k].first;
    EXPECT_NEAR(section[1][k].second, section[0][k].second, 0.02 * 1.5) << "y " << y;
    EXPECT_NEAR(section[1][k].second, 6.0 * y * (1.0 - y), 0.02 * 1.5) << "y " << y;
  }
}

// Lid-driven cavity at Re 100, 21 x 21 nodes: u on x = 0.5 and v on y = 0.5
// at the points of Ghia, Ghia & Shin (1982), J. Comput. Phys. 48, in both
// modes.
TEST(ElementalFlow, LidDrivenCavityAgreesWithNodal)
{
  std::vector<double> values[2];
  for (const bool elemental : {false, true}) {
    ModeRun run(test::TriangleGrid(21, 21), 0.2, elemental);
    FluidDomain& d = *run;
    test::CavityConditions(d);
    run.Steps(100, 1);
    const auto u = test::Line(
        d, [](double x, double) { return std::fabs(x - 0.5) < 1e-9; }, true, d.Vx);
    const auto v = test::Line(
        d, [](double, double y) { return std::fabs(y - 0.5) < 1e-9; }, false, d.Vy);
    for (double s : test::kGhiaY)
      values[elemental].push_back(test::Interpolate(u, s));
    for (double s : test::kGhiaX)
      values[elemental].push_back(test::Interpolate(v, s));
  }
  // Both modes take the streamline term tau S back against the projection
  // of the convection: at most 0.0043 of the lid speed apart here. The
  // elemental term alone damped the vortex, 0.045 apart (first order in h).
  for (std::size_t k = 0; k < values[0].size(); ++k)
    EXPECT_NEAR(values[1][k], values[0][k], 0.01) << "point " << k;
}

}  // namespace
}  // namespace fluvane
