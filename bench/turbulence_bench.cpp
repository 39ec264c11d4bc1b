// One turbulent step of the standard k-epsilon model on the unit cube cut
// into 46^3 cubes of six tetrahedra (103823 nodes), in the nodal and the
// elemental assembly mode, with its parts: the assembly of the two systems
// (k and epsilon) and their two solves; the rest of the step is the
// difference.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/alloc.h"
#include "ground/base/error.h"

namespace {

using fluvane::FluidDomain;
using fluvane::ReaVec;

// 46 cubes along an edge put 47 nodes on it, hence 47^3 = 103823 nodes and 6 * 46^3 = 584016
// tetrahedra; both grow with the cube of this number.
constexpr int kCubes = 46;

// The cube with a swirling velocity, k = 1 and L = 0.1, built once.
FluidDomain& Cube()
{
  // Shared by all three benchmarks, so what one of them leaves in the domain is what the next one
  // finds. They each fetch it before their timed loop, which keeps the building out of the
  // measurements. The double dereference goes through the pointer and then through HandDomain to
  // its FluidDomain.
  static std::unique_ptr<fluvane::test::HandDomain> cached;
  if (cached)
    return **cached;
  fluvane::SetVerbosity(2);
  fluvane::AllocInit(1 << 24);
  const fluvane::test::CubeGrid grid(kCubes, true);
  // The file is needed only while the domain is constructed and is deleted right after.
  const std::string file = (std::filesystem::temp_directory_path() / "turbulence_bench_sets.dat").string();
  cached = std::make_unique<fluvane::test::HandDomain>(grid.nodes, grid.sets, file);
  std::filesystem::remove(file);
  FluidDomain& d = **cached;
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  // Sized by hand because the benchmarks call single steps of the solver directly. The entries run
  // from 1 to n, as the node loop below uses them.
  for (ReaVec* v : {&d.Vx,
                    &d.Vy,
                    &d.Vz,
                    &d.Vx_,
                    &d.Vy_,
                    &d.Vz_,
                    &d.KVs,
                    &d.Vt,
                    &d.KE,
                    &d.KE_,
                    &d.EP,
                    &d.EP_,
                    &d.PK,
                    &d.Ds,
                    &d.Tau,
                    &d.TauV,
                    &d.WallCoefficient,
                    &d.ElementSize,
                    &d.LumpedMass,
                    &d.InvLumpedMass,
                    &d.WorkX})
    v->Resize(n, 0.0);
  for (auto* b : {&d.FixedKE, &d.FixedTurbulence, &d.WallNodes, &d.SymmetryNodes})
    b->Resize(n);
  for (auto* m : {&d.SystemMatrix, &d.ConvectiveA, &d.ConvectiveB})
    *m = std::make_unique<fluvane::SystemSparseMatrix>(*d.Structure);
  d.AssembleSystemMatrixes();
  // Nodes count from 1. The flow turns about the vertical axis through the middle of the cube and
  // rises with z: a node at (1, 0.5, 1) has x = 0.5, y = 0, z = 1, so its velocity is (0, 0.5,
  // 0.1) and its PK is 0.01 * 1.25 = 0.0125.
  for (int i = 1; i <= d.NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    const double x = *d.GiveNodeX(i, 1) - 0.5, y = *d.GiveNodeY(i, 1) - 0.5, z = *d.GiveNodeZ(i, 1);
    d.Vx[k] = -y, d.Vy[k] = x, d.Vz[k] = 0.1 * z;
    d.PK[k] = 0.01 * (1.0 + x * x);
  }
  d.KVs = 1e-5;
  d.KE = d.KE_ = 1.0;
  // Epsilon is 0.09 * k^1.5 / L = 0.9 for k = 1 and L = 0.1. The eddy viscosity set next agrees
  // with it: 0.09 * k^2 / epsilon = 0.09 / 0.9 = 0.1.
  d.EP = d.EP_ = 0.09 / 0.1;
  d.Vt = 0.1;
  d.Ds = 1.0;
  d.EquationFlags[fluvane::equation::Velocity] = d.EquationFlags[fluvane::equation::Turbulence] =
      d.EquationFlags[fluvane::equation::KEpsilon] = 1;
  d.TurbulenceSmoothing = 1;
  d.TBAdvecStab = 1;
  d.MinTauVRatio = 0.025;
  d.MaxTauVRatio = 25.0;
  // The inverses are stored beside the steps, so the two lines must change together: 1 / 0.01 =
  // 100.
  d.Dt = d.DtTheta = 0.01;
  d.InvDt = d.InvDtTheta = 100.0;
  // Convection makes the matrix unsymmetric, which rules out plain conjugate gradients.
  d.ConvectionDiffusionSolver =
      std::make_unique<fluvane::Solver>(fluvane::Solver::BiConjugateGradient, 1e-8, 500, "cd");
  fluvane::RunState& run = d.State;
  run.referenceVelocity = 1.0;
  for (int e : {6, 7, 11}) {
    run.minLimits[static_cast<std::size_t>(e)] = 1e-10;
    run.maxLimits[static_cast<std::size_t>(e)] = 1e10;
  }
  return d;
}

// Argument 2 selects the elemental mode and 1 the nodal one. The mode is written into the shared
// domain, so a benchmark has to call this before its own work or it would run in the mode of the
// one before.
void SetMode(benchmark::State& state)
{
  Cube().State.assemblingType = static_cast<int>(state.range(0));
  state.SetLabel(state.range(0) == 2 ? "elemental" : "nodal");
  state.counters["nodes"] = Cube().NodeCount;
}

// The whole step; the nodal mode rebuilds its convective matrices first, as
// each nonlinear iteration does.
void BM_KEpsilonStep(benchmark::State& state)
{
  FluidDomain& d = Cube();
  SetMode(state);
  for (auto _ : state) {
    // Starts every iteration from the same k and epsilon, so that the work does not depend on how
    // many iterations have run; the two copies are part of the measured time.
    d.KE = d.KE_;
    d.EP = d.EP_;
    if (state.range(0) != 2)
      d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
    d.SolveKEpsilonModel();
  }
}

// The two systems of the step (k and epsilon).
void BM_KEpsilonAssembly(benchmark::State& state)
{
  FluidDomain& d = Cube();
  SetMode(state);
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  ReaVec diffusivity(n, 1e-3), source(n, 0.01), reaction(n, 1.0), rhs(n), ones(n, 1.0);
  for (auto _ : state) {
    if (state.range(0) == 2) {
      for (ReaVec* phi : {&d.KE_, &d.EP_})
        d.AssembleConvectionDiffusionSystem(*phi, ones, ones, source, diffusivity, reaction, rhs);
    } else {
      // One calculation of the convective matrices serves both systems, since k and epsilon are
      // carried by the same velocity.
      d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
      for (ReaVec* phi : {&d.KE, &d.EP})
        d.SetupTransport(*phi, *phi, source, diffusivity, reaction, rhs, 1);
    }
  }
}

// Two in-place solves of an assembled turbulence system.
void BM_KEpsilonSolves(benchmark::State& state)
{
  FluidDomain& d = Cube();
  SetMode(state);
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  ReaVec diffusivity(n, 1e-3), source(n, 0.01), reaction(n, 1.0), rhs(n), ones(n, 1.0);
  // The system is assembled once, outside the timed loop, and only for epsilon; both solves below
  // use it.
  if (state.range(0) == 2) {
    d.AssembleConvectionDiffusionSystem(d.EP_, ones, ones, source, diffusivity, reaction, rhs);
  } else {
    d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
    d.SetupTransport(d.EP, d.EP_, source, diffusivity, reaction, rhs, 1);
  }
  for (auto _ : state)
    for (int k = 0; k < 2; ++k) {
      // Fresh copies give each solve the same right-hand side and the same starting vector;
      // without them an in-place solve could start from the previous solution and finish early.
      // The copying is timed too.
      ReaVec b = rhs, x = d.EP;
      d.ConvectionDiffusionSolver->SolveInPlace(b, x, *d.SystemMatrix, 1, "bench", d.LumpedMass);
    }
}

BENCHMARK(BM_KEpsilonStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEpsilonAssembly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEpsilonSolves)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
