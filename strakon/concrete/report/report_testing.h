#pragma once

#include <gd.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <string>

namespace strakon {

// A fresh directory for one test, removed with its contents afterwards.
class ScratchDir {
 public:
  ScratchDir()
  {
    std::string pattern = ::testing::TempDir() + "report_XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Width and height of a JPEG file decoded by libgd; {0, 0} when it cannot be
// read.
inline std::pair<int, int> JpegSize(const std::string& path)
{
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return {0, 0};
  gdImagePtr image = gdImageCreateFromJpeg(f);
  std::fclose(f);
  if (!image)
    return {0, 0};
  const std::pair<int, int> size{gdImageSX(image), gdImageSY(image)};
  gdImageDestroy(image);
  return size;
}

}  // namespace strakon
