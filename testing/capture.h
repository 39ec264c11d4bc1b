#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Standard output captured for the object's lifetime. The capture ends with
// Text() or, when a fatal report unwinds the code under test first, with the
// object, so that the tests after it in the same process can capture again.
class StdoutCapture {
 public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  ~StdoutCapture()
  {
    if (!ended_)
      ::testing::internal::GetCapturedStdout();
  }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  std::string Text()
  {
    ended_ = true;
    return ::testing::internal::GetCapturedStdout();
  }

 private:
  bool ended_ = false;
};

}  // namespace testsupport
