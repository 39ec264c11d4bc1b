#pragma once

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace postfile::test {

// A file name in the temporary directory, unique per test and process.
inline std::string ScratchPath(const std::string& leaf)
{
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/')
      c = '_';
  return (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()) + "_" + leaf)).string();
}

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Little-endian encoder written independently of the writer, for expected streams.
struct Bytes {
  std::string data;
  Bytes& Int(int32_t value)
  {
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(bits & 0xff), static_cast<unsigned char>((bits >> 8) & 0xff),
                                static_cast<unsigned char>((bits >> 16) & 0xff),
                                static_cast<unsigned char>(bits >> 24)};
    data.append(reinterpret_cast<const char*>(b), 4);
    return *this;
  }
  Bytes& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
  Bytes& Str(const char* text)
  {
    Int(static_cast<int32_t>(std::strlen(text) + 1));
    data.append(text, std::strlen(text) + 1);
    return *this;
  }
};

}  // namespace postfile::test
