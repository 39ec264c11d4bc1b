// A whole static frame analysis of strakon, from the input text to the
// Vistrel results: a tower of 4 x 4 columns per storey with beams along
// both axes, fixed at the ground, two combined load cases. Reports the
// time of each phase and its share: reading, numbering, assembly (matrix
// structure and stiffness), factorisation, solution (loads, constraints
// and substitution of both cases), strengths and reactions, and writing.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench/strakonphases.h"

namespace {

using namespace strakonbench;

constexpr int Side = 4;

std::string Tower(int storeys)
{
  std::ostringstream s;
  const auto node = [](int level, int i, int j) { return level * Side * Side + j * Side + i + 1; };
  s << "problem type 3d\nSolver SkyLine\nNumOfDivisions 4\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int l = 0; l <= storeys; ++l)
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i)
        s << node(l, i, j) << " " << 5.0 * i << " " << 5.0 * j << " " << 3.0 * l << "\n";
  s << "end coordinates\nelements\n";
  int e = 0;
  for (int l = 1; l <= storeys; ++l)
    for (int j = 0; j < Side; ++j)
      for (int i = 0; i < Side; ++i) {
        s << ++e << " " << node(l - 1, i, j) << " " << node(l, i, j) << " 1\n";
        if (i + 1 < Side)
          s << ++e << " " << node(l, i, j) << " " << node(l, i + 1, j) << " 2\n";
        if (j + 1 < Side)
          s << ++e << " " << node(l, i, j) << " " << node(l, i, j + 1) << " 2\n";
      }
  s << "end elements\ncombined_load_cases\nactive\ncombined_load name=Gravity\n1.0, Dead\nend\n"
    << "combined_load name=Storm\n1.0, Dead, 1.0, Wind\nend\nend\n"
    << "materials\n1 E=2.1e11 Iy=2e-3 Iz=2e-3 G=8.1e10 J=3e-3 A=0.2\n"
    << "2 E=2.1e11 Iy=8e-4 Iz=2e-4 G=8.1e10 J=1e-4 A=0.08\nend\nconstraints\n";
  for (int n = 1; n <= Side * Side; ++n)
    s << n << " 111111 0 0 0 0 0 0\n";
  s << "end\nnodal_point_loads\n";
  for (int l = 1; l <= storeys; ++l)
    for (int n = 1; n <= Side * Side; ++n) {
      s << node(l, 0, 0) + n - 1 << " 0 0 -20000 0 0 0 name=Dead\n";
      s << node(l, 0, 0) + n - 1 << " 3000 1000 0 0 0 0 name=Wind\n";
    }
  s << "end\n";
  return s.str();
}

void BM_FrameInputToResults(benchmark::State& state)
{
  RunPhases(Tower(static_cast<int>(state.range(0))), "/tmp/strakon_frame_bench.moravel.res", state);
}

BENCHMARK(BM_FrameInputToResults)->Arg(60)->Arg(1042)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
