// Whole fluvane runs from the data file to the result files, timed per run
// and per step: the lid-driven cavity example (41 x 41 nodes, Re 100) for 20
// steps and the k-epsilon box (the decaying turbulence example, 100 steps).
// The phases of one run are in its time table (".tim").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace {

namespace fs = std::filesystem;

// The example's data file with `steps` steps (results at the last) in a
// directory of its own.
fs::path ExampleFile(const std::string& name, int steps, const std::string& stepsText, const std::string& outputText)
{
  const fs::path dir = fs::temp_directory_path() / "fluvane_run_bench";
  fs::create_directories(dir);
  std::ifstream in(fs::path(EXAMPLES_DIR) / "fluvane" / name / (name + ".dat"));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  data.replace(data.find(stepsText), stepsText.size(), "Number_of_Steps " + std::to_string(steps));
  data.replace(data.find(outputText), outputText.size(), "OutPut_Step " + std::to_string(steps));
  std::ofstream(dir / (name + ".dat")) << data;
  return dir / (name + ".dat");
}

void RunExample(benchmark::State& state, const fs::path& file, int dimension, int steps)
{
  fs::current_path(file.parent_path());
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  for (auto _ : state) {
    fluvane::RunState run;
    run.spaceDimension = dimension;
    fluvane::Input input(file.filename().string());
    fluvane::Problem problem(&input, file.filename().string(), run);
    problem.Run();
  }
  state.counters["step"] = benchmark::Counter(double(steps) * double(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CavityRun(benchmark::State& state)
{
  RunExample(state, ExampleFile("cavity", 20, "Number_of_Steps 300", "OutPut_Step 300"), 2, 20);
}
BENCHMARK(BM_CavityRun)->Unit(benchmark::kMillisecond);

void BM_KEpsilonBoxRun(benchmark::State& state)
{
  RunExample(state, ExampleFile("decay", 100, "Number_of_Steps 100", "OutPut_Step 100"), 2, 100);
}
BENCHMARK(BM_KEpsilonBoxRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
