/*
 * Keeps per-label records in two vectors, searched linearly and only appended to here, so both
 * summaries list the labels in order of first use.
 */
#include "fluvane/linalg/solvelog.h"

#include <algorithm>

namespace fluvane {

void SolveLog::Note(const std::string& label, int iterations)
{
  auto it = std::find_if(systems_.begin(), systems_.end(), [&](const System& s) { return s.label == label; });
  if (it == systems_.end()) {
    systems_.push_back({label, {}});
    // The append may have moved the storage and invalidated the old iterator, so it is taken
    // afresh.
    it = systems_.end() - 1;
  }
  it->iterations.push_back(iterations);
}

std::string SolveLog::Summary() const
{
  std::string text;
  for (const System& s : systems_) {
    if (!text.empty())
      text += ", ";
    text += s.label;
    // A space precedes the first count and a plus each later one: 5, 2 and 6 give "label 5+2+6".
    char separator = ' ';
    for (int n : s.iterations) {
      text += separator;
      text += std::to_string(n);
      separator = '+';
    }
  }
  return text;
}

void SolveLog::Count(const std::string& label, bool solved)
{
  auto it = std::find_if(tallies_.begin(), tallies_.end(), [&](const Tally& t) { return t.label == label; });
  if (it == tallies_.end()) {
    tallies_.push_back({label, 0, 0});
    it = tallies_.end() - 1;
  }
  // Counts failures too, so notSolved cannot exceed it.
  ++it->solves;
  if (!solved)
    ++it->notSolved;
}

std::string SolveLog::NotSolvedSummary() const
{
  std::string text;
  for (const Tally& t : tallies_) {
    // Skipped before the comma is added, so a fully solved system leaves no stray separator.
    if (t.notSolved == 0)
      continue;
    if (!text.empty())
      text += ", ";
    text += t.label + " " + std::to_string(t.notSolved) + " of " + std::to_string(t.solves);
  }
  return text;
}

SolveLog& TheSolveLog()
{
  // Constructed on the first call, then shared by every caller.
  static SolveLog log;
  return log;
}

}  // namespace fluvane
