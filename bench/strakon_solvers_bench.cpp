// Skyline LDLt factorise-and-solve and the skyline eigen solver on a 2D
// plate-like stiffness (two degrees per node, four-node elements, rows of
// nodes numbered along the short side), side by side with Eigen's
// SimplicialLDLT and Spectra's shift-invert Lanczos on the identical matrix.
// Like with like: the skyline's profile set-up and Eigen's ordering and
// symbolic analysis both stay outside the timed loop; the factorisation (with
// one solve, as the skyline's Solve factorises on first use) and a solve with
// the factors are timed apart. The flop rate counts the multiply-adds of the
// work timed, from the skyline's profile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ground/base/threads.h"
#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsedirect.h"

#ifdef HAVE_EIGEN
#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#if __has_include(<Spectra/SymEigsShiftSolver.h>)
#include <Spectra/MatOp/SparseSymShiftSolve.h>
#include <Spectra/SymEigsShiftSolver.h>
#define HAVE_SPECTRA 1
#endif
#endif

namespace {

using namespace strakon;

// Nodes on a square grid of side nodes, element matrix kron(L4, [[2,1],[1,2]])
// of the bilinear Laplacian, plus a small diagonal foundation that makes the
// matrix positive definite without constraints.
struct Plate {
  explicit Plate(int32_t side) : side(side), n(2 * side * side), element(8, 8)
  {
    const double L[4][4] = {{4, -1, -2, -1}, {-1, 4, -1, -2}, {-2, -1, 4, -1}, {-1, -2, -1, 4}};
    const double C[2][2] = {{2, 1}, {1, 2}};
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 2; ++r)
          for (int s = 0; s < 2; ++s)
            element(2 * a + r + 1, 2 * b + s + 1) = L[a][b] / 6.0 * C[r][s];
  }
  int32_t Node(int32_t x, int32_t y) const { return y * side + x + 1; }
  void Elements(auto f) const
  {
    for (int32_t y = 0; y + 1 < side; ++y)
      for (int32_t x = 0; x + 1 < side; ++x) {
        const int32_t nodes[4] = {Node(x, y), Node(x + 1, y), Node(x + 1, y + 1), Node(x, y + 1)};
        f(nodes);
      }
  }
  // Declares, allocates and fills s.
  void Assemble(LinearSolver& s) const
  {
    Elements([&](const int32_t* nodes) {
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
          s.ConnectNodes(nodes[a], nodes[b], 2);
    });
    s.AllocMatrix();
    Elements([&](const int32_t* nodes) {
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
          s.AddSubMatriu(2 * nodes[a] - 1, 2 * nodes[b] - 1, element, 2 * a + 1, 2 * b + 1, 2 * a + 2, 2 * b + 2);
    });
    for (int32_t d = 1; d <= n; ++d)
      s.AddToDiagonal(d, Foundation);
  }
  std::unique_ptr<SkyMatriu> Skyline() const
  {
    auto s = std::make_unique<SkyMatriu>(n);
    Assemble(*s);
    return s;
  }
#ifdef HAVE_EIGEN
  Eigen::SparseMatrix<double> Eigen() const
  {
    std::vector<Eigen::Triplet<double>> t;
    Elements([&](const int32_t* nodes) {
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
          for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
              t.emplace_back(2 * nodes[a] - 2 + r, 2 * nodes[b] - 2 + s, element(2 * a + r + 1, 2 * b + s + 1));
    });
    for (int32_t d = 0; d < n; ++d)
      t.emplace_back(d, d, Foundation);
    Eigen::SparseMatrix<double> A(n, n);
    A.setFromTriplets(t.begin(), t.end());
    return A;
  }
#endif

  static constexpr double Foundation = 1e-3;
  int32_t side;
  int32_t n;
  Matriu element;
};

// Multiply-adds of the skyline factorisation, counted from the profile: for
// every stored pair (i, j) the overlap of columns i and j above row i.
double FactorFlops(const SkyMatriu& s)
{
  double flops = 0.0;
  for (int32_t j = 1; j <= s.GiveSize(); ++j)
    for (int32_t d = 1; d < s.Height(j); ++d)
      flops += 2.0 * std::min(s.Height(j) - 1 - d, s.Height(j - d) - 1) + 1.0;
  return flops;
}

// Multiply-adds of one forward and one backward substitution with the factors.
double SubstituteFlops(const SkyMatriu& s)
{
  double flops = 0.0;
  for (int32_t j = 1; j <= s.GiveSize(); ++j)
    flops += 4.0 * (s.Height(j) - 1) + 1.0;
  return flops;
}

ReaVec Load(int32_t n)
{
  ReaVec b(n);
  for (int32_t i = 0; i < n; ++i)
    b[i] = std::sin(0.01 * i);
  return b;
}

int32_t SideFor(int64_t equations)
{
  return static_cast<int32_t>(std::lround(std::sqrt(equations / 2.0)));
}

void BM_SkylineFactorSolve(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  double flops = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SkyMatriu> s = plate.Skyline();
    flops = FactorFlops(*s) + SubstituteFlops(*s);
    ReaVec b = Load(plate.n);
    state.ResumeTiming();
    if (s->Solve(b, nullptr) != 0)
      state.SkipWithError("factorisation failed");
    benchmark::DoNotOptimize(b.Data());
  }
  state.counters["equations"] = plate.n;
  state.counters["flops"] = flops;
  state.counters["FLOP/s"] = benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SkylineFactorSolve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkylineSolve(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  std::unique_ptr<SkyMatriu> s = plate.Skyline();
  ReaVec b = Load(plate.n);
  if (s->Solve(b, nullptr) != 0)
    state.SkipWithError("factorisation failed");
  const double flops = SubstituteFlops(*s);
  for (auto _ : state) {
    b = Load(plate.n);
    s->Solve(b, nullptr);
    benchmark::DoNotOptimize(b.Data());
  }
  state.counters["equations"] = plate.n;
  state.counters["FLOP/s"] = benchmark::Counter(flops, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SkylineSolve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef HAVE_EIGEN
// Ordering and symbolic analysis once, outside the timed loop, as the
// skyline's profile.
template <class Ordering>
void EigenFactorSolve(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  const Eigen::SparseMatrix<double> A = plate.Eigen();
  const ReaVec load = Load(plate.n);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(load.Data(), plate.n);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Ordering> ldlt;
  ldlt.analyzePattern(A);
  for (auto _ : state) {
    ldlt.factorize(A);
    if (ldlt.info() != Eigen::Success)
      state.SkipWithError("factorisation failed");
    Eigen::VectorXd x = ldlt.solve(b);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["equations"] = plate.n;
}

template <class Ordering>
void EigenSolve(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  const Eigen::SparseMatrix<double> A = plate.Eigen();
  const ReaVec load = Load(plate.n);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(load.Data(), plate.n);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Ordering> ldlt(A);
  if (ldlt.info() != Eigen::Success)
    state.SkipWithError("factorisation failed");
  for (auto _ : state) {
    Eigen::VectorXd x = ldlt.solve(b);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["equations"] = plate.n;
}

void BM_EigenSimplicialLDLTFactorSolve(benchmark::State& state)
{
  EigenFactorSolve<Eigen::AMDOrdering<int>>(state);
}
BENCHMARK(BM_EigenSimplicialLDLTFactorSolve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EigenSimplicialLDLTSolve(benchmark::State& state)
{
  EigenSolve<Eigen::AMDOrdering<int>>(state);
}
BENCHMARK(BM_EigenSimplicialLDLTSolve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same factorisation in the skyline's own (banded) order.
void BM_EigenNaturalOrderFactorSolve(benchmark::State& state)
{
  EigenFactorSolve<Eigen::NaturalOrdering<int>>(state);
}
BENCHMARK(BM_EigenNaturalOrderFactorSolve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The subspace iteration's block solve for ten modes (18 vectors) with the
// supernodal factors, on the given number of threads; the time is the
// forward and backward sweeps with the permutations around them.
void BM_SparseDirectBlockSolve(benchmark::State& state)
{
  constexpr int32_t Block = 18;
  const Plate plate(SideFor(state.range(0)));
  const int threads = fluvane::ThreadCount();
  fluvane::SetThreadCount(static_cast<int>(state.range(1)));
  SparseDirectSolver s(plate.n);
  plate.Assemble(s);
  if (s.FactorLDLt(nullptr) != 0)
    state.SkipWithError("factorisation failed");
  std::vector<double> block(static_cast<std::size_t>(plate.n) * Block);
  for (auto _ : state) {
    for (std::size_t e = 0; e < block.size(); ++e)
      block[e] = std::sin(0.01 * static_cast<double>(e));
    s.SolveBlock(block.data(), Block);
    benchmark::DoNotOptimize(block.data());
  }
  fluvane::SetThreadCount(threads);
  state.counters["equations"] = plate.n;
  state.counters["factor entries"] = static_cast<double>(s.Factors().FactorEntries());
}
BENCHMARK(BM_SparseDirectBlockSolve)
    ->ArgsProduct({{100000, 400000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

constexpr int32_t Modes = 10;

// Ten lowest modes with unit lumped masses; the lowest frequency is reported.
void BM_SkylineEigenModes(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  ReaVec lumped(plate.n);
  lumped = 1.0;
  ReaVec frequencies(Modes);
  std::vector<ReaVec> modes(Modes, ReaVec(plate.n));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<SkyMatriu> s = plate.Skyline();
    for (ReaVec& m : modes)
      m = 0.0;
    state.ResumeTiming();
    s->EigenSolve(nullptr, lumped, frequencies, modes.data(), Modes, nullptr);
  }
  state.counters["equations"] = plate.n;
  state.counters["omega1"] = frequencies[0];
  state.counters["omega10"] = frequencies[Modes - 1];
}
BENCHMARK(BM_SkylineEigenModes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef HAVE_SPECTRA
void BM_SpectraShiftInvertModes(benchmark::State& state)
{
  const Plate plate(SideFor(state.range(0)));
  const Eigen::SparseMatrix<double> A = plate.Eigen();
  Eigen::VectorXd lambda;
  for (auto _ : state) {
    Spectra::SparseSymShiftSolve<double> op(A);
    Spectra::SymEigsShiftSolver<Spectra::SparseSymShiftSolve<double>> eigs(op, Modes, 2 * Modes + 1, 0.0);
    eigs.init();
    eigs.compute(Spectra::SortRule::LargestMagn, 1000, 1e-10, Spectra::SortRule::SmallestAlge);
    if (eigs.info() != Spectra::CompInfo::Successful)
      state.SkipWithError("not converged");
    lambda = eigs.eigenvalues();
  }
  state.counters["equations"] = plate.n;
  state.counters["omega1"] = std::sqrt(lambda[0]);
  state.counters["omega10"] = std::sqrt(lambda[Modes - 1]);
}
BENCHMARK(BM_SpectraShiftInvertModes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
