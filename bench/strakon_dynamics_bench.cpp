// A Newmark time history of a cantilevered shell plate of about 10^4
// equations over 1,000 steps: the effective stiffness is assembled and
// factorised once (in the first step) and each later step is one
// substitution plus the M v and C v products. The counters give the first
// step (mass fill and factorisation) and the mean of the later steps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/model/project.h"

namespace {

using namespace strakon;
using Clock = std::chrono::steady_clock;

constexpr int Steps = 1000;

// n x n cells of two 3-node triangles on a 10 m square, fixed along x = 0.
std::string Plate(int n)
{
  std::ostringstream t;
  t << "problem type: 3d\nanalysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat 0.001\n"
       "total_time "
    << Steps * 0.001
    << "\ngamma 0.5\nbeta 0.25\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0.1\nalpha_k 0\n"
       "result_compression 75%\nintial_conditions None\nSolver SkyLine\n"
       "mesh\nMESH dimension = 3 ElemType Triangle Nnode = 3\nCoordinates\n";
  const auto id = [n](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      t << id(i, j) << " " << 10.0 * i / n << " " << 10.0 * j / n << " 0\n";
  t << "end coordinates\nElements\n";
  int e = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      t << ++e << " " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " 1\n";
      t << ++e << " " << id(i, j) << " " << id(i + 1, j + 1) << " " << id(i, j + 1) << " 1\n";
    }
  t << "end elements\nmaterials\n1 E=2e11 nu=0.3 t=0.05 Weight=78400\nend\nconstraints\n";
  for (int j = 0; j <= n; ++j)
    t << id(0, j) << " 111111 0 0 0 0 0 0\n";
  t << "end\ndynamic_loads\ndynamics_nodal_point_loads\n"
    << id(n, n) << " 0 0 1000 0 0 0 function=armonic freq=10 phi=0 ti=0 tf=100\nend\nend\n";
  return t.str();
}

void BM_NewmarkSteps(benchmark::State& state)
{
  const std::string text = Plate(static_cast<int>(state.range(0)));
  double first = 0.0, later = 0.0;
  int32_t equations = 0;
  for (auto _ : state) {
    Project p(100);
    std::istringstream is(text);
    p.Read(is);
    Analysis a(p);
    a.InitAnalysis(1, nullptr);
    equations = p.NumEquations;
    p.DynamicPhase = 1;
    p.CurrentCase = 1;
    p.CaseDisplacements[1].Resize(equations, 0.0);
    p.CaseDynamicVectors[1].Resize(equations, 0.0);
    a.PreviousDisplacement = a.InitialDisplacement;
    a.PreviousVelocity = a.InitialVelocity;
    a.PreviousAcceleration = a.InitialAcceleration;
    for (int s = 0; s <= Steps; ++s) {
      p.CaseDynamicVectors[1] = 0.0;
      const Clock::time_point t = Clock::now();
      a.SolveDynamicStep(nullptr, s);
      const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
      (s == 0 ? first : later) += seconds;
    }
  }
  state.counters["equations"] = equations;
  state.counters["first_step_s"] = first / static_cast<double>(state.iterations());
  state.counters["later_step_ms"] = 1e3 * later / static_cast<double>(state.iterations() * Steps);
}
BENCHMARK(BM_NewmarkSteps)->Arg(40)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
