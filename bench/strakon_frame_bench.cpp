// A whole static frame analysis of strakon, from the input text to the
// Vistrel results: a tower of 4 x 4 columns per storey with beams along
// both axes, fixed at the ground, two combined load cases. Reports the
// time of each phase and its share: reading, numbering, assembly (matrix
// structure and stiffness), factorisation, solution (loads, constraints
// and substitution of both cases), strengths and reactions, and writing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/model/project.h"
#include "strakon/solvers/skymatriu.h"

namespace {

using namespace strakon;
using Clock = std::chrono::steady_clock;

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

double Seconds(Clock::time_point& start)
{
  const Clock::time_point now = Clock::now();
  const double s = std::chrono::duration<double>(now - start).count();
  start = now;
  return s;
}

void BM_FrameInputToResults(benchmark::State& state)
{
  const std::string text = Tower(static_cast<int>(state.range(0)));
  const std::string results = "/tmp/strakon_frame_bench.moravel.res";
  double phase[7] = {};
  int32_t equations = 0;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    Project p(100);
    std::istringstream is(text);
    p.Read(is);
    p.ResultFileName = results;
    phase[0] += Seconds(t);

    Analysis a(p);
    a.InitAnalysis(1, nullptr);
    equations = p.NumEquations;
    phase[1] += Seconds(t);

    a.CreateMatrixStructure();
    a.Solver->AllocMatrix();
    a.MatrixAllocated = 1;
    a.FillStiffnessMatrix();
    a.StiffnessFilled = 1;
    phase[2] += Seconds(t);

    // The steps of the load-case loop, the factorisation timed on its own:
    // it follows the first constraint application and serves both cases.
    const int cases = p.CombinedLoadCases.GiveNumCL();
    for (int c = 1; c <= cases; ++c) {
      p.CurrentCase = c;
      ReaVec& u = p.CaseDisplacements[c];
      u.Resize(p.NumEquations, 0.0);
      u = 0.0;
      a.AssembleLoads();
      a.ApplyConstraints();
      phase[4] += Seconds(t);
      if (c == 1) {
        static_cast<SkyMatriu&>(*a.Solver).FactorLDLt(nullptr);
        phase[3] += Seconds(t);
      }
      if (a.Solver->Solve(u, nullptr) != 0)
        state.SkipWithError("singular frame");
      phase[4] += Seconds(t);
      a.CalcReactions();
      a.CalcStrengths();
      phase[5] += Seconds(t);
    }
    for (int c = 1; c <= cases; ++c) {
      p.CurrentCase = c;
      a.CloseResultsAfterBlock = c == cases;
      a.WriteVistrelResults(0);
    }
    phase[6] += Seconds(t);
  }
  std::remove(results.c_str());
  static const char* const names[7] = {"read", "numbering", "assembly", "factor", "solve", "strengths", "write"};
  double total = 0.0;
  for (double s : phase)
    total += s;
  for (int i = 0; i < 7; ++i) {
    state.counters[std::string(names[i]) + "_s"] = phase[i] / static_cast<double>(state.iterations());
    state.counters[std::string(names[i]) + "_%"] = 100.0 * phase[i] / total;
  }
  state.counters["equations"] = equations;
}

BENCHMARK(BM_FrameInputToResults)->Arg(60)->Arg(1042)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
