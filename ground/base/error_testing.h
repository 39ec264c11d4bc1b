#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ground/base/error.h"
#include "testing/fatal.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace fluvane::test {

using testsupport::ReadText;
using testsupport::ScratchName;

// A scratch file holding the text; its path.
inline std::string WriteScratch(const std::string& stem, const std::string& text)
{
  return testsupport::WriteText(ScratchName(stem), text);
}

// The error log of a fatal report with the given text.
inline std::string ErrorBlock(const std::string& text)
{
  return "\n\n ERROR DETECTED :\n\n\n -->\t" + text + "\n";
}

// Sets the warning level for its lifetime and restores the one before, also
// when a fatal statement unwinds through it.
class VerbosityScope {
 public:
  explicit VerbosityScope(int level) : before_(Verbosity()) { SetVerbosity(level); }
  ~VerbosityScope() { SetVerbosity(before_); }
  VerbosityScope(const VerbosityScope&) = delete;
  VerbosityScope& operator=(const VerbosityScope&) = delete;

 private:
  int before_;
};

// What a fatal report of the text writes last on standard error (no log
// named; messages before it go there too), for
// EXPECT_FATAL(statement, 1, FatalReport(text)).
inline ::testing::Matcher<const std::string&> FatalReport(const std::string& text)
{
  return testsupport::EndsWithText("\n\n" + text + "\n");
}

}  // namespace fluvane::test
