// Evaluation rate of a compiled user function of 20 instructions at 10^6
// points, as the solver evaluates material and boundary functions per node.
#include <benchmark/benchmark.h>

#include "fluvane/functions/checkcompiler.h"
#include "fluvane/functions/function.h"
#include "fluvane/functions/runstate.h"

namespace {

constexpr int kPoints = 1000000;

void BM_EvaluateAtPoints(benchmark::State& state)
{
  fluvane::Line line("2*x + 3*y - z/4 + sin(t)*cos(x) + abs(y)", 1);
  fluvane::CheckCompiler compiler;
  fluvane::Function f(compiler.Compile(line.GiveFirstWord()));
  // The rate below multiplies by a literal 20, so the compiled length is checked here.
  // SkipWithError does not return, but the benchmark loop then runs no iterations.
  if (f.GiveInstructions().Size() != 20)
    state.SkipWithError("expression is not 20 instructions");
  fluvane::EvaluationPoint point;
  point.t = 0.3;
  const fluvane::RunState run{};
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i) {
      // x rises from 0 to 0.999999 while y falls from 1 to 0.000001; i = 250000 gives 0.25 and
      // 0.75.
      point.x = i * 1e-6;
      point.y = 1.0 - i * 1e-6;
      point.z = 0.5;
      // Summing makes every evaluation contribute to the value handed to DoNotOptimize.
      sum += f.Evaluate(point, run);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["instructions/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kPoints * 20, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluateAtPoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
