/*
 * Reads and writes whole files in binary mode, so that line ends stay unchanged.
 */
#include "testing/textfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace testsupport {

std::string ReadText(const std::filesystem::path& file)
{
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WriteText(const std::filesystem::path& file, const std::string& text)
{
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so a late write error shows in the check below.
  out.close();
  EXPECT_TRUE(out) << "cannot write " << file;
  return file.string();
}

}  // namespace testsupport
