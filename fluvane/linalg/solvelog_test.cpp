#include "fluvane/linalg/solvelog.h"

#include <gtest/gtest.h>

namespace fluvane {
namespace {

TEST(SolveLog, SummaryListsEachSolveOfEachSystemInFirstSolveOrder)
{
  SolveLog log;
  EXPECT_EQ(log.Summary(), "");
  log.Note("VelocityX", 4);
  log.Note("Pressure", 21);
  log.Note("VelocityX", 3);
  log.Note("Pressure", 0);
  EXPECT_EQ(log.Summary(), "VelocityX 4+3, Pressure 21+0");
  log.Clear();
  log.Note("Temperature", 7);
  EXPECT_EQ(log.Summary(), "Temperature 7");
}

// The run's tally outlives the step's log and names only the systems with
// a solve that ended "Not Solved", in the order of their first solve.
TEST(SolveLog, NotSolvedSummaryCountsTheWholeRun)
{
  SolveLog log;
  log.Count("Pressure", true);
  log.Count("Fluid turbulence: Omega", false);
  EXPECT_EQ(log.NotSolvedSummary(), "Fluid turbulence: Omega 1 of 1");
  log.Clear();
  log.Count("Pressure", false);
  log.Count("Fluid turbulence: Omega", true);
  log.Count("Fluid turbulence: Omega", false);
  EXPECT_EQ(log.NotSolvedSummary(), "Pressure 1 of 2, Fluid turbulence: Omega 2 of 3");
  EXPECT_EQ(SolveLog().NotSolvedSummary(), "");
}

}  // namespace
}  // namespace fluvane
