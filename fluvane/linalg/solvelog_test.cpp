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

}  // namespace
}  // namespace fluvane
