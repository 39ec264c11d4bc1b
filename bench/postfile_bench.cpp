// Throughput of the result writers: one vector result on 10^6 nodes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "postfile/postinterface.h"

namespace {

// Measures how fast a vector result is written in the format given by the benchmark argument. Each
// iteration opens the file, writes a header and one row per node, and closes it again, so opening
// and closing count in the time. The same path is reused throughout and removed at the end.
void WriteVectorResult(benchmark::State& state)
{
  const int format = static_cast<int>(state.range(0));
  const int32_t nodes = 1000000;
  const std::string path = (std::filesystem::temp_directory_path() / "postfile_bench.res").string();
  for (auto _ : state) {
    if (postfile::PostOpenResultFile(path.c_str(), format) != 0) {
      // After SkipWithError the loop has to be left explicitly.
      state.SkipWithError("cannot open the result file");
      break;
    }
    postfile::PostBeginResult("Velocity", "Bench", 1, postfile::kPostVector, postfile::kPostOnNodes, nullptr, nullptr,
                              0, nullptr);
    for (int32_t node = 1; node <= nodes; ++node) {
      // s runs from 0.001 to 1000, so the rows differ from one another.
      const double s = 1e-3 * node;
      postfile::PostWriteVector(node, std::sin(s), std::cos(s), s);
    }
    postfile::PostEndResult();
    postfile::PostCloseResultFile();
  }
  std::remove(path.c_str());
  // Values per row as written: the binary form adds the modulus.
  const int64_t per_row = format == postfile::kPostBinary ? 4 : 3;
  // One iteration counts 4 million values in binary and 3 million in text.
  state.SetItemsProcessed(state.iterations() * nodes * per_row);
  state.SetLabel(format == postfile::kPostBinary        ? "binary"
                 : format == postfile::kPostAsciiZipped ? "zipped text"
                                                        : "text");
}

BENCHMARK(WriteVectorResult)
    ->Arg(postfile::kPostBinary)
    ->Arg(postfile::kPostAsciiZipped)
    ->Arg(postfile::kPostAscii)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
