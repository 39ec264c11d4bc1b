#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testing/fatal.h"

namespace strakon {

// Regular expression matching exactly what a fatal message shows on standard
// error when no error file is attached: the box title and the text, for
// EXPECT_FATAL(statement, 2, FatalOutput(text)).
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
