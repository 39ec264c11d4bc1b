#pragma once

#include <string>
#include <vector>

namespace fluvane {

// Iterations of the linear solves since the log was last cleared (the
// driver clears it at every time step), per system in the order of their
// first solve: what the step's progress line shows. Beside them, over the
// whole run, per system the solves and those that ended "Not Solved": what
// the run tells at its end.
class SolveLog {
 public:
  struct System {
    std::string label;
    std::vector<int> iterations;  // one entry per solve
  };
  struct Tally {
    std::string label;
    int solves = 0;
    int notSolved = 0;
  };

  void Note(const std::string& label, int iterations);
  void Clear() { systems_.clear(); }
  const std::vector<System>& Systems() const { return systems_; }
  // "VelocityX 4+3, Pressure 21+17", or "" when nothing was solved.
  std::string Summary() const;

  // One solve of the run, converged or not; kept across Clear.
  void Count(const std::string& label, bool solved);
  // "Pressure 3 of 120, Fluid turbulence: Omega 102 of 120" over the
  // systems with a solve that ended "Not Solved", or "" when none did.
  std::string NotSolvedSummary() const;
  const std::vector<Tally>& Tallies() const { return tallies_; }

 private:
  std::vector<System> systems_;
  std::vector<Tally> tallies_;
};

// The program's one log, which the solvers note into.
SolveLog& TheSolveLog();

}  // namespace fluvane
