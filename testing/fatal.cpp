/*
 * Runs a statement that should end fatally and judges its ending within the test process.
 * FatalCheck hands the body to Run, which makes the fatal facility throw, captures standard error
 * and returns an Ending. The check then compares the kind of ending, the code and the text in that
 * order and reports the first mismatch.
 */
#include "testing/fatal.h"

#include <sstream>
#include <utility>

#include "platform/fatal/fatal.h"

namespace testsupport {

TextMatcher FatalMessage(const char* regex)
{
  return ::testing::ContainsRegex(regex);
}

TextMatcher FatalMessage(const std::string& regex)
{
  return ::testing::ContainsRegex(regex);
}

TextMatcher FatalMessage(TextMatcher matcher)
{
  return matcher;
}

namespace {

class EndsWithMatcher : public ::testing::MatcherInterface<const std::string&> {
 public:
  explicit EndsWithMatcher(std::string tail) : tail_(std::move(tail)) {}
  bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override
  {
    // The size test must come first: with a tail longer than the text the unsigned subtraction
    // would wrap and compare would throw.
    return text.size() >= tail_.size() && text.compare(text.size() - tail_.size(), tail_.size(), tail_) == 0;
  }
  void DescribeTo(std::ostream* os) const override { *os << "ends with \"" << tail_ << '"'; }
  void DescribeNegationTo(std::ostream* os) const override { *os << "does not end with \"" << tail_ << '"'; }

 private:
  std::string tail_;
};

}  // namespace

TextMatcher EndsWithText(const std::string& tail)
{
  // The matcher takes ownership of the new object.
  return ::testing::MakeMatcher(new EndsWithMatcher(tail));
}

namespace {

// How a body ended: whether through the fatal facility, with which code, and
// what it wrote to standard error meanwhile.
struct Ending {
  bool fatal = false;
  // Meaningful only when fatal is true.
  int code = 0;
  std::string written;
};

Ending Run(const std::function<void()>& body)
{
  Ending ending;
  // Throwing stays in force until Run is left, by return or by exception.
  const platform::ThrowOnFatal scope;
  ::testing::internal::CaptureStderr();
  try {
    body();
  } catch (const platform::FatalExit& e) {
    ending.fatal = true;
    ending.code = e.code;
  } catch (...) {
    ::testing::internal::GetCapturedStderr();
    // The capture has to end before the exception leaves, because Google Test allows one capture
    // of standard error at a time and the next one would abort.
    throw;
  }
  ending.written = ::testing::internal::GetCapturedStderr();
  return ending;
}

}  // namespace

// Only the pointer to the statement's text is kept, so the text must outlive the object;
// EXPECT_FATAL passes a string literal.
FatalCheck::FatalCheck(const char* statement, int code, TextMatcher message)
    : statement_(statement), code_(code), message_(std::move(message))
{}

::testing::AssertionResult FatalCheck::operator()(const char*, const std::function<void()>& body) const
{
  const Ending ending = Run(body);
  if (!ending.fatal)
    return ::testing::AssertionFailure() << statement_ << "\n    did not end fatally; standard error:\n"
                                         << ending.written;
  if (ending.code != code_)
    return ::testing::AssertionFailure() << statement_ << "\n    ended with code " << ending.code << ", expected "
                                         << code_ << "; standard error:\n"
                                         << ending.written;
  if (!message_.Matches(ending.written)) {
    // The matcher describes itself, which completes the sentence "expected text that ...".
    std::ostringstream wanted;
    message_.DescribeTo(&wanted);
    return ::testing::AssertionFailure() << statement_ << "\n    wrote:\n"
                                         << ending.written << "\n    expected text that " << wanted.str();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testsupport
