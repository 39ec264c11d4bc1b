#include "res2vtk/resultsfile.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "postfile/postinterface.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace res2vtk {
namespace {

using testsupport::ReadText;
using testsupport::ScratchName;
using testsupport::WriteText;

// Three steps of a run, each a scalar and a vector on three nodes, in the
// given form; the size of the file before its last step.
std::size_t WriteRun(const std::string& path, int form)
{
  EXPECT_EQ(postfile::PostOpenResultFile(path.c_str(), form), 0);
  std::size_t before_last = 0;
  for (int step = 1; step <= 3; ++step) {
    if (step == 3) {
      postfile::PostFlushResultFile();
      before_last = std::filesystem::file_size(path);
    }
    postfile::PostBeginResult("Pressure (Pa)", "TURVEX", step, postfile::kPostScalar, postfile::kPostOnNodes, nullptr,
                              nullptr, 0, nullptr);
    for (int n = 1; n <= 3; ++n)
      postfile::PostWriteScalar(n, 1000.0 * step + n);
    postfile::PostEndResult();
    postfile::PostBeginResult("Velocity (m/s)", "TURVEX", step, postfile::kPostVector, postfile::kPostOnNodes, nullptr,
                              nullptr, 0, nullptr);
    for (int n = 1; n <= 3; ++n)
      postfile::PostWriteVector(n, step, n, 0.5);
    postfile::PostEndResult();
  }
  EXPECT_EQ(postfile::PostCloseResultFile(), 0);
  return before_last;
}

// Steps of the results, each checked whole (both results).
std::set<std::string> WholeSteps(const postfile::BinaryPostData& data)
{
  std::set<std::string> steps;
  for (const postfile::BinaryResult& result : data.results)
    steps.insert(result.step);
  for (const std::string& step : steps) {
    EXPECT_NE(data.FindResult("Pressure (Pa)", step), nullptr) << step;
    EXPECT_NE(data.FindResult("Velocity (m/s)", step), nullptr) << step;
  }
  return steps;
}

// A run killed while writing its last step, in every form and at every
// few bytes of that step: the whole steps, and the cut step named.
TEST(ReadResults, CutInTheLastStepKeepsTheWholeSteps)
{
  for (const int form : {postfile::kPostAscii, postfile::kPostAsciiZipped, postfile::kPostBinary}) {
    const std::string whole_path = ScratchName("whole.res");
    const std::size_t before_last = WriteRun(whole_path, form);
    const std::string whole = ReadText(whole_path);
    const ResultsFile all = ReadResults(whole_path);
    EXPECT_EQ(all.cut_step, "");
    EXPECT_EQ(WholeSteps(all.data), (std::set<std::string>{"1", "2", "3"}));
    const std::string cut_path = ScratchName("cut.res");
    int cuts = 0;
    for (std::size_t length = before_last + 1; length + 1 < whole.size(); length += 3) {
      SCOPED_TRACE("form " + std::to_string(form) + ", " + std::to_string(length) + " bytes");
      WriteText(cut_path, whole.substr(0, length));
      ResultsFile cut;
      try {
        cut = ReadResults(cut_path);
      } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
        continue;
      }
      // Every step kept is whole; the cut step is gone and named, unless
      // the cut spared all of its values (the end line, gzip's trailer).
      const std::set<std::string> steps = WholeSteps(cut.data);
      EXPECT_TRUE(steps.contains("1") && steps.contains("2"));
      if (steps.contains("3"))
        continue;
      ++cuts;
      // A cut in the Result line of the step's first block cannot name it.
      EXPECT_TRUE(cut.cut_step == "\"TURVEX\" step 3" || cut.cut_step == "the step after \"TURVEX\" step 2")
          << cut.cut_step;
    }
    EXPECT_GT(cuts, 0) << form;
  }
}

TEST(ReadResults, FaultsThatAreNoCut)
{
  const std::string path = ScratchName("r.res");
  const std::string step = "Result \"T\" \"A\" 1 Scalar OnNodes\nValues\n1 2\nEnd Values\n";
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      // A fault in a block before the last is no cut.
      {"Result \"T\" \"A\" 1 Scalar OnNodes\nValues\n1 2 3\nEnd Values\n" + step, "row without 1 values"},
      // Nor one in a last block that has its end.
      {step + "Result \"T\" \"A\" 2 Scalar OnNodes\nValues\n1 x\nEnd Values\n", "bad number"},
      // A cut in the only step leaves nothing whole.
      {step + "Result \"U\" \"A\" 1 Scalar OnNodes\nValues\n1 2\n3", "is cut in its first step"},
  };
  for (const Case& c : cases) {
    WriteText(path, c.text);
    try {
      ReadResults(path);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  const std::string directory = ScratchName("d.res");
  std::filesystem::create_directory(directory);
  EXPECT_THROW(
      {
        try {
          ReadResults(directory);
        } catch (const std::runtime_error& error) {
          EXPECT_EQ(std::string(error.what()), directory + " is a directory");
          throw;
        }
      },
      std::runtime_error);
}

TEST(ReadFrequencies, ByResultName)
{
  const std::string stem = ScratchName("modal.moravel");
  WriteText(stem + ".freq", "Vibration_Mode_1 1.5\nVibration_Mode_2 12.25\n");
  const std::map<std::string, double> frequencies = ReadFrequencies(stem);
  EXPECT_EQ(frequencies, (std::map<std::string, double>{{"Vibration_Mode_1", 1.5}, {"Vibration_Mode_2", 12.25}}));
  EXPECT_TRUE(ReadFrequencies(ScratchName("none")).empty());
}

}  // namespace
}  // namespace res2vtk
