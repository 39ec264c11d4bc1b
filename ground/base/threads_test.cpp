#include "ground/base/threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ground/base/affinity.h"
#include "platform/fatal/fatal.h"

namespace fluvane {
namespace {

// Two threads at most, as the tests run side by side.
class TeamOfTwo : public testing::Test {
 protected:
  void SetUp() override { SetThreadCount(2); }
  void TearDown() override { SetThreadCount(threads_); }

 private:
  int threads_ = ThreadCount();
};

constexpr int kItems = 64 * kBlockLength;

std::size_t Impossible()
{
  return std::size_t(1) << 62;
}

// A fatal report or a failed allocation inside the blocks, tasks or forked
// tasks of a region reaches the calling thread as the first error of the
// region, whatever thread met it.
TEST_F(TeamOfTwo, EveryKindOfRegionCarriesItsFirstErrorOut)
{
  platform::ThrowOnFatal fatal;
  const auto failAt = [](int at, int k) {
    if (k == at)
      platform::EndFatal(9);
  };
  const std::vector<std::function<void()>> regions = {
      [&] { ForBlocks(kItems, [&](int begin, int) { failAt(40 * kBlockLength, begin); }); },
      [&] { ForTasks(16, true, [&](int k) { failAt(11, k); }); },
      [&] { ForTaskPhases(8, 16, true, [&](int k) { failAt(3, k); }); },
      [&] {
        SumThenForBlocks(
            kItems, [](int, int) { return 1.0; }, [&](double, int begin, int) { failAt(50 * kBlockLength, begin); });
      },
      [&] {
        RunTeamTasks(true,
                     [&] { ForkTasks(4, [&](int k) { ForkChunks(64, 8, [&](int j) { failAt(45, 16 * k + j); }); }); });
      },
  };
  for (std::size_t r = 0; r < regions.size(); ++r) {
    try {
      regions[r]();
      ADD_FAILURE() << "region " << r << " ended without its error";
    } catch (const platform::FatalExit& e) {
      EXPECT_EQ(e.code, 9) << "region " << r;
    }
  }
  EXPECT_FALSE(platform::InWorker());
}

// The work left after an error is skipped: on one thread, the tasks after
// the failed one do not run.
TEST_F(TeamOfTwo, WorkAfterTheFirstErrorIsSkipped)
{
  platform::ThrowOnFatal fatal;
  SetThreadCount(1);
  int ran = 0;
  EXPECT_THROW(ForTasks(1000, true,
                        [&](int k) {
                          ++ran;
                          if (k == 2)
                            platform::EndFatal(2);
                        }),
               platform::FatalExit);
  EXPECT_EQ(ran, 3);
}

void ReportNoMemory()
{
  std::fputs("No memory for the blocks.\n", stderr);
  platform::EndFatal(6);
}

// A failed allocation on a thread of the team ends the process through the
// program's report with its code, not through std::terminate. The
// sanitizers' operator new ends the process itself.
TEST_F(TeamOfTwo, FailedAllocationInABlockEndsThroughTheProgramsReport)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's operator new does not return";
#endif
  // A child started anew: the team's threads do not survive a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::InstallOutOfMemoryReport(&ReportNoMemory);
        ForBlocks(kItems, [](int begin, int) {
          if (begin == 60 * kBlockLength) {
            volatile char* p = new char[Impossible()];
            p[0] = 1;
          }
        });
      },
      testing::ExitedWithCode(6), "No memory for the blocks.");
}

// A fatal report in a forked task ends the process with its code once the
// team is done.
TEST_F(TeamOfTwo, FatalReportInATaskEndsTheProcessWithItsCode)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTeamTasks(true,
                           [] {
                             ForkTasks(8, [](int k) {
                               if (k == 5)
                                 platform::EndFatal(3);
                             });
                           }),
              testing::ExitedWithCode(3), "");
}

// The same sums on one and on two threads.
TEST_F(TeamOfTwo, ForkedTasksDoEveryTaskOnce)
{
  for (int threads : {1, 2}) {
    SetThreadCount(threads);
    std::vector<int> done(300, 0);
    RunTeamTasks(threads > 1,
                 [&] { ForkTasks(3, [&](int k) { ForkChunks(100, 7, [&](int j) { ++done[100 * k + j]; }); }); });
    EXPECT_EQ(done, std::vector<int>(300, 1)) << threads << " threads";
  }
}

// Each phase of tasks starts once the whole phase before has run, every
// block takes the same sum, and every task runs once: on the program's own
// threads, and on the OpenMP runtime's once a task region has run.
TEST_F(TeamOfTwo, PhasesMeetAndSumsAgreeOnBothSetsOfThreads)
{
  const int n = kParallelItems + 5;
  for (const char* threads : {"own", "runtime"}) {
    if (std::string(threads) == "runtime")
      RunTeamTasks(true, [] {});
    // Each task records how many tasks had returned when it started.
    std::atomic<int> done{0};
    std::vector<int> seen(16, -1);
    ForTaskPhases(std::array<int, 3>{6, 10, 16}, true, [&](int k) {
      seen[static_cast<std::size_t>(k)] = done.load();
      done.fetch_add(1);
    });
    for (int k = 6; k < 16; ++k)
      EXPECT_GE(seen[static_cast<std::size_t>(k)], k < 10 ? 6 : 10) << threads << " task " << k;
    std::vector<double> sums(static_cast<std::size_t>(BlockCount(n)), 0.0);
    const double total = SumThenForBlocks(
        n, [](int begin, int end) { return static_cast<double>(end - begin); },
        [&](double s, int begin, int) { sums[static_cast<std::size_t>(begin / kBlockLength)] = s; });
    EXPECT_EQ(total, n) << threads;
    EXPECT_EQ(sums, std::vector<double>(sums.size(), n)) << threads;
    std::vector<std::atomic<int>> runs(40);
    ForTasks(40, true, [&](int k) { runs[static_cast<std::size_t>(k)].fetch_add(1); });
    for (const std::atomic<int>& r : runs)
      EXPECT_EQ(r.load(), 1) << threads;
  }
}

// With needs, a task waits for the tasks it needs, on whichever thread they
// run, and for no other: task 1 holds its thread until task 2 of the next
// phase has started (which waiting for the whole phase would never allow),
// while tasks that need a slow task of the other thread see it done.
TEST_F(TeamOfTwo, TasksWaitForWhatTheyNeedAndNoMore)
{
  using namespace std::chrono_literals;
  for (const char* threads : {"own", "runtime"}) {
    if (std::string(threads) == "runtime")
      RunTeamTasks(true, [] {});
    std::array<std::atomic<int>, 4> started{}, done{};
    std::atomic<bool> heldTooLong{false};
    // Task k of 0, 1 on threads 0, 1; task 2 on thread 0, task 3 on thread 1.
    const auto run = [&](const TaskNeeds& needs, int slow, bool holdTask1) {
      for (auto* marks : {&started, &done})
        for (std::atomic<int>& m : *marks)
          m.store(0);
      std::array<int, 4> sawNeedsDone{};
      ForTaskPhases(std::array<int, 2>{2, 4}, needs, true, [&](int k) {
        started[static_cast<std::size_t>(k)].store(1);
        bool all = true;
        for (int q = needs.starts[k]; q < needs.starts[k + 1]; ++q)
          all = all && done[static_cast<std::size_t>(needs.tasks[q])].load() == 1;
        sawNeedsDone[static_cast<std::size_t>(k)] = all;
        if (k == slow)
          std::this_thread::sleep_for(50ms);
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (holdTask1 && k == 1 && !started[2].load())
          if (std::chrono::steady_clock::now() > until) {
            heldTooLong.store(true);
            break;
          }
        done[static_cast<std::size_t>(k)].store(1);
      });
      return sawNeedsDone;
    };
    run(TaskNeeds{{0, 0, 0, 1, 2}, {0, 1}}, -1, true);
    EXPECT_FALSE(heldTooLong.load()) << threads << ": task 2 waited for task 1, which it does not need";
    for (const int slow : {0, 1}) {
      const std::array<int, 4> saw = run(TaskNeeds{{0, 0, 0, 1, 2}, {1, 0}}, slow, false);
      EXPECT_EQ(saw, (std::array<int, 4>{1, 1, 1, 1})) << threads << ", task " << slow << " slow";
    }
  }
}

// A copy and a comparison by blocks see every entry, the short last block's
// included, on one thread and on two.
TEST_F(TeamOfTwo, BlockCopiesAndComparisonsSeeEveryEntry)
{
  const int n = kParallelItems + 5;
  std::vector<double> a(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    a[static_cast<std::size_t>(i)] = i + 0.5;
  for (int threads : {1, 2}) {
    SetThreadCount(threads);
    std::vector<double> b;
    AssignBlocks(b, a.data(), n);
    EXPECT_EQ(b, a) << threads << " threads";
    EXPECT_TRUE(EqualBlocks(a.data(), b.data(), n));
    for (const int i : {0, kBlockLength, n - 1}) {
      b[static_cast<std::size_t>(i)] += 1.0;
      EXPECT_FALSE(EqualBlocks(a.data(), b.data(), n)) << "entry " << i << ", " << threads << " threads";
      b[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i)];
    }
  }
}

// Under the active wait policy the runtime's threads, once started, spin
// without end: the blocks then run on them, not beside them on a second set
// of spinning threads. Asked for two threads, the program takes as many as
// its cores allow (exit 1 otherwise); then, on a team of two (the cap set
// aside where the process has one core), every block runs in a region of
// the runtime (exit 2 otherwise).
enum PolicyCheck { kPolicyHolds, kCappedWrongly, kBlocksOutside };

[[noreturn]] void BlocksUnderTheActivePolicy()
{
  setenv("OMP_WAIT_POLICY", "active", 1);
  setenv("OMP_NUM_THREADS", "2", 1);
  omp_set_num_threads(2);
  char name[] = "threads_test";
  char* argv[] = {name, nullptr};
  ConfigureThreads(argv);
  if (ThreadCount() != std::min(2, AffinityCores()))
    std::exit(kCappedWrongly);
  SetThreadCount(2);
  std::atomic<int> outside{0};
  ForBlocks(kItems, [&](int, int) {
    if (!omp_in_parallel())
      outside.fetch_add(1);
  });
  std::exit(outside.load() == 0 ? kPolicyHolds : kBlocksOutside);
}

TEST(WaitPolicy, ActiveRunsTheBlocksOnTheRuntimesThreads)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(BlocksUnderTheActivePolicy(), testing::ExitedWithCode(kPolicyHolds), "");
}

}  // namespace
}  // namespace fluvane
