#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "fluvane/base/error.h"

namespace fluvane::test {

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A path in the scratch directory, unique to the running test and the stem.
inline std::string ScratchName(const std::string& stem)
{
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + stem;
  for (char& c : name)
    if (c == '/')
      c = '_';
  return ::testing::TempDir() + name;
}

// A scratch file holding the text; its path.
inline std::string WriteScratch(const std::string& stem, const std::string& text)
{
  const std::string name = ScratchName(stem);
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

// The error log of a fatal report with the given text.
inline std::string ErrorBlock(const std::string& text)
{
  return "\n\n ERROR DETECTED :\n\n\n -->\t" + text + "\n";
}

// Runs body in a child process with named logs; it must end with exit code 1
// leaving exactly the fatal report of text in the error log.
inline void ExpectFatal(const std::function<void()>& body, const std::string& text)
{
  const std::string name = ScratchName("fatal");
  std::filesystem::remove(name + ".err");
  EXPECT_EXIT(
      {
        ErrorInit(name.c_str());
        body();
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(ReadFile(name + ".err"), ErrorBlock(text));
}

}  // namespace fluvane::test
