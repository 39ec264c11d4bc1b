#pragma once

#include <string>
#include <vector>

namespace fluvane {

// Iterations of the linear solves since the log was last cleared (the
// driver clears it at every time step), per system in the order of their
// first solve: what the step's progress line shows.
class SolveLog {
 public:
  struct System {
    std::string label;
    std::vector<int> iterations;  // one entry per solve
  };

  void Note(const std::string& label, int iterations);
  void Clear() { systems_.clear(); }
  const std::vector<System>& Systems() const { return systems_; }
  // "VelocityX 4+3, Pressure 21+17", or "" when nothing was solved.
  std::string Summary() const;

 private:
  std::vector<System> systems_;
};

// The program's one log, which the solvers note into.
SolveLog& TheSolveLog();

}  // namespace fluvane
