#pragma once

#include <gtest/gtest.h>

#include <string>

namespace strakon {

// Regular expression matching exactly what a fatal message shows on standard
// error when no error file is attached: the box title and the text.
inline std::string FatalOutput(const std::string& text)
{
  std::string re = "^ERROR!\n";
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      re += '\\';
    re += c;
  }
  if (text.empty() || text.back() != '\n')
    re += '\n';
  return re + "$";
}

}  // namespace strakon

// The statement ends the process with exit code 2 and exactly this message.
#define EXPECT_FATAL(statement, text) EXPECT_EXIT(statement, testing::ExitedWithCode(2), ::strakon::FatalOutput(text))
