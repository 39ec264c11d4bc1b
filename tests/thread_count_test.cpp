// The thread count of both solvers: never more threads than the cores of the
// process's affinity mask, said once among the warnings when more were asked
// for, with the same results as on one thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>

#include "ground/base/affinity.h"
#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

const std::string kBin = std::string(BIN_DIR) + "/";
const std::string kExamples = std::string(EXAMPLES_DIR) + "/";

// The first count cores of this process's mask as a taskset list.
std::string FirstCores(int count)
{
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0)
    return "";
  std::string list;
  int found = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && found < count; ++cpu)
    if (CPU_ISSET(cpu, &mask)) {
      list += (found++ ? "," : "") + std::to_string(cpu);
    }
  return found == count ? list : "";
}

// Cores of a run pinned below the cores asked for: two, or the one core of
// a process that has no more.
int PinnedCores()
{
  return std::min(2, fluvane::AffinityCores());
}

struct Solver {
  const char* name;
  std::string input;    // example file copied into the folder
  std::string run;      // command line after the program
  const char* results;  // result file
  const char* warnings;
};

void PrintTo(const Solver& s, std::ostream* out)
{
  *out << s.name;
}

class ThreadCount : public testing::TestWithParam<Solver> {};

TEST_P(ThreadCount, AtMostTheMasksCoresWithOneWarning)
{
  const Solver& s = GetParam();
  const int pinned = PinnedCores();
  const std::string cores = FirstCores(pinned);
  ASSERT_FALSE(cores.empty());
  std::string results[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path dir = ScratchDir("thread_count", std::string(s.name) + (k == 0 ? "_one" : "_many"));
    ASSERT_EQ(RunIn(dir, "cp " + s.input + " ."), 0);
    const std::string threads = k == 0 ? "OMP_NUM_THREADS=1 " : "OMP_NUM_THREADS=1000 taskset -c " + cores + " ";
    ASSERT_EQ(RunIn(dir, threads + kBin + s.run + " </dev/null >stdout.txt 2>stderr.txt"), 0)
        << ReadText(dir / "stderr.txt");
    results[k] = ReadText(dir / s.results);
    const std::string warnings = fs::exists(dir / s.warnings) ? ReadText(dir / s.warnings) : "";
    const std::string expected = "OMP_NUM_THREADS asks for 1000 threads, but the process may run on " +
                                 std::to_string(pinned) + " cores: running " + std::to_string(pinned) + " threads";
    const std::size_t at = warnings.find(expected);
    if (k == 0) {
      EXPECT_EQ(at, std::string::npos) << warnings;
    } else {
      EXPECT_NE(at, std::string::npos) << "the warnings lack the thread count: " << warnings;
      EXPECT_EQ(warnings.find(expected, at + 1), std::string::npos) << "said more than once: " << warnings;
    }
  }
  EXPECT_FALSE(results[0].empty());
  EXPECT_TRUE(results[0] == results[1]) << s.results << " differs between one and " << pinned << " threads";
}

INSTANTIATE_TEST_SUITE_P(Solvers, ThreadCount,
                         testing::Values(Solver{"fluvane", kExamples + "fluvane/cavity/cavity.dat",
                                                "fluvane -2D -name cavity.dat -no_timetable", "cavity.dat.res",
                                                "cavity.dat.war"},
                                         Solver{"strakon", kExamples + "strakon/plate/plate.dat",
                                                "strakon -a plate.dat", "plate.moravel.res", "plate.war"}),
                         [](const testing::TestParamInfo<Solver>& info) { return std::string(info.param.name); });

// Under an address-space limit a large request for threads still runs: the
// team keeps to what the limit leaves for the threads' stacks instead of
// stopping in the runtime's "Thread creation failed".
TEST(ThreadCount, ManyThreadsAskedUnderAMemoryLimitStillRun)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitized programs do not run under an address-space limit";
#endif
  const std::string cores = FirstCores(PinnedCores());
  const fs::path dir = ScratchDir("thread_count", "limited");
  ASSERT_EQ(RunIn(dir, "cp " + kExamples + "fluvane/cavity/cavity.dat ."), 0);
  EXPECT_EQ(RunIn(dir, "ulimit -v 200000 && OMP_NUM_THREADS=1000 taskset -c " + cores + " " + kBin +
                           "fluvane -2D -name cavity.dat -no_timetable </dev/null >stdout.txt 2>stderr.txt"),
            0)
      << ReadText(dir / "stderr.txt");
}

}  // namespace
