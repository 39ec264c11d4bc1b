// A whole static shell analysis of strakon, from the input text to the
// Vistrel results: a cylindrical roof panel of 4-noded quadrilaterals
// (radius 10 m, 60 degrees, length 20 m) under its own weight and a
// pressure, its straight edges fixed; six equations per node. Reports the
// time and share of each phase (reading, numbering, assembly, factorisation,
// solution, strengths, writing) with the automatic solver and with the
// skyline forced. The argument is the number of cells per side; 129 gives
// about 10^5 equations. Where CalculiX (ccx, Debian calculix-ccx) is
// installed, the same roof as a ccx deck of S4 shells, from writing the deck
// to ccx's results, is timed beside it (ccx turns each S4 into a brick of
// two node layers, 6 translations per shell node); without ccx that case is
// skipped. CalculiX is an independent program run as a reference peer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "bench/strakonphases.h"

namespace {

using namespace strakonbench;

constexpr double Radius = 10.0, Length = 20.0;
const double Angle = std::acos(-1.0) / 3;

// The roof's node points, element corners and fixed straight edges, given to
// the writers of each program's input.
struct RoofMesh {
  int n;
  int Node(int i, int j) const { return j * (n + 1) + i + 1; }
  void ForEachNode(const std::function<void(int, double, double, double)>& f) const
  {
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const double a = Angle * (static_cast<double>(i) / n - 0.5);
        f(Node(i, j), Radius * std::sin(a), Length * j / n, Radius * std::cos(a));
      }
  }
  void ForEachElement(const std::function<void(int, int, int, int, int)>& f) const
  {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        f(j * n + i + 1, Node(i, j), Node(i + 1, j), Node(i + 1, j + 1), Node(i, j + 1));
  }
  void ForEachFixed(const std::function<void(int)>& f) const
  {
    for (int j = 0; j <= n; ++j)
      for (int i : {0, n})
        f(Node(i, j));
  }
};

std::string Roof(int n, const char* solver)
{
  std::ostringstream s;
  s.precision(12);
  const RoofMesh mesh{n};
  s << "problem type 3d\nSolver " << solver << "\nGravityDirection 0 0 -1\n"
    << "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\n";
  mesh.ForEachNode([&s](int k, double x, double y, double z) { s << k << " " << x << " " << y << " " << z << "\n"; });
  s << "end coordinates\nelements\n";
  mesh.ForEachElement(
      [&s](int e, int a, int b, int c, int d) { s << e << " " << a << " " << b << " " << c << " " << d << " 1\n"; });
  s << "end elements\nmaterials\n1 E=3e10 nu=0.2 t=0.1 Weight=25000\nend\nconstraints\n";
  mesh.ForEachFixed([&s](int k) { s << k << " 111111 0 0 0 0 0 0\n"; });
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

// The roof as a CalculiX deck: S4 shells, the same material, self weight as
// gravity on a density of 25000 / 9.81, the pressure on every seventh
// element, both straight edges fixed; displacements and stresses written.
std::string RoofDeck(int n)
{
  std::ostringstream s;
  s.precision(12);
  const RoofMesh mesh{n};
  s << "*NODE\n";
  mesh.ForEachNode([&s](int k, double x, double y, double z) { s << k << "," << x << "," << y << "," << z << "\n"; });
  s << "*ELEMENT,TYPE=S4,ELSET=EALL\n";
  mesh.ForEachElement(
      [&s](int e, int a, int b, int c, int d) { s << e << "," << a << "," << b << "," << c << "," << d << "\n"; });
  s << "*ELSET,ELSET=PRESSED\n";
  for (int e = 1; e <= n * n; e += 7)
    s << e << "\n";
  s << "*MATERIAL,NAME=CONCRETE\n*ELASTIC\n3e10,0.2\n*DENSITY\n"
    << 25000 / 9.81 << "\n*SHELL SECTION,ELSET=EALL,MATERIAL=CONCRETE\n0.1\n*BOUNDARY\n";
  mesh.ForEachFixed([&s](int k) { s << k << ",1,6\n"; });
  s << "*STEP\n*STATIC\n*DLOAD\nEALL,GRAV,9.81,0.,0.,-1.\nPRESSED,P,2000.\n*NODE FILE\nU\n*EL FILE\nS\n*END STEP\n";
  return s.str();
}

void BM_ShellCalculix(benchmark::State& state)
{
  if (std::system("command -v ccx >/dev/null 2>&1") != 0) {
    state.SkipWithError("ccx (Debian calculix-ccx) is not installed");
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "strakon_shell_bench_ccx";
  std::filesystem::create_directories(dir);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::ofstream(dir / "roof.inp") << RoofDeck(static_cast<int>(state.range(0)));
    if (std::system(("cd '" + dir.string() + "' && ccx roof >ccx.log 2>&1").c_str()) != 0) {
      state.SkipWithError("ccx failed: see ccx.log");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_ShellCalculix)->Arg(40)->Arg(129)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
