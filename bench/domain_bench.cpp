// Nodal operator assembly of a fluid domain: the unit cube cut into n^3
// cubes, each split into six linear tetrahedra (closed form) or kept as an
// 8-node hexahedron (Gauss rule of 8 points); elements per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fluvane/domain/model/domain_testing.h"
#include "ground/base/error.h"

namespace {

using fluvane::test::CubeGrid;
using fluvane::test::HandDomain;

// Built once per shape: reading a million elements from text takes longer
// than assembling them.
HandDomain& Cube(int n, bool tetrahedra)
{
  static std::unique_ptr<HandDomain> cached;
  static int cachedN = 0;
  static bool cachedTetrahedra = false;
  if (!cached || cachedN != n || cachedTetrahedra != tetrahedra) {
    cached.reset();
    const CubeGrid grid(n, tetrahedra);
    const std::string file = (std::filesystem::temp_directory_path() / "domain_bench_sets.dat").string();
    cached = std::make_unique<HandDomain>(grid.nodes, grid.sets, file);
    std::filesystem::remove(file);
    cachedN = n;
    cachedTetrahedra = tetrahedra;
  }
  return *cached;
}

void Assemble(benchmark::State& state, bool tetrahedra)
{
  fluvane::SetVerbosity(2);
  const int n = static_cast<int>(state.range(0));
  HandDomain& domain = Cube(n, tetrahedra);
  for (auto _ : state)
    domain->AssembleSystemMatrixes();
  const double elements = (tetrahedra ? 6.0 : 1.0) * n * n * n;
  state.counters["elements"] = elements;
  state.counters["elements/s"] = benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AssembleSystemTetrahedra(benchmark::State& state)
{
  Assemble(state, true);
}
void BM_AssembleSystemHexahedra(benchmark::State& state)
{
  Assemble(state, false);
}

// 6 * 55^3 = 998250 tetrahedra; the hexahedra of the same cube.
BENCHMARK(BM_AssembleSystemTetrahedra)->Arg(20)->Arg(55)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssembleSystemHexahedra)->Arg(20)->Arg(55)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
