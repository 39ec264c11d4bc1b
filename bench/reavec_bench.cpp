// Vector kernels of the flow solver's solvers: axpy, scalar product, a
// three-operand update, and work vectors from the memory pool against heap
// vectors. With Eigen present, the same loops through Eigen for comparison.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "ground/base/alloc.h"
#include "ground/base/reavec.h"

#ifdef HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

using fluvane::PoolReaVec;
using fluvane::ReaVec;

// Measures vector operations at three lengths, from a thousand to a million entries, which Sizes
// attaches to every benchmark here. The kernels build their operands before the timed loop and
// report entries per second. The two work-vector benchmarks instead create and destroy vectors
// inside the loop, so their times are to be compared directly.
void Sizes(benchmark::internal::Benchmark* b)
{
  b->Arg(1000)->Arg(100000)->Arg(1000000);
}

void AddScaled(benchmark::State& state)
{
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ReaVec x(n, 1.5);
  ReaVec y(n, 0.5);
  for (auto _ : state) {
    // y is not reset between iterations; it keeps growing by 0.0015 per pass.
    y.AddScaled(x, 1e-3);
    benchmark::DoNotOptimize(y.Data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(AddScaled)->Apply(Sizes);

void Dot(benchmark::State& state)
{
  const auto n = static_cast<std::uint32_t>(state.range(0));
  const ReaVec x(n, 1.5);
  const ReaVec y(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(ReaVec::Dot(x, y));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Dot)->Apply(Sizes);

void BDF2Step(benchmark::State& state)
{
  const auto n = static_cast<std::uint32_t>(state.range(0));
  ReaVec v(n, 1.0);
  ReaVec old(n, 0.5);
  const ReaVec rate(n, 0.25);
  for (auto _ : state) {
    v.BDF2Step(old, rate, 1e-3);
    benchmark::DoNotOptimize(v.Data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BDF2Step)->Apply(Sizes);

// Six work vectors per solve, as an iterative solver takes them.
void WorkVectorsFromPool(benchmark::State& state)
{
  const auto n = static_cast<std::uint32_t>(state.range(0));
  // Any pool left from before is released first, so that the new one is sized for this n.
  fluvane::AllocRelease();
  // 96 n is twice the 48 n bytes held by six vectors of n doubles. At n = 1000000 it is 96
  // million, well within 32 bits; beyond about 22 million entries it would no longer fit.
  fluvane::AllocInit(static_cast<std::int32_t>(12 * 8 * n));
  for (auto _ : state) {
    fluvane::AllocReset();
    for (int i = 0; i < 6; ++i) {
      // Each vector dies at the end of its pass, so none is alive when AllocReset runs again.
      PoolReaVec w(n);
      benchmark::DoNotOptimize(w.Data());
    }
  }
  fluvane::AllocRelease();
}
BENCHMARK(WorkVectorsFromPool)->Apply(Sizes);

void WorkVectorsFromHeap(benchmark::State& state)
{
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < 6; ++i) {
      ReaVec w(n);
      benchmark::DoNotOptimize(w.Data());
    }
  }
}
BENCHMARK(WorkVectorsFromHeap)->Apply(Sizes);

#ifdef HAVE_EIGEN
void EigenAddScaled(benchmark::State& state)
{
  const auto n = state.range(0);
  const Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 1.5);
  Eigen::VectorXd y = Eigen::VectorXd::Constant(n, 0.5);
  for (auto _ : state) {
    // Eigen evaluates the whole expression in one loop, without a temporary for the scaled vector.
    y += 1e-3 * x;
    benchmark::DoNotOptimize(y.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(EigenAddScaled)->Apply(Sizes);

void EigenDot(benchmark::State& state)
{
  const auto n = state.range(0);
  const Eigen::VectorXd x = Eigen::VectorXd::Constant(n, 1.5);
  const Eigen::VectorXd y = Eigen::VectorXd::Constant(n, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(x.dot(y));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(EigenDot)->Apply(Sizes);
#endif

}  // namespace

BENCHMARK_MAIN();
