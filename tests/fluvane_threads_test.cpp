// The flow solver's result files do not depend on the number of threads:
// examples run on one and on two threads (OMP_NUM_THREADS) write the same
// bytes. The cavity on 225 x 225 nodes is large enough for the parallel
// products, vector work and triangular sweeps to run on both threads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";

struct ThreadCase {
  const char* name;
  // Shell command that writes <name>.dat in the current folder.
  std::string write;
  std::vector<std::string> files;
};

// Runs the case on threads threads in its own folder; the folder.
fs::path RunOn(const ThreadCase& c, int threads)
{
  const fs::path dir = e2e::ScratchDir("fluvane_threads", std::string(c.name) + std::to_string(threads));
  EXPECT_EQ(e2e::RunIn(dir, c.write), 0);
  const std::string file = std::string(c.name) + ".dat";
  EXPECT_EQ(e2e::RunIn(dir, "OMP_NUM_THREADS=" + std::to_string(threads) + " " + kFluvane + " -2D -name " + file +
                                " -no_timetable > stdout.txt 2> stderr.txt"),
            0)
      << e2e::ReadText(dir / (file + ".err"));
  return dir;
}

TEST(FluvaneThreads, ResultFilesAreTheSameOnOneAndTwoThreads)
{
  const std::string examples = std::string(EXAMPLES_DIR) + "/fluvane/";
  // One step of the cavity at Courant number 0.5.
  const std::string cavity = "python3 " + examples + "cavity/cavity.py 225 | sed -e " +
                             "'s/Number_of_Steps 300 Time_Increment \"0.1\"/Number_of_Steps 1 Time_Increment " +
                             "\"0.0022321\"/' -e 's/OutPut_Step 300/OutPut_Step 1/' > cavity.dat";
  const ThreadCase cases[] = {
      {"cavity", cavity, {"cavity.dat.res", "cavity.dat.rst", "cavity.dat.war"}},
      {"channel", "cp " + examples + "channel/channel.dat .", {"channel.dat.res", "channel.dat.rst"}},
  };
  for (const ThreadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path one = RunOn(c, 1);
    const fs::path two = RunOn(c, 2);
    for (const std::string& file : c.files) {
      ASSERT_TRUE(fs::exists(one / file)) << file;
      EXPECT_TRUE(e2e::ReadText(one / file) == e2e::ReadText(two / file)) << file << " differs";
    }
  }
}

}  // namespace
