// The flow solver's result files do not depend on the number of threads:
// every bundled example, run on one and on four threads (OMP_NUM_THREADS; on
// two or three where the process may use no more cores), writes the same
// bytes. The bundled examples are small; one step of the cavity on 225 x 225
// nodes is large enough for the parallel products, vector work and triangular
// sweeps (the internal order cut into parts) to run on all the threads.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";
const std::string kExamples = std::string(EXAMPLES_DIR) + "/fluvane/";

struct ThreadCase {
  const char* name;
  const char* dimension;
  // Shell command that writes <name>.dat in the current folder; empty: the
  // example's folder is copied.
  std::string write;
};

// The case by its name in test listings.
void PrintTo(const ThreadCase& c, std::ostream* out)
{
  *out << c.name;
}

// One step of the cavity at Courant number 0.5.
const std::string kLargeCavity = "python3 " + kExamples + "cavity/cavity.py 225 | sed -e " +
                                 "'s/Number_of_Steps 300 Time_Increment \"0.1\"/Number_of_Steps 1 Time_Increment " +
                                 "\"0.0022321\"/' -e 's/OutPut_Step 300/OutPut_Step 1/' > cavity225.dat";

// Runs the case on the given threads in its own folder; the folder.
fs::path RunOn(const ThreadCase& c, int threads)
{
  const fs::path dir = e2e::ScratchDir("fluvane_threads", std::string(c.name) + "_" + std::to_string(threads));
  const std::string write = c.write.empty() ? "cp " + kExamples + c.name + "/* ." : c.write;
  EXPECT_EQ(e2e::RunIn(dir, write), 0);
  const std::string file = std::string(c.name) + ".dat";
  EXPECT_EQ(e2e::RunIn(dir, "OMP_NUM_THREADS=" + std::to_string(threads) + " " + kFluvane + " " + c.dimension +
                                " -name " + file + " -no_timetable > stdout.txt 2> stderr.txt"),
            0)
      << e2e::ReadText(dir / (file + ".err"));
  return dir;
}

std::set<std::string> FilesIn(const fs::path& dir)
{
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// The file's text; in the standard output the steps' progress lines without
// their wall times, which no two runs share (their iterations stay).
std::string Comparable(const fs::path& file)
{
  const std::string text = e2e::ReadText(file);
  if (file.filename() != "stdout.txt")
    return text;
  std::string kept;
  for (const std::string& line : e2e::Lines(text)) {
    const std::size_t times = line.rfind("; ");
    const bool progress = line.rfind("Step ", 0) == 0 && times != std::string::npos &&
                          line.find(" elapsed, about ", times) != std::string::npos;
    kept += (progress ? line.substr(0, times) : line) + "\n";
  }
  return kept;
}

class FluvaneThreads : public testing::TestWithParam<ThreadCase> {};

TEST_P(FluvaneThreads, FilesAreTheSameOnOneAndSeveralThreads)
{
  const std::vector<int> threads = e2e::OneAndSeveralThreads(4);
  if (threads.size() < 2)
    GTEST_SKIP() << "the process may run on one core: every run has one thread";
  const fs::path one = RunOn(GetParam(), threads[0]);
  const fs::path several = RunOn(GetParam(), threads[1]);
  const std::set<std::string> files = FilesIn(one);
  ASSERT_GT(files.size(), 3u);
  EXPECT_EQ(files, FilesIn(several));
  for (const std::string& file : files)
    EXPECT_TRUE(Comparable(one / file) == Comparable(several / file))
        << file << " differs on " << threads[1] << " threads";
}

INSTANTIATE_TEST_SUITE_P(Examples, FluvaneThreads,
                         testing::Values(ThreadCase{"cavity225", "-2D", kLargeCavity},
                                         ThreadCase{"archimedes", "-3D", ""}, ThreadCase{"bodychannel", "-2D", ""},
                                         ThreadCase{"cavity", "-2D", ""}, ThreadCase{"channel", "-2D", ""},
                                         ThreadCase{"conduction", "-2D", ""}, ThreadCase{"decay", "-2D", ""},
                                         ThreadCase{"freefall", "-3D", ""}, ThreadCase{"hydrostatic", "-2D", ""},
                                         ThreadCase{"meshmotion", "-3D", ""}, ThreadCase{"phistrip", "-2D", ""},
                                         ThreadCase{"plate", "-2D", ""}, ThreadCase{"shapebump", "-3D", ""},
                                         ThreadCase{"sinktrim", "-3D", ""}, ThreadCase{"slabs", "-2D", ""},
                                         ThreadCase{"solidchannel", "-2D", ""}, ThreadCase{"tank", "-2D", ""},
                                         ThreadCase{"transpiration", "-3D", ""}),
                         [](const testing::TestParamInfo<ThreadCase>& info) { return std::string(info.param.name); });

}  // namespace
