#pragma once

// EXPECT_FATAL(statement, code, message): the statement ends through the
// fatal facility with the exit code, and what it wrote to standard error
// meets message: a matcher of the whole text, or a regular expression the
// text must contain, as for EXPECT_EXIT. It runs in process: the facility
// throws for the statement's duration, so the statement's local objects are
// destroyed as it unwinds. A block with commas outside parentheses (an
// initialiser list) becomes a lambda called in the statement.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

using TextMatcher = ::testing::Matcher<const std::string&>;

TextMatcher FatalMessage(const char* regex);
TextMatcher FatalMessage(const std::string& regex);
TextMatcher FatalMessage(TextMatcher matcher);

// Text that ends with the tail: a fatal report written after other messages.
TextMatcher EndsWithText(const std::string& tail);

// The predicate formatter behind EXPECT_FATAL.
class FatalCheck {
 public:
  FatalCheck(const char* statement, int code, TextMatcher message);
  ::testing::AssertionResult operator()(const char*, const std::function<void()>& body) const;

 private:
  const char* statement_;
  int code_;
  TextMatcher message_;
};

}  // namespace testsupport

#define EXPECT_FATAL(statement, code, message)                                                           \
  EXPECT_PRED_FORMAT1(::testsupport::FatalCheck(#statement, code, ::testsupport::FatalMessage(message)), \
                      [&] { statement; })
