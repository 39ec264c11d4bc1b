/*
 * Checks how the head of a 2D data file (units, general data, physical data) is turned into run
 * settings. The valid text kTop is also the base of the failing cases: Replaced swaps one phrase
 * in it, and ReadData writes the result to a scratch file and parses it with a fresh RunState.
 * Parsed values land partly in the Problem and partly in the RunState handed to it, so the first
 * test looks at both. The last test turns to the output files that are emptied by name and suffix.
 */
#include "fluvane/driver/problem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

constexpr char kTop[] =
    "FLUVANE_2D;\n"
    "OutputUnits Length [mm] Time [s] Mass [Kg];\n"
    "InternalUnits Length [m] Time [s] Mass [Kg];\n"
    "ProblemDefinition;\n"
    "GeneralData Number_of_Steps 100 Time_Increment \"0.25\" [s] OutPut_Step 5 Max_Iterations 3 "
    "NewRunVelocities 1 2 StepsNewRunVelocities 50 Refine_Mesh Distance;\n"
    "PhysicalData Gravity 0 -981 0 [cm/s2] Psed_Length 2 [cm];\n"
    "Nodes;\n";

// Swaps the first occurrence of `from`, which must be present: find would otherwise give npos, and
// replace throws std::out_of_range for that position.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  text.replace(text.find(from), from.size(), to);
  return text;
}

// ReadData of the text as the data file of a 2D run.
void ReadData(const std::string& text)
{
  const std::string name = test::WriteScratch("top.dat", text);
  RunState run;
  run.spaceDimension = 2;
  // Declared before the Problem, which gets its address, so that it is destroyed after it.
  Input input(name);
  Problem problem(&input, name, run);
  problem.ReadData();
}

TEST(ProblemData, GeneralAndPhysicalData)
{
  const std::string name = test::WriteScratch("top.dat", kTop);
  RunState run;
  run.spaceDimension = 2;
  {
    Input input(name);
    Problem problem(&input, name, run);
    problem.ReadData();
    EXPECT_EQ(run.numberOfSteps, 100);
    EXPECT_EQ(run.timeIncrement, 0.25);
    // InitialPhase copies this value back to timeIncrement even when no start-up step runs, so
    // reading has to set both.
    EXPECT_EQ(run.previousIncrement, 0.25);
    EXPECT_EQ(problem.OutPut_Step, 5);
    EXPECT_EQ(problem.StepsNewRunVelocities, 50);
    EXPECT_EQ(problem.NewRunVelocities.Length(), 2u);
    EXPECT_EQ(run.backgroundMeshType, 1);
    EXPECT_DOUBLE_EQ(run.gravityNorm, 9.81);  // cm/s2 in internal m/s2
    EXPECT_DOUBLE_EQ(run.psedLength, 0.02);
    // Vector components count from 1: index 2 is the y part, and -981 / 981 gives -1.
    EXPECT_EQ(run.gravityDirection[2], -1.0);
    // 1 m of internal length is 1000 output mm.
    EXPECT_DOUBLE_EQ(run.outputUnits->GiveConversionTo(*run.internalUnits, magnitude::Length).Apply(1.0), 1000.0);
    EXPECT_EQ(test::ReadText(name + ".war"), "");
  }
}

TEST(ProblemData, BadTopLevelStopsTheRun)
{
  struct Case {
    const char* from;
    const char* to;
    const char* text;
  };
  // One change per case keeps the rest valid, so the expected report is the first one reached. The
  // first phrase runs on into "Internal" to match the OutputUnits line and not the similar line
  // after it. "Pres_Origin 1 2" gives two components where three are required.
  const Case cases[] = {
      {"Time [s] Mass [Kg];\nInternal", "Time [s];\nInternal", "OutputUnits (Length, Time and Mass) must be defined"},
      {"InternalUnits Length [m]", "InternalUnits", "InternalUnits (Length, Time and Mass) must be defined"},
      {"ProblemDefinition", "Problem", "Wrong \"ProblemDefinition\" card"},
      {"OutPut_Step 5", "OutPut_Step 0", "Wrong Output Steps"},
      {"Max_Iterations 3", "Max_Iterations 0", "Max_Iterations must be >= 1"},
      {"NewRunVelocities 1 2", "NewRunVelocities 1 0", "Wrong definition of NewRunVelocities"},
      {" StepsNewRunVelocities 50", "", "Don't exist any number after a word \"StepsNewRunVelocities\""},
      {"PhysicalData", "PhysicalDatum", "Wrong \"PhysicalData\" card"},
      {"Psed_Length 2", "Pres_Origin 1 2", "Origin of pressure must be three dimensional"},
      {"Psed_Length 2", "Psed_Length 0", "Wrong minimum Psed_Length given"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(ReadData(Replaced(kTop, c.from, c.to)), 1, test::FatalReport(c.text));
}

// A file that cannot be made empty at its name (a directory there) is
// reported: the warning log stops the run naming it; one that can is emptied.
TEST(ProblemData, AFileThatCannotBeEmptiedIsReported)
{
  const std::string name = test::WriteScratch("empty.dat", "");
  // The inner x keeps the directory from being empty, so a plain remove cannot clear the name
  // either.
  std::filesystem::create_directories(name + ".for/x");
  EXPECT_FALSE(CreateEmptyFile(name, ".for"));
  EXPECT_TRUE(std::filesystem::is_directory(name + ".for/x"));
  test::WriteScratch("empty.dat.mov", "earlier records\n");
  EXPECT_TRUE(CreateEmptyFile(name, ".mov"));
  EXPECT_EQ(test::ReadText(name + ".mov"), "");
  const std::string top = test::ScratchName("top.dat");  // ReadData's data file
  // ReadData writes its text under this same scratch name, so the directory blocks the warning log
  // of the run started next.
  std::filesystem::create_directories(top + ".war/x");
  EXPECT_FATAL(ReadData(kTop), 1, test::FatalReport("Failed writing to " + top + ".war (Is a directory)"));
}

}  // namespace
}  // namespace fluvane
