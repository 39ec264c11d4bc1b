#include "ground/base/outputfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;

void Write(std::ostream& out)
{
  out << "complete\n";
}

std::vector<std::string> Entries(const ScratchDir& dir)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFile, CommitReplacesTheLastCompleteFileAndLeavesNoTemporary)
{
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  ASSERT_TRUE(CommitFile(name, Write));
  EXPECT_EQ(test::ReadText(name), "complete\n");
  ASSERT_TRUE(WriteWholeFile(name, "whole\n"));
  EXPECT_EQ(test::ReadText(name), "whole\n");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
}

// A link planted at the final name or at a temporary name a run might use
// is never written through: the final name becomes a regular file of its own.
TEST(OutputFile, PlantedLinksAreNotFollowed)
{
  ScratchDir dir;
  const std::string victim = dir / "victim";
  testsupport::WriteText(victim, "victim\n");
  const std::string name = dir / "out.dat";
  fs::create_symlink(victim, name);
  fs::create_symlink(victim, name + ".tmp");
  fs::create_symlink(victim, dir / (".out.dat." + std::to_string(getpid()) + ".tmp"));

  OutputFile file;
  ASSERT_TRUE(file.Open(name));
  EXPECT_EQ(fs::path(file.WrittenName()).parent_path(), fs::path(dir.Path()));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file.WrittenName())));
  file.Out() << "output\n";
  ASSERT_TRUE(file.Commit());

  EXPECT_EQ(test::ReadText(victim), "victim\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
  EXPECT_EQ(test::ReadText(name), "output\n");
}

// A file read while it is written stands under its final name from the
// start; a log is appended to, but never through a link.
TEST(OutputFile, InPlaceFilesReplaceOrRefuseALink)
{
  ScratchDir dir;
  const std::string victim = dir / "victim";
  testsupport::WriteText(victim, "victim\n");
  const std::string results = dir / "run.res";
  const std::string log = dir / "run.war";
  fs::create_symlink(victim, results);
  fs::create_symlink(victim, log);

  OutputFile fresh;
  ASSERT_TRUE(fresh.Open(results, OutputFile::Mode::Fresh));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(results)));
  fresh.Out() << "step 1\n" << std::flush;
  std::fflush(fresh.Stream());
  EXPECT_EQ(test::ReadText(results), "step 1\n");
  fresh.Discard();
  EXPECT_EQ(test::ReadText(results), "step 1\n");

  OutputFile append;
  EXPECT_FALSE(append.Open(log, OutputFile::Mode::Append));
  EXPECT_EQ(errno, ELOOP);
  fs::remove(log);
  testsupport::WriteText(log, "first\n");
  ASSERT_TRUE(append.Open(log, OutputFile::Mode::Append));
  std::fputs("second\n", append.Stream());
  ASSERT_TRUE(append.Commit());
  EXPECT_EQ(test::ReadText(log), "first\nsecond\n");
  EXPECT_EQ(test::ReadText(victim), "victim\n");
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"run.res", "run.war", "victim"}));
}

TEST(OutputFile, TemporaryTakesTheUsersUmask)
{
  ScratchDir dir;
  const mode_t before = umask(027);
  const bool written = WriteWholeFile(dir / "masked", "x");
  umask(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(fs::status(dir / "masked").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputFile, DirectoryWithoutWritePermissionFailsAndKeepsTheFile)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root";
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  errno = 0;
  const bool written = WriteWholeFile(name, "new\n");
  const int error = errno;
  fs::permissions(dir.Path(), fs::perms::owner_all);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(test::ReadText(name), "earlier\n");
}

// A write that fails (here the file size limit, as a full disk would) is
// reported, the temporary removed and the earlier file kept.
TEST(OutputFile, FailedWriteIsReportedAndKeepsTheEarlierFile)
{
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = CommitFile(name, [](std::ostream& out) { out << std::string(1 << 16, 'x'); });
    _exit(written ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(test::ReadText(name), "earlier\n");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
}

TEST(OutputFile, DiscardedFileLeavesTheFinalNameAsItWas)
{
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(name));
    std::fputs("partial", file.Stream());
  }
  EXPECT_EQ(test::ReadText(name), "earlier\n");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
  EXPECT_FALSE(CommitFile(dir / "missing/out", Write));
  EXPECT_EQ(errno, ENOENT);
}

// A library that opens its output by name writes the open file itself.
TEST(OutputFile, OpenPathReachesTheTemporary)
{
  ScratchDir dir;
  OutputFile file;
  ASSERT_TRUE(file.Open(dir / "lib"));
  std::FILE* library = std::fopen(file.OpenPath().c_str(), "wb");
  ASSERT_NE(library, nullptr);
  std::fputs("library\n", library);
  ASSERT_EQ(std::fclose(library), 0);
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(test::ReadText(dir / "lib"), "library\n");
}

TEST(OutputFile, DeviceIsWrittenInPlace)
{
  OutputFile file;
  ASSERT_TRUE(file.Open("/dev/null"));
  EXPECT_EQ(file.WrittenName(), "/dev/null");
  file.Discard();
  EXPECT_TRUE(fs::exists("/dev/null"));
  EXPECT_TRUE(CommitFile("/dev/null", Write));
  EXPECT_FALSE(CommitFile("/dev/full", [](std::ostream& out) { out << std::string(1 << 16, 'x'); }));
}

// Only a regular file of a process that is gone goes.
TEST(OutputFile, StaleTemporariesOfEndedRunsAreRemoved)
{
  ScratchDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0)
    _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string gone = ".out." + std::to_string(child) + ".0123abcd.tmp";
  const std::string running = ".out." + std::to_string(getpid()) + ".0123abcd.tmp";
  const std::string link = ".out." + std::to_string(child) + ".4567cdef.tmp";
  testsupport::WriteText(dir / gone, "partial");
  testsupport::WriteText(dir / running, "partial");
  testsupport::WriteText(dir / "other.0123abcd.tmp", "partial");
  fs::create_symlink(dir / "other.0123abcd.tmp", dir / link);
  const std::string otherGone = ".image.jpg." + std::to_string(child) + ".89abcdef.tmp";
  testsupport::WriteText(dir / otherGone, "partial");
  RemoveStaleTemporaries(dir / "out");
  std::vector<std::string> kept{link, running, "other.0123abcd.tmp", otherGone};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir), kept);
  RemoveStaleTemporariesIn(dir.Path());
  kept.erase(std::find(kept.begin(), kept.end(), otherGone));
  EXPECT_EQ(Entries(dir), kept);
}

}  // namespace
}  // namespace fluvane
