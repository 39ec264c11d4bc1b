#include "platform/fatal/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace platform {
namespace {

// The programs' action: the process ends with the code, and what atexit
// registered still runs (the C library's exit, streams flushed).
TEST(Fatal, ExitEndsTheProcessWithTheCode)
{
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("flushed at exit", stderr); });
        EndFatal(3);
      },
      testing::ExitedWithCode(3), "^flushed at exit$");
}

TEST(Fatal, ThrowUnwindsWithTheCodeAndRestoresTheAction)
{
  {
    ThrowOnFatal scope;
    EXPECT_EQ(GetFatalAction(), FatalAction::Throw);
    try {
      EndFatal(2);
      ADD_FAILURE() << "EndFatal returned";
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, 2);
    }
  }
  EXPECT_EQ(GetFatalAction(), FatalAction::Exit);
}

// Inside a parallel region's work the fatal path throws whatever the action,
// so that the region can carry the error to the thread that started it.
TEST(Fatal, WorkerScopeThrowsEvenWhenTheActionIsExit)
{
  ASSERT_EQ(GetFatalAction(), FatalAction::Exit);
  {
    WorkerScope scope;
    EXPECT_TRUE(InWorker());
    EXPECT_THROW(EndFatal(4), FatalExit);
    EXPECT_THROW(EndOutOfMemory(), std::bad_alloc);
  }
  EXPECT_FALSE(InWorker());
}

// The report of the program under test: its message, its exit code.
void ReportNoMemory()
{
  std::fputs("No memory left here.\n", stderr);
  EndFatal(5);
}

std::size_t Impossible()
{
  return std::size_t(1) << 62;
}

// A failed operator new on the calling thread ends through the program's
// report with its message and code, not std::terminate's abort.
TEST(Fatal, FailedNewEndsThroughTheInstalledReport)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's operator new does not return";
#endif
  EXPECT_EXIT(
      {
        InstallOutOfMemoryReport(&ReportNoMemory);
        volatile char* p = new char[Impossible()];
        p[0] = 1;
      },
      testing::ExitedWithCode(5), "No memory left here.");
}

// Errors carried out of a region end on the calling thread: the fatal code
// as it was, a failed allocation through the report; anything else is
// thrown again.
TEST(Fatal, EndWithErrorTakesTheFatalPathOfTheCarriedError)
{
  const auto carried = [](auto error) {
    try {
      throw error;
    } catch (...) {
      return std::current_exception();
    }
  };
  {
    ThrowOnFatal scope;
    try {
      EndWithError(carried(FatalExit{3}));
    } catch (const FatalExit& e) {
      EXPECT_EQ(e.code, 3);
    }
    EXPECT_THROW(EndWithError(carried(std::logic_error("other"))), std::logic_error);
    {
      WorkerScope worker;
      EXPECT_THROW(EndWithError(carried(std::bad_alloc())), std::bad_alloc);
    }
  }
  EXPECT_EXIT(
      {
        InstallOutOfMemoryReport(&ReportNoMemory);
        EndWithError(carried(std::bad_alloc()));
      },
      testing::ExitedWithCode(5), "No memory left here.");
}

}  // namespace
}  // namespace platform
