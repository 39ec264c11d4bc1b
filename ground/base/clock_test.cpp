/*
 * Compares the complete text of a table file with lines built by hand. A typical case opens a root
 * under a scratch name, nests phases in blocks and moves a fake clock between them, so the times
 * are exact. The file is read after the root's block ends, because closing the root is what writes
 * it. The fixture swaps the process-wide clock in and out around each case.
 */
#include "ground/base/clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using test::ReadText;
using test::ScratchName;

std::int64_t now = 0;  // milliseconds of the injected clock
// A ClockFunction is a plain function pointer and can carry no state, so the time lives in a
// variable outside.
std::int64_t FakeClock()
{
  return now;
}

const std::string kHeader = "\n Time Table: " + std::string(15, '.') + "  cputime[s] (percent[%]) Uses\n\n";

// One table line as laid out by hand: indentation, label, dots to column 35,
// then the times.
std::string Line(int level, const std::string& label, const std::string& times)
{
  std::string line = "   ";
  for (int i = 1; i < level; ++i)
    line += " . ";
  // "Solve" has 5 characters and gets 29 dots: label, blank and dots fill 35 columns. From 34
  // characters on there are none.
  const int dots = 34 - static_cast<int>(label.size());
  return line + label + " " + std::string(dots > 0 ? dots : 0, '.') + " " + times + "\n";
}

class CpuTimeTable : public ::testing::Test {
 protected:
  void SetUp() override
  {
    now = 0;
    TimeTable::SetClock(FakeClock);
    name_ = ScratchName("case");
    // A table left by an earlier run would fail the case that expects no file.
    std::filesystem::remove(name_ + ".tim");
  }
  void TearDown() override
  {
    TimeTable::SetClock(nullptr);
    // The switch is static: left on, it would keep later cases from writing a table.
    TimeTable::SetOff(false);
  }
  std::string Table() const { return ReadText(name_ + ".tim"); }

  std::string name_;
};

TEST_F(CpuTimeTable, RootWithOneChildShowsOtherOperations)
{
  {
    TimeTable root(name_.c_str());
    now = 1000;
    {
      TimeTable solve("Solve");
      // The phase gets 11000 - 1000 = 10000 ms; the second before it and the 1300 ms after it
      // belong to the root alone.
      now = 11000;
    }
    now = 12300;
  }
  // 10.0 / 12.3 = 81.3 %; the rest 2.3 s is 18.7 %.
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "   12.3[s] (100.0[%]) 1") +
                         Line(2, "Solve", "   10.0[s] (81.3[%]) 1") +
                         Line(2, "Other operations", "    2.3[s] (18.7[%])") + "\n\n");
}

TEST_F(CpuTimeTable, ShortRootHasNoOtherOperations)
{
  {
    TimeTable root(name_.c_str());
    // Declared after the root, so destroyed before it: the child stops first, and both read 900
    // ms.
    TimeTable read("Read");
    now = 900;
  }
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "    0.9[s] (100.0[%]) 1") +
                         Line(2, "Read", "    0.9[s] (100.0[%]) 1") + "\n\n");
}

TEST_F(CpuTimeTable, PhasesAreToldApartByTheirLabelPointer)
{
  static const char kAssemble[] = "Assemble";
  // Two named arrays have distinct addresses even with equal text, whereas equal string literals
  // might share one.
  static const char kPhase1[] = "Phase";
  static const char kPhase2[] = "Phase";
  {
    TimeTable root(name_.c_str());
    {
      TimeTable step("Step");
      for (int i = 0; i < 5; ++i) {
        TimeTable assemble(kAssemble);
        now += 200;
      }
    }
    {
      TimeTable first(kPhase1);
    }
    {
      TimeTable second(kPhase2);
    }
  }
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "    1.0[s] (100.0[%]) 1") +
                         Line(2, "Step", "    1.0[s] (100.0[%]) 1") + Line(3, "Assemble", "    1.0[s] (100.0[%]) 5") +
                         Line(2, "Phase", "    0.0[s] ( 0.0[%]) 1") + Line(2, "Phase", "    0.0[s] ( 0.0[%]) 1") +
                         "\n\n");
}

TEST_F(CpuTimeTable, LabelsThatDieBeforeTheTableKeepTheirText)
{
  {
    TimeTable root(name_.c_str());
    for (const char* text : {"Dye", "Ink"}) {
      // The string outlives the phase but dies with the iteration, so the second one may get the
      // same address with another text.
      const auto label = std::make_unique<std::string>(text);
      TimeTable phase(label->c_str());
      now += 100;
    }
  }
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "    0.2[s] (100.0[%]) 1") +
                         Line(2, "Dye", "    0.1[s] (50.0[%]) 1") + Line(2, "Ink", "    0.1[s] (50.0[%]) 1") + "\n\n");
}

TEST_F(CpuTimeTable, LongLabelsGetNoDots)
{
  const std::string label(34, 'x');
  {
    TimeTable root(name_.c_str());
    TimeTable phase(label.c_str());
  }
  // Parent of zero ticks: its child prints 100 percent.
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "    0.0[s] (100.0[%]) 1") + "    . " + label +
                         "      0.0[s] (100.0[%]) 1\n\n\n");
}

TEST_F(CpuTimeTable, ANewRootRewritesTheTable)
{
  {
    TimeTable root(name_.c_str());
  }
  {
    // Only this root's 2.0 s are expected, with nothing left of the first table.
    TimeTable root(name_.c_str());
    now = 2000;
  }
  EXPECT_EQ(Table(), kHeader + Line(1, "Total Time", "    2.0[s] (100.0[%]) 1") + "\n\n");
}

TEST_F(CpuTimeTable, SwitchedOffWritesNothing)
{
  TimeTable::SetOff(true);
  {
    TimeTable root(name_.c_str());
    TimeTable phase("Phase");
    now = 5000;
  }
  EXPECT_FALSE(std::filesystem::exists(name_ + ".tim"));
}

TEST_F(CpuTimeTable, UnopenableTableIsFatal)
{
  // The case does not create this directory, so the file cannot be opened.
  const std::string label = name_ + "_missing/case";
  EXPECT_FATAL({ TimeTable root(label.c_str()); }, 1,
               test::FatalReport("Cannot open output file \"" + label + ".tim\""));
}

}  // namespace
}  // namespace fluvane
