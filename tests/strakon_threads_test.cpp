// strakon's files do not depend on the number of threads: a modal time
// history of a shell roof of 2,048 triangles (about 6,500 equations), run
// on one and on four threads (OMP_NUM_THREADS; on two or three where the
// process may use no more cores), writes the same results and the same
// information file but for its elapsed time. The roof is large
// enough for the factorisation, the block solves and the shell strengths to
// share their work.
#include <gtest/gtest.h>

#include <string>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

// The information file without its elapsed time.
std::string InfoWithoutTime(const fs::path& file)
{
  std::string kept;
  for (const std::string& line : Lines(ReadText(file)))
    if (line.rfind("Total time", 0) != 0)
      kept += line + "\n";
  return kept;
}

TEST(StrakonThreads, ModalHistoryAlikeOnOneAndSeveralThreads)
{
  const std::vector<int> counts = e2e::OneAndSeveralThreads(4);
  if (counts.size() < 2)
    GTEST_SKIP() << "the process may run on one core: every run has one thread";
  const std::string models = std::string(EXAMPLES_DIR) + "/../bench/ccx_models.py";
  std::string results[2], info[2];
  for (int k = 0; k < 2; ++k) {
    const int threads = counts[static_cast<std::size_t>(k)];
    const fs::path dir = ScratchDir("strakon_threads", "roof_" + std::to_string(threads));
    ASSERT_EQ(RunIn(dir, "python3 '" + models + "' modal 16 . roof >/dev/null"), 0);
    ASSERT_EQ(RunIn(dir, "OMP_NUM_THREADS=" + std::to_string(threads) + " '" + std::string(BIN_DIR) +
                             "/strakon' -i roof.info roof.dat </dev/null >stdout.txt 2>stderr.txt"),
              0)
        << ReadText(dir / "stderr.txt");
    results[k] = ReadText(dir / "roof.moravel.res");
    info[k] = InfoWithoutTime(dir / "roof.info");
  }
  ASSERT_GT(results[0].size(), 1000000u);
  EXPECT_TRUE(results[1] == results[0]) << "results differ on " << counts[1] << " threads";
  EXPECT_EQ(info[1], info[0]);
}

}  // namespace
