// Whole fluvane runs from the data file to the result files: the lid-driven
// cavity example (41 x 41 nodes, Re 100) for 20 steps, timed per run and
// per step. The phases of one run are in its time table (".tim").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fluvane/base/clock.h"
#include "fluvane/base/error.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSteps = 20;

// The cavity data file with 20 steps in a directory of its own.
fs::path CavityFile()
{
  const fs::path dir = fs::temp_directory_path() / "fluvane_run_bench";
  fs::create_directories(dir);
  std::ifstream in(fs::path(EXAMPLES_DIR) / "fluvane/cavity/cavity.dat");
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string steps = "Number_of_Steps 300";
  data.replace(data.find(steps), steps.size(), "Number_of_Steps " + std::to_string(kSteps));
  const std::string output = "OutPut_Step 300";
  data.replace(data.find(output), output.size(), "OutPut_Step " + std::to_string(kSteps));
  std::ofstream(dir / "cavity.dat") << data;
  return dir / "cavity.dat";
}

void BM_CavityRun(benchmark::State& state)
{
  const fs::path file = CavityFile();
  fs::current_path(file.parent_path());
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  for (auto _ : state) {
    fluvane::ProgramRunState() = fluvane::RunState{};
    fluvane::ProgramRunState().spaceDimension = 2;
    fluvane::Input input(file.filename().string());
    fluvane::Problem problem(&input, file.filename().string());
    problem.Run();
  }
  state.counters["step"] = benchmark::Counter(double(kSteps) * double(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CavityRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
