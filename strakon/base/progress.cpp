/*
 * Prints timed phases and solver progress to standard output; each report passes through
 * ProgressLine, which drops it unless the shared switch is on.
 */
#include "strakon/base/progress.h"

#include <cstdio>

namespace strakon {

namespace {

bool progressOn = false;

}  // namespace

void SetProgressOn(bool on)
{
  progressOn = on;
}

bool ProgressOn()
{
  return progressOn;
}

void ProgressLine(const std::string& text)
{
  if (!progressOn)
    return;
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  // Flushed per line, so progress shows at once even when the output is buffered into a pipe or
  // file.
  std::fflush(stdout);
}

Phase::Phase(std::string what) : what_(std::move(what)), start_(std::chrono::steady_clock::now()) {}

Phase::~Phase()
{
  End();
}

void Phase::End()
{
  // Lets an explicit End stop the clock early: the destructor calls End again and must not print a
  // second line.
  if (ended_)
    return;
  ended_ = true;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char time[32];
  std::snprintf(time, sizeof time, "%.2f s", seconds);
  ProgressLine(what_ + ": " + (detail_.empty() ? "" : detail_ + ", ") + time);
}

void ReportMode(int mode, double hertz)
{
  char text[64];
  std::snprintf(text, sizeof text, "  mode %d: %.6g Hz", mode, hertz);
  ProgressLine(text);
}

void ReportIteration(int iteration, double residual)
{
  char text[80];
  std::snprintf(text, sizeof text, "  iteration %d: relative residual %.3g", iteration, residual);
  ProgressLine(text);
}

}  // namespace strakon
