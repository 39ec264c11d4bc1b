/*
 * Checks the files and values that nested timers give, with a hand-set millisecond clock so that
 * the expected times are exact. The table tests set now, start and stop timers from the outside
 * in, and read the .tim file named after the outermost label once that timer has stopped. The
 * clock value outlives a test, so each fixture test sets it before use.
 */
#include "strakon/base/timetable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "testing/fatal.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace strakon {
namespace {

int64_t now = 0;
int64_t FakeClock()
{
  return now;
}

using testsupport::ReadText;

class TimeTableTest : public testing::Test {
 protected:
  // As a member it is built before SetUp and destroyed after TearDown, so the relative .tim names
  // stay inside it for the whole test.
  testsupport::InScratchDir dir;
  void SetUp() override { SetClock(FakeClock); }
  void TearDown() override { SetClock(nullptr); }
};

const char* const Header = "\n   Time Table: ...............  cputime[s] (percent[%]) Uses\n\n";

TEST_F(TimeTableTest, WritesTheNestedTableWithOtherOperations)
{
  static const char time[] = "time", filling[] = "Filling OctTree", interpolating[] = "Interpolating";
  TimeTable total, fill, interp;
  now = 0;
  total.Start(time);
  fill.Start(filling);
  now = 2000;
  fill.Stop();
  interp.Start(interpolating);
  // Interpolating runs from 2000 to 9850, which is 7.85 s or 78.5 % of 10 s; the last 150 ms
  // belong to no child and become the other operations.
  now = 9850;
  interp.Stop();
  now = 10000;
  total.Stop();
  EXPECT_EQ(ReadText("time.tim"), std::string(Header) +
                                      "   time .......................... 10.00000[s] (100.00000[%]) 1\n"
                                      "    . Filling OctTree ............... 2.00000[s] (20.00000[%]) 1\n"
                                      "    . Interpolating ................. 7.85000[s] (78.50000[%]) 1\n"
                                      "    . Other operations .............. 0.15000[s] (1.50000[%])\n"
                                      "\n\n");
}

TEST_F(TimeTableTest, RepeatedScopesShareALineAndLabelsAreKeyedByAddress)
{
  // b and b2 hold equal text in distinct arrays, so two B lines are expected: two uses of 100 ms,
  // 40 % of 500 ms, and one of zero time.
  static const char a[] = "A", b[] = "B", b2[] = "B";
  TimeTable ta, tb;
  now = 0;
  ta.Start(a);
  for (int i = 0; i < 2; i++) {
    tb.Start(b);
    now += 100;
    tb.Stop();
  }
  tb.Start(b2);
  tb.Stop();
  now = 500;
  ta.Stop();
  EXPECT_EQ(ReadText("A.tim"), std::string(Header) +
                                   "   A ............................. 0.50000[s] (100.00000[%]) 1\n"
                                   "    . B ............................. 0.20000[s] (40.00000[%]) 2\n"
                                   "    . B ............................. 0.00000[s] (0.00000[%]) 1\n"
                                   "\n\n");

  // The next outermost timer opens a new table; a zero-time parent gives 100 %.
  static const char root[] = "second", child[] = "a label of thirty or more chars";
  TimeTable tr, tc;
  // The clock goes on from 500 to 2500, so 120 nodes in 2 s give 3600 nodes/min.
  TimeTable::SetCount("nodes", 120);
  tr.Start(root);
  tc.Start(child);
  now = 2500;
  tc.Stop();
  tr.Stop();
  EXPECT_EQ(ReadText("second.tim"),
            "\n Number of nodes=120\n\n"
            "\n   Time Table: ...............  cputime[s] (percent[%]) Uses -- nodes/min\n\n"
            "   second ........................ 2.00000[s] (100.00000[%]) 1 -- 3600\n"
            "    . a label of thirty or more chars  2.00000[s] (100.00000[%]) 1 -- 3600\n"
            "\n\n");
}

TEST_F(TimeTableTest, ElapsedSecondsAndStack)
{
  now = 1234;
  EXPECT_EQ(GiveClockTicks(), 1234);
  now = 3734;
  EXPECT_DOUBLE_EQ(GiveElapsedSeconds(1234), 2.5);

  static const char outer[] = "stack", inner[] = "inner";
  TimeTable to, ti;
  to.Start(outer);
  ti.Start(inner);
  std::ostringstream os;
  TimeTable::PrintStack(os);
  EXPECT_EQ(os.str(), " Current time table stack:\n\n\tinner\n\tstack\n\n");
  ti.Stop();
  to.Stop();
  EXPECT_EQ(ReadText("stack.tim"), "\n\n *** Time Table not produced due to error ***\n\n");
}

TEST(TimeTable, UnwritableFileEndsTheProcess)
{
  // Start alone must fail here, without waiting for Stop to write the table.
  static const char bad[] = "/nonexistent-dir/x";
  EXPECT_FATAL(TimeTable().Start(bad), 2, "^Cannot open output file \"/nonexistent-dir/x\\.tim\"$");
}

}  // namespace
}  // namespace strakon
