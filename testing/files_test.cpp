/*
 * Tests the text file and scratch directory helpers on real files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/scratch.h"
#include "testing/textfile.h"

namespace testsupport {
namespace {

TEST(TextFile, BytesRoundTripAndAMissingFileReadsEmpty)
{
  // The explicit length of 5 keeps the NUL and the byte after it; without it the string would stop
  // after three bytes.
  const std::string bytes("a\r\n\0\xff", 5);
  const std::string name = WriteText(ScratchName("bytes"), bytes);
  EXPECT_EQ(ReadText(name), bytes);
  EXPECT_EQ(ReadText(ScratchName("missing")), "");
}

TEST(ScratchDir, FreshPerObjectRemovedWithItsContentsAndEntered)
{
  const std::filesystem::path start = std::filesystem::current_path();
  std::string kept;
  {
    const ScratchDir a, b;
    EXPECT_NE(a.Path(), b.Path());
    EXPECT_TRUE(std::filesystem::is_empty(a.Path()));
    EXPECT_NE(a.Path().find("ScratchDir_FreshPerObjectRemovedWithItsContentsAndEntered_dir"), std::string::npos);
    kept = WriteText(a / "f.txt", "x");
    // Declared last, so destroyed first: the working directory is restored before b and a are
    // removed.
    const InScratchDir in;
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(in.Path()));
  }
  // Only the path string outlives the block; the file went with directory a.
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_EQ(std::filesystem::current_path(), start);
}

}  // namespace
}  // namespace testsupport
