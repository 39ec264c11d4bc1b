/*
 * Pins the exact wording of progress lines and durations, using fixed numbers instead of a clock.
 */
#include "fluvane/driver/progress.h"

#include <gtest/gtest.h>

namespace fluvane {
namespace {

TEST(StepProgressLine, VerbosityDecidesHowMuchIsShown)
{
  const StepProgress p{3, 300, 2, "Pressure 21+17", 0.84, 119.4};
  EXPECT_EQ(ProgressLine(p, 0), "Step 3 of 300: 2 iterations (Pressure 21+17); 0.8 s elapsed, about 1 min 59 s left");
  EXPECT_EQ(ProgressLine(p, 1), "Step 3 of 300: 2 iterations; 0.8 s elapsed, about 1 min 59 s left");
  EXPECT_EQ(ProgressLine(p, 2), "");
  // A steady state ends the run early: the total becomes 0.
  const StepProgress steady{40, 0, 1, "", 2.0, 0.0};
  EXPECT_EQ(ProgressLine(steady, 0), "Step 40 of 40: 1 iteration; 2.0 s elapsed, about 0.0 s left");
}

TEST(StepProgressLine, DurationsReadAsSecondsMinutesOrHours)
{
  // The values sit around the changes of format and rounding: 59.9 keeps its tenths while 59.96
  // becomes a minute, 7650 s is 127.5 min and rounds up to 128, and a negative duration counts as
  // zero.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0.0, "0.0 s"},          {59.9, "59.9 s"},       {59.96, "1 min 00 s"},  {185.2, "3 min 05 s"},
               {3599.4, "59 min 59 s"}, {3600.0, "1 h 00 min"}, {7650.0, "2 h 08 min"}, {-1.0, "0.0 s"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace fluvane
