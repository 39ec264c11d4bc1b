#pragma once

#include <chrono>
#include <string>

namespace fluvane {

// What a step's progress line shows.
struct StepProgress {
  int step;               // the step that just ended
  int total;              // the run's last step as it stands now
  int coupledIterations;  // of the step's nonlinear loop
  std::string solves;     // iterations of each linear solve (SolveLog::Summary)
  double elapsed;         // wall seconds since the run started
  double remaining;       // estimated wall seconds to the last step
};

// "Step 3 of 300: 2 iterations (Pressure 21+17, ...); 0.8 s elapsed, about 1 min 59 s
// left". Verbosity 0 lists the linear solves, 1 leaves them out, 2 gives "".
std::string ProgressLine(const StepProgress& p, int verbosity);

// "4.2 s", "3 min 05 s", "2 h 07 min".
std::string FormatDuration(double seconds);

// The wall clock of the time loop: the remaining time is the mean wall time
// of the steps run so far times the steps still to run.
class LoopClock {
 public:
  LoopClock();  // the run starts
  void StartLoop(int firstStep);
  double Elapsed() const;
  double Remaining(int step, int total) const;

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point runStart_, loopStart_;
  int firstStep_ = 1;
};

}  // namespace fluvane
