#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "fluvane/base/error_testing.h"
#include "fluvane/domain/flowcore_testing.h"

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
      ProgramRunState().assemblingType = 2;
      for (ReaVec* v : {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ})
        v->Resize(static_cast<std::uint32_t>(d.NodeCount), 0.0);
    }
  }
  ~ModeRun() { ProgramRunState().assemblingType = 1; }

  FluidDomain& operator*() { return *f_; }

  void Steps(int steps, int iterations)
  {
    for (int s = 0; s < steps; ++s)
      test::FlowStep(*f_, iterations);
  }

  // (coordinate, value) of the nodes on a line, ordered as the nodes are.
  std::vector<std::pair<double, double>> Line(const std::function<bool(double, double)>& on, bool alongY,
                                              const ReaVec& v)
  {
    FluidDomain& d = *f_;
    std::vector<std::pair<double, double>> line;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (on(x, y))
        line.emplace_back(alongY ? y : x, v[static_cast<std::uint32_t>(i)]);
    }
    return line;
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
    ProgramRunState().referenceVelocity = 1.5;
    d.KVs = 0.1;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0 || y == 0.0 || y == 1.0)
        test::Prescribe(d, i, x == 0.0 ? 6.0 * y * (1.0 - y) : 0.0);
      else if (x == 4.0)
        d.FixedPr.Set(i);
    }
    run.Steps(40, 2);
    section[elemental] = run.Line([](double x, double) { return std::fabs(x - 2.0) < 1e-9; }, true, d.Vx);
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
  const double uy[] = {.9766, .9688, .9609, .9531, .8516, .7344, .6172, .5000,
                       .4531, .2813, .1719, .1016, .0703, .0625, .0547};
  const double vx[] = {.9688, .9609, .9531, .9453, .9063, .8594, .8047, .5000,
                       .2344, .2266, .1563, .0938, .0781, .0703, .0625};
  std::vector<double> values[2];
  for (const bool elemental : {false, true}) {
    ModeRun run(test::TriangleGrid(21, 21), 0.2, elemental);
    FluidDomain& d = *run;
    ProgramRunState().referenceVelocity = 1.0;
    d.KVs = 0.01;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0)
        test::Prescribe(d, i, y == 1.0 && x > 0.0 && x < 1.0 ? 1.0 : 0.0);
    }
    run.Steps(100, 1);
    const auto u = run.Line([](double x, double) { return std::fabs(x - 0.5) < 1e-9; }, true, d.Vx);
    const auto v = run.Line([](double, double y) { return std::fabs(y - 0.5) < 1e-9; }, false, d.Vy);
    const auto at = [](const std::vector<std::pair<double, double>>& line, double s) {
      for (std::size_t k = 1; k < line.size(); ++k)
        if (s <= line[k].first + 1e-12) {
          const auto [s0, v0] = line[k - 1];
          const auto [s1, v1] = line[k];
          return v0 + (v1 - v0) * (s - s0) / (s1 - s0);
        }
      return line.back().second;
    };
    for (double s : uy)
      values[elemental].push_back(at(u, s));
    for (double s : vx)
      values[elemental].push_back(at(v, s));
  }
  // The elemental streamline term tau S has no explicit counterpart on the
  // right-hand side (the nodal fourth-order stabilisation takes its
  // diffusion back), so the elemental vortex is weaker: at most 0.045 of the
  // lid speed apart on this mesh, 0.026 on 41 x 41 nodes (first order in h).
  for (std::size_t k = 0; k < values[0].size(); ++k)
    EXPECT_NEAR(values[1][k], values[0][k], 0.05) << "point " << k;
}

}  // namespace
}  // namespace fluvane
