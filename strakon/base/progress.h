#pragma once

#include <chrono>
#include <string>
#include <utility>

namespace strakon {

// The phases of an analysis on the standard output, each with its wall time
// ("Reading model.dat: 0.02 s"), and the progress of iterative solves. Off
// until the program's entry switches it on for an analysis run: the tool and
// design runs, and the library's tests, print nothing.
void SetProgressOn(bool on);
bool ProgressOn();

// A line on the standard output, flushed, when progress is on.
void ProgressLine(const std::string& text);

// "<what>: <detail>, <seconds> s" when it ends (End or destruction).
class Phase {
 public:
  explicit Phase(std::string what);
  ~Phase();
  Phase(const Phase&) = delete;
  Phase& operator=(const Phase&) = delete;
  void SetDetail(std::string detail) { detail_ = std::move(detail); }
  void End();

 private:
  std::string what_, detail_;
  std::chrono::steady_clock::time_point start_;
  bool ended_ = false;
};

// An iterative solver's progress: the iteration and its relative residual.
void ReportIteration(int iteration, double residual);
// A natural mode found by the eigen solver: its number and frequency.
void ReportMode(int mode, double hertz);
// How often the solvers report.
constexpr int kIterationReportEvery = 50;

}  // namespace strakon
