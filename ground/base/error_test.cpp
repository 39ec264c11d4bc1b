/*
 * Checks where reports end up, with which banner, and how the process ends. Cases that end the
 * process run the fatal statement through an exit assertion and look at its exit code, its
 * standard error or the log it left. The others write through a Logs object and read the files
 * back while it lives. Log names, verbosity, hook and heap count are global to the process, so a
 * case has to put back what it changes.
 */
#include "ground/base/error.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "ground/base/error_testing.h"
#include "platform/fatal/fatal.h"

namespace fluvane {
namespace {

using test::ReadText;
using test::ScratchName;
using ::testing::ExitedWithCode;

const std::string kWarning0 = "\t***       WARNING!       ***\n -->\t";
const std::string kLeak =
    "Not all memory allocated has been deallocated.\n\t(Verify that each \"new\" instruction has a \"delete\" "
    "instruction)\n";

// Named logs for one test, removed first; ends the logs on destruction.
class Logs {
 public:
  // Warnings append to their log, so an old file has to go first. The verbosity is set before
  // ErrorInit because ErrorInit can itself issue a warning.
  explicit Logs(const std::string& stem, int verbosity = 0) : name_(ScratchName(stem))
  {
    std::filesystem::remove(name_ + ".err");
    std::filesystem::remove(name_ + ".war");
    SetVerbosity(verbosity);
    ErrorInit(name_.c_str());
  }
  ~Logs()
  {
    // Runs before the verbosity is reset, so the heap check still obeys the level of the case. A
    // second call after an explicit ErrorEnd does no harm as long as the heap count is back at its
    // baseline.
    ErrorEnd();
    SetVerbosity(0);
  }
  std::string Err() const { return ReadText(name_ + ".err"); }
  std::string War() const { return ReadText(name_ + ".war"); }
  bool HasWar() const { return std::filesystem::exists(name_ + ".war"); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

TEST(ErrorStreams, FatalReportWritesTheErrorBlockAndExitsWithOne)
{
  const std::string name = ScratchName("case.dat");
  {
    std::ofstream old(name + ".err");
    old << "left from an earlier run";
  }
  // The statement runs in a child process: the names it sets vanish with it, but the log file
  // stays for the parent to read.
  EXPECT_EXIT(
      {
        ErrorInit(name.c_str());
        FatalError("Something failed: ", 42);
      },
      ExitedWithCode(1), "");
  // The full name keeps its extension in front of the suffix.
  EXPECT_EQ(ReadText(name + ".err"), "\n\n ERROR DETECTED :\n\n\n -->\tSomething failed: 42\n");
}

TEST(ErrorStreams, NormalRunLeavesAnOldErrorLogUntouched)
{
  const std::string name = ScratchName("run");
  {
    std::ofstream old(name + ".err");
    old << "old report";
  }
  // ErrorInit only stores the names; a log is opened when a report is made, so a run without a
  // fatal error never touches the old one.
  ErrorInit(name.c_str());
  ErrorEnd();
  EXPECT_EQ(ReadText(name + ".err"), "old report");
}

TEST(ErrorStreams, FatalReportWithoutLogGoesToStandardErrorWithoutBanner)
{
  EXPECT_FATAL(FatalError("No log here"), 1, "^\n\nNo log here\n$");
  // A null name also drops names set before, so the second report takes the same path as the
  // first.
  ErrorInit(nullptr);
  EXPECT_FATAL(FatalError("Unnamed run"), 1, "^\n\nUnnamed run\n$");
}

TEST(ErrorStreams, UnopenableLogFallsBackToStandardError)
{
  const std::string name = ScratchName("missing_dir") + "/case";
  ErrorInit(name.c_str());
  EXPECT_FATAL(FatalError("Nowhere to write"), 1, "^\n\nNowhere to write\n$");
  // A warning keeps its full banner on the console; only the fatal report has a shorter form
  // there.
  testing::internal::CaptureStderr();
  Warning(2, "on the console");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\t***  WARNING! LEVEL 2 ***\n -->\ton the console\n");
  ErrorEnd();
}

TEST(ErrorStreams, FatalHookReplacesTheReportAndTheRunStillEnds)
{
  SetFatalHook([](const std::string& text) {
    std::fputs(("hook: " + text).c_str(), stderr);
    // The hook ends the process itself with 2, so FatalError's own exit with 1 is not reached.
    platform::EndFatal(2);
  });
  EXPECT_FATAL(FatalError("structural"), 2, "^hook: structural$");
  // A hook that returns replaces the report, hence the empty output, but the exit with 1 still
  // follows.
  SetFatalHook([](const std::string&) {});
  EXPECT_FATAL(FatalError("returns"), 1, "^$");
  SetFatalHook(nullptr);
}

TEST(ErrorStreams, WarningsAndMessagesAppendWithTheirBanners)
{
  const Logs logs("warnings");
  Warning(0, "first ", 1.5);
  Warning(3, "third level");
  Message("progress");
  // Messages share the warning log, in the order of the calls.
  EXPECT_EQ(logs.War(),
            kWarning0 + "first 1.5\n" + "\t***  WARNING! LEVEL 3 ***\n -->\tthird level\n" + " -->\tprogress\n");
  EXPECT_FALSE(std::filesystem::exists(logs.Name() + ".err"));
}

TEST(ErrorStreams, VerbosityLevelsSuppressMessagesThenWarnings)
{
  for (int level : {1, 2}) {
    const Logs logs("verbosity" + std::to_string(level), level);
    Warning(0, "warning");
    Warning(3, "warning");
    Message("message");
    // Level 1 drops only the message; level 2 drops the warnings too, whatever their own level.
    const std::string expected =
        level == 1 ? kWarning0 + "warning\n" + "\t***  WARNING! LEVEL 3 ***\n -->\twarning\n" : "";
    EXPECT_EQ(logs.War(), expected) << "verbosity " << level;
  }
}

// Logs on a full disk: the fatal report reaches standard error with the
// name of the log that failed; a warning that the log did not take goes to
// standard error at once and ends the run at its last step.
// A file size limit that a log already reaches, as on a full disk.
constexpr rlim_t kFullSize = 4096;

void LimitFileSize()
{
  // By default the signal would kill the process; ignored, it lets the write fail with an error
  // that can be reported.
  std::signal(SIGXFSZ, SIG_IGN);
  // The hard limit is lowered too and an ordinary process cannot raise it again, so this is called
  // only inside the child.
  const rlimit limit{kFullSize, kFullSize};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// An error log that cannot be put in place (a directory holds its name) and
// a warning log that cannot grow.
TEST(ErrorStreams, ReportsReachStandardErrorWhenTheLogFails)
{
  const std::string name = ScratchName("full");
  // The log still counts as open and the failure shows at commit, so standard error gets the
  // report with its log banner.
  std::filesystem::create_directory(name + ".err");
  EXPECT_EXIT(
      {
        ErrorInit(name.c_str());
        FatalError("Something failed: ", 42);
      },
      ExitedWithCode(1),
      "\n\n ERROR DETECTED :\n\n\n -->\tSomething failed: 42\nFailed writing to " + name +
          ".err \\(Is a directory\\)\n");
  // The file already has the 4096 bytes of the limit, so the first appended byte fails.
  test::WriteScratch("full.war", std::string(kFullSize, ' '));
  EXPECT_EXIT(
      {
        LimitFileSize();
        ErrorInit(name.c_str());
        Warning(0, "lost?");
        ErrorEnd();
        std::exit(0);
      },
      ExitedWithCode(1), "lost\\?\n.*Failed writing to " + name + ".war \\(File too large\\)\n");
  for (const char* extension : {".err", ".war"})
    std::filesystem::remove(name + extension);
}

TEST(ErrorStreams, StreamsTakeSeveralWritesPerReport)
{
  const Logs logs("stream");
  {
    // A named stream gathers its pieces and writes them when it goes out of scope, so the log is
    // read after the block.
    LogStream out = WarningStream(1);
    out << "count " << 3u << ", value " << 0.25;
    out << "\n";
    EXPECT_FALSE(out.IsConsole());
  }
  EXPECT_EQ(logs.War(), "\t***  WARNING! LEVEL 1 ***\n -->\tcount 3, value 0.25\n");
}

TEST(ErrorStreams, HeapAccountingWarnsOnlyAboutArraysStillLive)
{
  {
    const Logs clean("clean");
    HeapTaken();
    HeapGiven();
    // Called explicitly so that its effect on the log can be checked while the object lives.
    ErrorEnd();
    EXPECT_FALSE(clean.HasWar());
  }
  {
    const Logs leaking("leaking");
    HeapTaken();
    ErrorEnd();
    EXPECT_EQ(leaking.War(), kWarning0 + kLeak);
    // Brings the count back to the baseline before the destructor runs ErrorEnd again, which would
    // otherwise warn a second time.
    HeapGiven();
  }
  {
    const Logs quiet("quiet", 2);
    HeapTaken();
    ErrorEnd();
    EXPECT_FALSE(quiet.HasWar());
    HeapGiven();
  }
}

TEST(ErrorStreams, InconsistentAccountingAtStartCannotBeVerified)
{
  // Takes the count from 0 to -1 before ErrorInit reads it as the baseline; the HeapTaken at the
  // end restores 0.
  HeapGiven();
  {
    const Logs logs("unverifiable");
    EXPECT_EQ(logs.War(), kWarning0 + "Can't verify \"new\"/\"delete\" instructions\n");
  }
  HeapTaken();
}

}  // namespace
}  // namespace fluvane
