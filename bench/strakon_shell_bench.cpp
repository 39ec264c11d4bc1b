// A whole static shell analysis of strakon, from the input text to the
// Vistrel results: a cylindrical roof panel of 4-noded quadrilaterals
// (radius 10 m, 60 degrees, length 20 m) under its own weight and a
// pressure, its straight edges fixed; six equations per node. Reports the
// time and share of each phase (reading, numbering, assembly, factorisation,
// solution, strengths, writing) with the automatic solver and with the
// skyline forced. The argument is the number of cells per side; 129 gives
// about 10^5 equations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "bench/strakonphases.h"

namespace {

using namespace strakonbench;

std::string Roof(int n, const char* solver)
{
  std::ostringstream s;
  s.precision(12);
  s << "problem type 3d\nSolver " << solver << "\nGravityDirection 0 0 -1\n"
    << "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\n";
  const double radius = 10.0, angle = std::acos(-1.0) / 3, length = 20.0;
  const auto node = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double a = angle * (static_cast<double>(i) / n - 0.5);
      s << node(i, j) << " " << radius * std::sin(a) << " " << length * j / n << " " << radius * std::cos(a) << "\n";
    }
  s << "end coordinates\nelements\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      s << j * n + i + 1 << " " << node(i, j) << " " << node(i + 1, j) << " " << node(i + 1, j + 1) << " "
        << node(i, j + 1) << " 1\n";
  s << "end elements\nmaterials\n1 E=3e10 nu=0.2 t=0.1 Weight=25000\nend\nconstraints\n";
  for (int j = 0; j <= n; ++j)
    for (int i : {0, n})
      s << node(i, j) << " 111111 0 0 0 0 0 0\n";
  s << "end\nstatic_load\nself_weight_loads\n";
  for (int e = 1; e <= n * n; ++e)
    s << e << "\n";
  s << "end\nend\nstatic_load\nlocal_pressure_loads\n";
  for (int e = 1; e <= n * n; e += 7)
    s << e << " 0 0 -2000\n";
  s << "end\nend\n";
  return s.str();
}

void BM_ShellInputToResults(benchmark::State& state, const char* solver)
{
  RunPhases(Roof(static_cast<int>(state.range(0)), solver), "/tmp/strakon_shell_bench.moravel.res", state);
}

BENCHMARK_CAPTURE(BM_ShellInputToResults, automatic, "Automatic")
    ->Arg(40)
    ->Arg(129)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ShellInputToResults, skyline, "SkyLine")
    ->Arg(40)
    ->Arg(129)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
