#include "ground/base/outputfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

namespace fs = std::filesystem;

void Write(std::ostream& out)
{
  out << "complete\n";
}

TEST(OutputFile, CommitReplacesTheLastCompleteFile)
{
  const std::string name = test::WriteScratch("out", "earlier\n");
  ASSERT_TRUE(CommitFile(name, Write));
  EXPECT_EQ(test::ReadText(name), "complete\n");
  EXPECT_FALSE(fs::exists(name + ".tmp"));
}

// A full disk under the temporary name leaves the earlier file as it was.
TEST(OutputFile, FailedWriteKeepsTheEarlierFile)
{
  const std::string name = test::WriteScratch("full", "earlier\n");
  fs::remove(name + ".tmp");
  fs::create_symlink("/dev/full", name + ".tmp");
  EXPECT_FALSE(CommitFile(name, [](std::ostream& out) { out << std::string(1 << 16, 'x'); }));
  EXPECT_EQ(test::ReadText(name), "earlier\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(name + ".tmp")));
}

// A name that is a device is written in place.
TEST(OutputFile, DeviceIsWrittenInPlace)
{
  EXPECT_EQ(TemporaryName("/dev/null"), "/dev/null");
  EXPECT_TRUE(CommitFile("/dev/null", Write));
  EXPECT_FALSE(CommitFile("/dev/full", [](std::ostream& out) { out << std::string(1 << 16, 'x'); }));
}

TEST(OutputFile, StaleTemporaryIsRemovedButNotALink)
{
  const std::string name = test::ScratchName("stale");
  test::WriteScratch("stale.tmp", "partial");
  RemoveStaleTemporary(name);
  EXPECT_FALSE(fs::exists(name + ".tmp"));
  fs::create_symlink("/dev/null", name + ".tmp");
  RemoveStaleTemporary(name);
  EXPECT_TRUE(fs::exists(fs::symlink_status(name + ".tmp")));
  fs::remove(name + ".tmp");
}

}  // namespace
}  // namespace fluvane
