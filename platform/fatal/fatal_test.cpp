#include "platform/fatal/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace
}  // namespace platform
