/*
 * Words the progress line of a time step and estimates the time left. LoopClock keeps two starting
 * points: the run's for the elapsed time, the loop's for the mean step time, so that set-up work
 * does not distort the estimate.
 */
#include "fluvane/driver/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fluvane {

std::string FormatDuration(double seconds)
{
  char text[48];
  const double s = std::max(seconds, 0.0);
  // From 59.95 on, "%.1f" would print "60.0 s"; 59.96 goes to the next branch as "1 min 00 s".
  if (s < 59.95) {
    std::snprintf(text, sizeof text, "%.1f s", s);
  } else if (s < 3600.0) {
    const long whole = std::lround(s);
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  } else {
    const long minutes = std::lround(s / 60.0);
    std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  }
  return text;
}

std::string ProgressLine(const StepProgress& p, int verbosity)
{
  if (verbosity >= 2)
    return "";
  std::string line = "Step " + std::to_string(p.step) + " of " + std::to_string(std::max(p.step, p.total)) + ": " +
                     std::to_string(p.coupledIterations) + (p.coupledIterations == 1 ? " iteration" : " iterations");
  if (verbosity == 0 && !p.solves.empty())
    line += " (" + p.solves + ")";
  line += "; " + FormatDuration(p.elapsed) + " elapsed, about " + FormatDuration(p.remaining) + " left";
  return line;
}

LoopClock::LoopClock() : runStart_(Clock::now()), loopStart_(runStart_) {}

void LoopClock::StartLoop(int firstStep)
{
  loopStart_ = Clock::now();
  firstStep_ = firstStep;
}

double LoopClock::Elapsed() const
{
  return std::chrono::duration<double>(Clock::now() - runStart_).count();
}

double LoopClock::Remaining(int step, int total) const
{
  const int done = step - firstStep_ + 1;
  if (done < 1 || total <= step)
    return 0.0;
  const double loop = std::chrono::duration<double>(Clock::now() - loopStart_).count();
  // With first step 1, step 3 of 300 done and 1.2 s in the loop: 1.2 / 3 * 297 = 118.8 s.
  return loop / done * (total - step);
}

}  // namespace fluvane
