/*
 * Checks the exact bytes ShowMessageBox writes to standard error: percent signs pass through
 * unchanged, a missing line end is added, and an empty text still gives its own line.
 */
#include "platform/msgbox/msgbox.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(MessageBox, WritesTitleAndTextToStandardErrorAndReturns)
{
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Could not open file '%s%n'\n", "ERROR!\nCould not open file '%s%n'\n"},
      {"no line end", "ERROR!\nno line end\n"},
      {"", "ERROR!\n\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("ERROR!", c.text), MessageBoxOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

}  // namespace
}  // namespace platform
