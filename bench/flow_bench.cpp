// One coupled time step of the lid-driven cavity at Re 100 on 201 x 201
// nodes (80 000 linear triangles), dt 0.005, from a developed field: the
// whole step (reference values with the convective assembly, momentum and
// pressure, projection) and its parts, so that their shares can be read off.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fluvane/domain/model/flowcore_testing.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/error.h"

namespace {

using fluvane::FluidDomain;
using fluvane::ReaVec;

struct Cavity {
  Cavity()
  {
    const auto grid = fluvane::test::TriangleGrid(201, 201);
    const std::string file = (std::filesystem::temp_directory_path() / "flow_bench_sets.dat").string();
    flow = std::make_unique<fluvane::test::FlowDomain>(grid.first, grid.second, file, 2, 0.02);
    std::filesystem::remove(file);
    FluidDomain& d = **flow;
    // The solvers a data file without solver cards gets.
    d.ConvectionDiffusionSolver = std::make_unique<fluvane::Solver>(1, 1e-10, 300, "Convection-Difussion solver");
    d.DiffusionSolver = std::make_unique<fluvane::Solver>(3, 1e-10, 300, "Diffusion solver");
    d.KVs = 0.01;
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0) {
        const auto k = static_cast<std::uint32_t>(i);
        d.FixedVx.Set(i);
        d.FixedVy.Set(i);
        d.Vx[k] = d.Vx_[k] = y == 1.0 && x > 0.0 && x < 1.0 ? 1.0 : 0.0;
      }
    }
    d.State.totalFluidVolume = d.LumpedMass.Sum();
    d.State.referenceLength = 1.0;
    total = std::make_unique<fluvane::TotalDomain>(&d, nullptr, nullptr, nullptr, d.State);
    // Developed enough for representative solver work: 2 s of flow.
    for (int step = 0; step < 100; ++step)
      Step();
    d.Dt = d.DtTheta = 0.005;
    d.InvDt = d.InvDtTheta = 200.0;
    Save();
  }

  void Step()
  {
    FluidDomain& d = **flow;
    total->BeginIteration();
    total->SolveCoupled();
    total->SolvePostUncoupled();
    d.Vx_ = d.Vx;
    d.Vy_ = d.Vy;
    d.Prc = d.Pr;
  }
  void Save()
  {
    FluidDomain& d = **flow;
    saved[0] = d.Vx, saved[1] = d.Vy, saved[2] = d.Pr;
  }
  void Restore()
  {
    FluidDomain& d = **flow;
    d.Vx = d.Vx_ = saved[0], d.Vy = d.Vy_ = saved[1], d.Pr = d.Prc = saved[2];
  }

  std::unique_ptr<fluvane::test::FlowDomain> flow;
  std::unique_ptr<fluvane::TotalDomain> total;
  ReaVec saved[3];
};

Cavity& Shared()
{
  fluvane::SetVerbosity(2);
  static Cavity cavity;
  return cavity;
}

// Runs part on the developed field, restored before every repetition.
template <class Part>
void Timed(benchmark::State& state, Part part)
{
  Cavity& c = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    c.Restore();
    state.ResumeTiming();
    part(c, **c.flow);
  }
  state.counters["nodes"] = (**c.flow).NodeCount;
}

void BM_CavityStep(benchmark::State& state)
{
  Timed(state, [](Cavity& c, FluidDomain&) { c.Step(); });
}
void BM_ConvectiveAssembly(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz); });
}
void BM_MomentumBuild(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.BuildMomentumSystem(); });
}
void BM_VelocitySolveX(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.SolveVelocityX(0); });
}
void BM_VelocitySolveY(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.SolveVelocityY(0); });
}
void BM_PressureSolve(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.SolvePressure(0); });
}
void BM_Projection(benchmark::State& state)
{
  Timed(state, [](Cavity&, FluidDomain& d) { d.SolveVelocityProjection(); });
}

// The parts in the order of a step: each leaves the system the next reads.
BENCHMARK(BM_CavityStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvectiveAssembly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MomentumBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocitySolveX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VelocitySolveY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressureSolve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Projection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
