#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

enum class Scheme { Segregated, FractionalStep };

// One time step of the given scheme, counted.
void Step(FluidDomain& d, int iterations, Scheme scheme = Scheme::Segregated)
{
  ++d.State.step;
  test::FlowStep(d, iterations, scheme == Scheme::FractionalStep);
}

// Poiseuille flow in the channel 4 x 1 (21 x 6 nodes), nu 0.1, from rest:
// u = 6 y (1 - y) and a pressure drop of 12 nu U L / H^2 = 4.8, by the
// segregated scheme and by the fractional step with split pressure, which
// no phase calls.
TEST(FlowSteps, PoiseuilleChannel)
{
  struct Case {
    Scheme scheme;
    double velocity, pressure;  // tolerances, the pressure's relative
    double dt;
    int steps;
  };
  // The fractional step imposes the velocity conditions only after its
  // projection: its error falls with dt (0.37 at dt 0.5, 0.08 at 0.05).
  const Case cases[] = {{Scheme::Segregated, 1e-3, 0.005, 0.5, 40}, {Scheme::FractionalStep, 0.1, 0.03, 0.05, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scheme " << static_cast<int>(c.scheme));
    const auto grid = test::TriangleGrid(21, 6, 4.0, 1.0);
    test::FlowDomain f(grid.first, grid.second, test::ScratchName("channel.dat"), 2, c.dt);
    FluidDomain& d = *f;
    if (c.scheme == Scheme::FractionalStep)
      d.EquationFlags[17] = 1, d.EquationFlags[16] = 0, d.SplitPressure = 1;
    test::ChannelConditions(d);
    for (int step = 0; step < c.steps; ++step)
      Step(d, 2, c.scheme);
    double inlet = 0.0;
    int count = 0;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const auto k = static_cast<std::uint32_t>(i);
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (std::fabs(x - 2.0) < 1e-9) {
        EXPECT_NEAR(d.Vx[k], 6.0 * y * (1.0 - y), c.velocity) << "y " << y;
        EXPECT_NEAR(d.Vy[k], 0.0, 0.1 * c.velocity) << "y " << y;
      }
      if (x == 0.0 && y > 0.0 && y < 1.0) {
        inlet += d.Pr[k];
        ++count;
      }
    }
    EXPECT_NEAR(inlet / count, 4.8, c.pressure * 4.8);
  }
}

// Slip walls, as normal-velocity or velocity-line conditions: a uniform
// inflow stays a plug flow with no pressure drop.
TEST(FlowSteps, SlipWallsKeepAPlugFlow)
{
  for (const bool line : {false, true}) {
    SCOPED_TRACE(line ? "velocity line" : "normal velocity");
    const auto grid = test::TriangleGrid(11, 6, 2.0, 1.0);
    test::FlowDomain f(grid.first, grid.second, test::ScratchName("slip.dat"), 2, 0.5);
    FluidDomain& d = *f;
    d.State.referenceVelocity = 1.0;
    d.KVs = 0.1;
    d.HasNormalOrLineConditions = 1;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0) {
        test::Prescribe(d, i, 1.0);
      } else if (x == 2.0) {
        d.FixedPr.Set(i);
      } else if (y == 0.0 || y == 1.0) {
        auto direction = std::make_unique<ReaVec>(3, 0.0);
        (*direction)[line ? 1 : 2] = 1.0;
        if (line) {
          d.VelocityLineNodes.Set(i);
          d.FixedVelocityLine.Put(i, std::move(direction));
        } else {
          d.NormalVelocityNodes.Set(i);
          d.NormalToSurface.Put(i, std::move(direction));
          d.NormalVelocity.Put(i, std::make_unique<double>(0.0));
        }
      }
    }
    for (int step = 0; step < 60; ++step)
      Step(d, 2);
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(d.NodeCount); ++i) {
      EXPECT_NEAR(d.Vx[i], 1.0, 1e-4) << i;
      EXPECT_NEAR(d.Vy[i], 0.0, 1e-4) << i;
      EXPECT_NEAR(d.Pr[i], 0.0, 1e-4) << i;
    }
  }
}

// Lid-driven cavity at Re 100 on 21 x 21 nodes against Ghia, Ghia & Shin
// (1982), J. Comput. Phys. 48, Table I and II (Re 100): u on x = 0.5 and v
// on y = 0.5.
TEST(FlowSteps, LidDrivenCavity)
{
  const int n = 21;
  const auto grid = test::TriangleGrid(n, n);
  test::FlowDomain f(grid.first, grid.second, test::ScratchName("cavity.dat"), 2, 0.2);
  FluidDomain& d = *f;
  test::CavityConditions(d);
  for (int step = 0; step < 100; ++step)
    Step(d, 1);
  const auto u = test::Line(
      d, [](double x, double) { return std::fabs(x - 0.5) < 1e-9; }, true, d.Vx);
  const auto v = test::Line(
      d, [](double, double y) { return std::fabs(y - 0.5) < 1e-9; }, false, d.Vy);
  const auto& uy = test::kGhiaY;
  const double ug[] = {.84123,  .78871,  .73722,  .68717,  .23151,  .00332,  -.13641, -.20581,
                       -.21090, -.15662, -.10150, -.06434, -.04775, -.04192, -.03717};
  const auto& vx = test::kGhiaX;
  const double vg[] = {-.05906, -.07391, -.08864, -.10313, -.16914, -.22445, -.24533, .05454,
                       .17527,  .17507,  .16077,  .12317,  .10890,  .10091,  .09233};
  for (std::size_t k = 0; k < std::size(uy); ++k)
    EXPECT_NEAR(test::Interpolate(u, uy[k]), ug[k], uy[k] >= 0.95 ? 0.04 : 0.02) << "u at y " << uy[k];
  for (std::size_t k = 0; k < std::size(vx); ++k)
    EXPECT_NEAR(test::Interpolate(v, vx[k]), vg[k], 0.02) << "v at x " << vx[k];
  EXPECT_NEAR(test::Interpolate(u, .4531), -.21090, 0.05 * .21090);
  EXPECT_NEAR(test::Interpolate(v, .2344), .17527, 0.05 * .17527);
  EXPECT_NEAR(test::Interpolate(v, .8047), -.24533, 0.05 * .24533);
}

// In 3D (the unit cube in 6 x 27 tetrahedra): the convection of a linear
// field by a uniform velocity, and a uniform flow imposed on the boundary
// filling the cube from rest.
TEST(FlowSteps, UniformFlowThroughACube)
{
  const test::CubeGrid cube(3, true);
  test::FlowDomain f(cube.nodes, cube.sets, test::ScratchName("cube.dat"), 3, 0.2);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.KVs = 0.05;
  const double u[3] = {1.0, 0.5, -0.2};
  d.Vx = u[0], d.Vy = u[1], d.Vz = u[2];
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  const ReaVec phi = f.Field([](double x, double y, double z) { return x - 2 * y + 3 * z; });
  ReaVec product(static_cast<std::uint32_t>(d.NodeCount));
  d.ConvectiveA->Multiply(phi, product);
  for (std::uint32_t i = 1; i <= product.Length(); ++i)
    EXPECT_NEAR(product[i], (1.0 - 1.0 - 0.6) * d.LumpedMass[i], 1e-12);
  d.Vx = d.Vy = d.Vz = 0.0;
  for (int i = 1; i <= d.NodeCount; ++i) {
    const double x[3] = {*d.GiveNodeX(i, 1), *d.GiveNodeY(i, 1), *d.GiveNodeZ(i, 1)};
    if (std::none_of(x, x + 3, [](double c) { return c < 1e-9 || c > 1 - 1e-9; }))
      continue;
    ReaVec* const v[3] = {&d.Vx, &d.Vy, &d.Vz};
    ReaVec* const start[3] = {&d.Vx_, &d.Vy_, &d.Vz_};
    BitVec* const fixed[3] = {&d.FixedVx, &d.FixedVy, &d.FixedVz};
    for (int c = 0; c < 3; ++c) {
      fixed[c]->Set(i);
      (*v[c])[static_cast<std::uint32_t>(i)] = (*start[c])[static_cast<std::uint32_t>(i)] = u[c];
    }
  }
  for (int step = 0; step < 30; ++step)
    Step(d, 2);
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(d.NodeCount); ++i) {
    EXPECT_NEAR(d.Vx[i], u[0], 1e-4) << i;
    EXPECT_NEAR(d.Vy[i], u[1], 1e-4) << i;
    EXPECT_NEAR(d.Vz[i], u[2], 1e-4) << i;
  }
}

// In 3D with slip side walls (normal-velocity conditions, so the Z solve
// runs the velocity-boundary sweeps): a uniform inflow stays a plug flow.
TEST(FlowSteps, SlipWallsInACube)
{
  const test::CubeGrid cube(3, true);
  test::FlowDomain f(cube.nodes, cube.sets, test::ScratchName("cube.dat"), 3, 0.5);
  FluidDomain& d = *f;
  d.State.referenceVelocity = 1.0;
  d.KVs = 0.05;
  d.HasNormalOrLineConditions = 1;
  for (int i = 1; i <= d.NodeCount; ++i) {
    const double x[3] = {*d.GiveNodeX(i, 1), *d.GiveNodeY(i, 1), *d.GiveNodeZ(i, 1)};
    if (x[0] < 1e-9) {
      test::Prescribe(d, i, 1.0);
      d.FixedVz.Set(i);
    } else if (x[0] > 1 - 1e-9) {
      d.FixedPr.Set(i);
    } else {
      // An edge node keeps the normal of its first wall.
      for (int c = 1; c < 3; ++c)
        if ((x[c] < 1e-9 || x[c] > 1 - 1e-9) && d.NormalToSurface.IsFree(i)) {
          auto normal = std::make_unique<ReaVec>(3, 0.0);
          (*normal)[static_cast<std::uint32_t>(c + 1)] = 1.0;
          d.NormalVelocityNodes.Set(i);
          d.NormalToSurface.Put(i, std::move(normal));
          d.NormalVelocity.Put(i, std::make_unique<double>(0.0));
        }
    }
  }
  for (int step = 0; step < 30; ++step)
    Step(d, 2);
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(d.NodeCount); ++i) {
    EXPECT_NEAR(d.Vx[i], 1.0, 1e-3) << i;
    EXPECT_NEAR(d.Vy[i], 0.0, 1e-3) << i;
    EXPECT_NEAR(d.Vz[i], 0.0, 1e-3) << i;
  }
}

// The start-up pressure of a closed square under gravity with the origin
// on the top: 9.81 (1 - y), whatever the density; nothing without total
// pressure.
TEST(FlowSteps, HydrostaticStartUpPressure)
{
  const auto grid = test::TriangleGrid(11, 11);
  test::FlowDomain f(grid.first, grid.second, test::ScratchName("hydrostatic.dat"), 2);
  FluidDomain& d = *f;
  RunState& run = d.State;
  run.gravity[2] = -9.81;
  d.SolveInitialPressure();
  EXPECT_EQ(d.Pr.MaxAbs(), 0.0);
  run.useTotalPressure = 1;
  run.pressureOrigin.Resize(3, 0.0);
  run.pressureOrigin[2] = 1.0;
  run.pressureOriginGiven = 1;
  d.Dn = 1000.0;
  d.SolveInitialPressure();
  for (int i = 1; i <= d.NodeCount; ++i)
    EXPECT_NEAR(d.Pr[static_cast<std::uint32_t>(i)], 9.81 * (1.0 - *d.GiveNodeY(i, 1)), 1e-8 * 9.81) << i;
}

}  // namespace
}  // namespace fluvane
