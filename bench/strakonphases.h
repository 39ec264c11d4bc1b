// Timing of a whole static strakon analysis, phase by phase, shared by the
// whole-run benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/model/project.h"
#include "strakon/solvers/skymatriu.h"

namespace strakonbench {

using namespace strakon;
using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point& start)
{
  const Clock::time_point now = Clock::now();
  const double s = std::chrono::duration<double>(now - start).count();
  start = now;
  return s;
}

// The whole analysis of the input text with each phase timed; the counters
// give every phase in seconds and as a share. A skyline solver is factorised
// on its own; an iterative one factorises nothing.
inline void RunPhases(const std::string& text, const std::string& results, benchmark::State& state)
{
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
      if (c == 1 && p.SolverType == 1) {
        static_cast<SkyMatriu&>(*a.Solver).FactorLDLt(nullptr);
        phase[3] += Seconds(t);
      }
      if (a.Solver->Solve(u, nullptr) != 0)
        state.SkipWithError("singular model");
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

}  // namespace strakonbench
