/*
 * Tests EXPECT_FATAL on statements that end fatally, return or throw something else, with its own
 * expected failures caught by EXPECT_NONFATAL_FAILURE.
 */
#include "testing/fatal.h"

#include <gtest/gtest-spi.h>

#include <cstdio>
#include <string>

#include "platform/fatal/fatal.h"

namespace testsupport {
namespace {

void Fail(const char* text, int code)
{
  std::fputs(text, stderr);
  platform::EndFatal(code);
}

TEST(ExpectFatal, PassesOnTheCodeAndTheMessage)
{
  EXPECT_FATAL(Fail("ERROR!\nbad card\n", 2), 2, "^ERROR!\nbad card\n$");
  EXPECT_FATAL(Fail("framed\n", 1), 1, ::testing::Eq("framed\n"));
  EXPECT_FATAL(Fail("warning (a+b)\n\nreport [1]\n", 1), 1, EndsWithText("\n\nreport [1]\n"));
  int lengths[2] = {0, 0};
  // The parentheses keep the comma inside one macro argument. The 1 seen afterwards shows that the
  // statement ran in this process; a forked child would have left 0.
  EXPECT_FATAL((lengths[0] = 1, Fail("", 3)), 3, "^$");
  EXPECT_EQ(lengths[0], 1);
  EXPECT_EQ(platform::GetFatalAction(), platform::FatalAction::Exit);
}

TEST(ExpectFatal, FailsOnAReturnAWrongCodeOrAWrongMessage)
{
  EXPECT_NONFATAL_FAILURE(EXPECT_FATAL(std::fputs("no end\n", stderr), 1, ""), "did not end fatally");
  EXPECT_NONFATAL_FAILURE(EXPECT_FATAL(Fail("x\n", 2), 1, ""), "ended with code 2, expected 1");
  EXPECT_NONFATAL_FAILURE(EXPECT_FATAL(Fail("x\n", 1), 1, ::testing::Eq(std::string("y\n"))),
                          "expected text that is equal to \"y\\n\"");
  // The text has 7 characters and the tail 14, so the matcher's size test rejects it.
  EXPECT_NONFATAL_FAILURE(EXPECT_FATAL(Fail("report\n", 1), 1, EndsWithText("longer report\n")),
                          "expected text that ends with \"longer report\n\"");
}

TEST(ExpectFatal, OtherExceptionsPassThrough)
{
  // An int is no FatalExit, so Run rethrows it and no check result is made.
  EXPECT_THROW(EXPECT_FATAL(throw 7, 1, ""), int);
  EXPECT_EQ(platform::GetFatalAction(), platform::FatalAction::Exit);
}

}  // namespace
}  // namespace testsupport
