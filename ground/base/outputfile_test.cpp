#include "ground/base/outputfile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "ground/base/error_testing.h"
#include "ground/base/outputfile_testing.h"
#include "testing/owner.h"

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

struct stat Status(const std::string& path)
{
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

mode_t Permissions(const std::string& path)
{
  return Status(path).st_mode & 07777;
}

// The name with its random part and suffix cut: what two temporary names of
// one run and one output share.
std::string RunPart(const std::string& temporary)
{
  return temporary.substr(0, temporary.size() - std::string_view(".0123abcd.tmp").size());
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

// A link planted at the final name or at the very temporary name the writer
// picks (its process id, its tag and, made to meet, its random part) is
// never written through: the writer takes a fresh name, and the final name
// becomes a regular file of its own.
TEST(OutputFile, PlantedLinksAreNotFollowed)
{
  ScratchDir dir;
  const std::string victim = dir / "victim";
  testsupport::WriteText(victim, "victim\n");
  const std::string name = dir / "out.dat";
  fs::create_symlink(victim, name);
  fs::create_symlink(victim, name + ".tmp");
  // The random parts of the names made from here: the planted link's, then
  // the writer's first try meets it, its second does not.
  static constexpr std::uint32_t kParts[] = {0x0badf00d, 0x0badf00d, 0x600dcafe};
  static std::size_t made = 0;
  made = 0;
  SetTemporaryRandomSource([] { return kParts[std::min(made++, std::size(kParts) - 1)]; });
  const std::string planted = TemporaryName(name, getpid());
  fs::create_symlink(victim, planted);

  OutputFile file;
  const bool opened = file.Open(name);
  SetTemporaryRandomSource(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(made, 3u);
  EXPECT_EQ(fs::path(file.WrittenName()).parent_path(), fs::path(dir.Path()));
  EXPECT_EQ(RunPart(file.WrittenName()), RunPart(planted));
  EXPECT_TRUE(file.WrittenName().ends_with(".600dcafe.tmp")) << file.WrittenName();
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file.WrittenName())));
  file.Out() << "output\n";
  ASSERT_TRUE(file.Commit());

  EXPECT_EQ(test::ReadText(victim), "victim\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(name)));
  EXPECT_EQ(test::ReadText(name), "output\n");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted))) << planted;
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

// A new file is created 0666 less the umask, whatever the umask.
TEST(OutputFile, TemporaryTakesTheUsersUmask)
{
  ScratchDir dir;
  for (const mode_t mask : {0000, 0002, 0027, 0077}) {
    const std::string name = dir / ("masked" + std::to_string(mask));
    const mode_t before = umask(mask);
    const bool written = WriteWholeFile(name, "x");
    umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(Permissions(name), 0666 & ~mask) << std::oct << mask;
  }
}

// A file written again keeps the earlier file's permission bits, whatever
// the umask, in Whole and in Fresh mode; set-user-ID and set-group-ID go.
TEST(OutputFile, RewrittenFileKeepsItsMode)
{
  ScratchDir dir;
  const struct {
    mode_t earlier, kept;
  } cases[] = {{0600, 0600}, {0640, 0640}, {0664, 0664}, {0755, 0755}, {0444, 0444}, {01640, 01640}, {06755, 0755}};
  const mode_t before = umask(022);
  for (const auto& c : cases)
    for (const OutputFile::Mode mode : {OutputFile::Mode::Whole, OutputFile::Mode::Fresh}) {
      const std::string name = dir / "kept";
      testsupport::WriteText(name, "earlier\n");
      ASSERT_EQ(chmod(name.c_str(), c.earlier), 0);
      OutputFile file;
      ASSERT_TRUE(file.Open(name, mode));
      std::fputs("new\n", file.Stream());
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(Permissions(name), c.kept) << std::oct << c.earlier << " mode " << static_cast<int>(mode);
      EXPECT_EQ(test::ReadText(name), "new\n");
      fs::remove(name);
    }
  umask(before);
}

// An earlier run's output removed before a run (so that a failed run leaves
// none) gives its mode to the file written anew at its name, once.
TEST(OutputFile, RemovedEarlierOutputGivesItsMode)
{
  ScratchDir dir;
  const std::string name = dir / "m.moravel.res";
  testsupport::WriteText(name, "earlier\n");
  ASSERT_EQ(chmod(name.c_str(), 0600), 0);
  const mode_t before = umask(022);
  RemoveEarlierOutput(name);
  EXPECT_FALSE(fs::exists(name));
  EXPECT_TRUE(WriteWholeFile(name, "new\n"));
  EXPECT_EQ(Permissions(name), 0600);
  fs::remove(name);
  EXPECT_TRUE(WriteWholeFile(name, "newer\n"));
  EXPECT_EQ(Permissions(name), 0644);
  umask(before);
  // Anything but a regular file stays.
  const std::string link = dir / "link";
  fs::create_symlink(name, link);
  RemoveEarlierOutput(link);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

// The group goes with the file where the user may set it; where not, the
// file's own group gets none of the earlier group's bits.
TEST(OutputFile, RewrittenFileKeepsItsGroup)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "giving a file another group needs root or a second group";
  ScratchDir dir;
  const gid_t group = 4242;
  const std::string name = dir / "grouped";
  testsupport::WriteText(name, "earlier\n");
  ASSERT_EQ(chown(name.c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  ASSERT_TRUE(WriteWholeFile(name, "new\n"));
  EXPECT_EQ(Status(name).st_gid, group);
  EXPECT_EQ(Permissions(name), 0640u);

  // A user outside the group rewrites the file.
  const uid_t nobody = 65534;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  ASSERT_EQ(chown(name.c_str(), nobody, group), 0);
  ASSERT_EQ(chmod(name.c_str(), 0660), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // From within the folder: the test's scratch root is closed to others.
    const bool dropped =
        chdir(dir.Path().c_str()) == 0 && setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
    _exit(dropped && WriteWholeFile("grouped", "nobody\n") ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(test::ReadText(name), "nobody\n");
  EXPECT_EQ(Status(name).st_gid, nobody);
  EXPECT_EQ(Permissions(name), 0600u);
}

int AsOwner(const ScratchDir& dir, const std::function<bool()>& body)
{
  return testsupport::RunAsOwner(dir.Path(), body);
}

// Writes "new\n" as the file "out" through each way a program writes one: its
// stream, a second stream over its descriptor, and a library that opens it by
// name (and empties it): true when each is committed (a regular file then
// holding those bytes).
bool WriteEveryWay()
{
  const std::function<void(OutputFile&)> ways[] = {
      [](OutputFile& file) { file.Out() << "new\n"; },
      [](OutputFile& file) {
        std::FILE* second = file.NewStream();
        if (second != nullptr && std::fputs("new\n", second) >= 0)
          std::fclose(second);
        else
          file.Discard();
      },
      [](OutputFile& file) {
        std::FILE* library = std::fopen(file.OpenPath().c_str(), "w");
        if (library != nullptr && std::fputs("new\n", library) >= 0)
          std::fclose(library);
        else
          file.Discard();
      },
  };
  bool written = true;
  for (const auto& way : ways) {
    OutputFile file;
    if (!file.Open("out"))
      return false;
    way(file);
    struct stat st;
    const bool regular = lstat("out", &st) == 0 && S_ISREG(st.st_mode);
    written = file.Commit() && written && (!regular || test::ReadText("out") == "new\n");
  }
  return written;
}

// An earlier file its owner made read-only is replaced all the same and the
// new one keeps its mode; the temporary is its owner's alone until then.
TEST(OutputFile, ReadOnlyEarlierFileIsReplacedAndStaysReadOnly)
{
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  EXPECT_EQ(AsOwner(dir,
                    [] {
                      OutputFile file;
                      struct stat st;
                      return file.Open("out") && stat(file.WrittenName().c_str(), &st) == 0 &&
                             (st.st_mode & 07777) == 0600 && WriteEveryWay();
                    }),
            0);
  EXPECT_EQ(test::ReadText(name), "new\n");
  EXPECT_EQ(Permissions(name), 0444u);
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
}

// A folder that may be written but not read: the rename replaces the file,
// the folder cannot be synced, which is told once on standard error however
// the names of its files spell it ("out", "./second", "sub/../third"), and
// is no failure.
TEST(OutputFile, FolderThatCannotBeReadIsWrittenWithOneWarning)
{
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  for (const char* name : {"out", "second", "third"})
    testsupport::WriteText(dir / name, "earlier\n");
  EXPECT_EQ(AsOwner(dir,
                    [] {
                      const int log = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                      const bool closed = log >= 0 && dup2(log, STDERR_FILENO) >= 0 && chmod(".", 0300) == 0;
                      const bool written = closed && WriteEveryWay() && WriteWholeFile("./second", "new\n") &&
                                           WriteWholeFile("sub/../third", "new\n");
                      return chmod(".", 0700) == 0 && written;
                    }),
            0);
  for (const char* name : {"out", "second", "third"})
    EXPECT_EQ(test::ReadText(dir / name), "new\n") << name;
  const std::string told = test::ReadText(dir / "stderr.txt");
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find("warning: out is written, but its folder could not be synced to the disk (Permission denied)"),
            std::string::npos)
      << told;
}

TEST(OutputFile, DirectoryWithoutWritePermissionFailsAndKeepsTheFile)
{
  ScratchDir dir;
  testsupport::WriteText(dir / "out", "earlier\n");
  EXPECT_EQ(AsOwner(dir,
                    [] {
                      const bool closed = chmod(".", 0500) == 0;
                      errno = 0;
                      const bool written = WriteWholeFile("out", "new\n");
                      const int error = errno;
                      return chmod(".", 0700) == 0 && closed && !written && error == EACCES;
                    }),
            0);
  EXPECT_EQ(test::ReadText(dir / "out"), "earlier\n");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
}

// A log the run empties and then appends to by name: a read-only one is
// refused and kept as it was (nothing could be appended to it); a writable
// one is emptied, its mode kept.
TEST(OutputFile, ReadOnlyLogIsNotEmptied)
{
  ScratchDir dir;
  for (const char* name : {"log", "readonly"})
    testsupport::WriteText(dir / name, "earlier\n");
  ASSERT_EQ(chmod((dir / "log").c_str(), 0640), 0);
  ASSERT_EQ(chmod((dir / "readonly").c_str(), 0444), 0);
  EXPECT_EQ(AsOwner(dir,
                    [] {
                      errno = 0;
                      const bool refused = !EmptyLog("readonly") && errno == EACCES;
                      return refused && EmptyLog("log") && EmptyLog("new");
                    }),
            0);
  EXPECT_EQ(test::ReadText(dir / "readonly"), "earlier\n");
  EXPECT_EQ(test::ReadText(dir / "log"), "");
  EXPECT_EQ(Permissions(dir / "log"), 0640u);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"log", "new", "readonly"}));
}

// A fatal end (exit, where no destructor runs) removes the temporaries the
// run had open; files already in place and files written in place stay.
TEST(OutputFile, AnExitRemovesTheTemporariesOfTheRun)
{
  ScratchDir dir;
  const std::string name = dir / "out";
  testsupport::WriteText(name, "earlier\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Never destroyed (and still reachable at the exit, not a leak).
    static auto* open = new OutputFile;
    static auto* fresh = new OutputFile;
    const bool opened = open->Open(name) && fresh->Open(dir / "fresh", OutputFile::Mode::Fresh) &&
                        WriteWholeFile(dir / "whole", "whole\n");
    open->Out() << "partial";
    std::exit(opened ? 1 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"fresh", "out", "whole"}));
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

// A library that opens its output by name writes a scratch file whose bytes
// the commit puts in the output.
TEST(OutputFile, OpenPathReachesTheOutput)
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
  // A full device tells ENOSPC through either stream.
  errno = 0;
  EXPECT_FALSE(CommitFile("/dev/full", [](std::ostream& out) { out << std::string(1 << 16, 'x'); }));
  EXPECT_EQ(errno, ENOSPC);
  for (const std::size_t size : {std::size_t{1}, std::size_t{1} << 16}) {  // failing at the commit, or on the way
    ASSERT_TRUE(file.Open("/dev/full"));
    std::fputs(std::string(size, 'x').c_str(), file.Stream());
    errno = 0;
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(errno, ENOSPC) << size;
  }
}

// The user's own link to a device is written through in every mode and stays
// a link; so is a chain of them. The device is a pseudo-terminal in raw mode,
// whose other end reads what arrived.
TEST(OutputFile, LinkToADeviceIsWrittenThrough)
{
  ScratchDir dir;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string device = ptsname(terminal);
  const int end = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(end, 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(end, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(end, TCSANOW, &raw), 0);
  const std::string name = dir / "out";
  const std::string chain = dir / "chain";
  fs::create_symlink(device, name);
  fs::create_symlink("out", chain);
  std::string sent;
  for (const std::string& path : {name, chain})
    for (const OutputFile::Mode mode : {OutputFile::Mode::Whole, OutputFile::Mode::Fresh, OutputFile::Mode::Append}) {
      OutputFile file;
      ASSERT_TRUE(file.Open(path, mode)) << path;
      EXPECT_EQ(file.WrittenName(), path);
      const std::string line = path + " " + std::to_string(static_cast<int>(mode)) + "\n";
      std::fputs(line.c_str(), file.Stream());
      ASSERT_TRUE(file.Commit());
      sent += line;
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path))) << path << " mode " << static_cast<int>(mode);
    }
  std::string received;
  char buffer[256];
  while (received.size() < sent.size()) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0)
      break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(end);
  close(terminal);
  EXPECT_EQ(received, sent);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"chain", "out"}));
}

// A link to a named pipe serves the reader waiting at it. The reader opens
// first, without waiting for a writer, so that the test cannot hang; the
// data fit in the pipe's buffer.
TEST(OutputFile, LinkToANamedPipeServesItsReader)
{
  ScratchDir dir;
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("pipe", dir / "out");
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const bool written = WriteWholeFile(dir / "out", "through the pipe\n");
  char buffer[64];
  const ssize_t n = read(reader, buffer, sizeof buffer);
  close(reader);
  EXPECT_TRUE(written);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "through the pipe\n");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "out")));
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"out", "pipe"}));
}

// Standard output and a shell's process substitution (/dev/fd/N) name a pipe
// through /proc's descriptor links; reached here by a link of the test's own,
// so that nothing could be written outside its folder.
TEST(OutputFile, StandardOutputAndDescriptorLinksReachThePipe)
{
  ScratchDir dir;
  for (const bool standard : {true, false}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string name = dir / (standard ? "stdout" : "fd");
    fs::create_symlink(standard ? "/dev/stdout" : "/dev/fd/" + std::to_string(ends[1]), name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      if (standard)
        dup2(ends[1], STDOUT_FILENO);
      OutputFile file;
      const bool inPlace = file.Open(name) && file.WrittenName() == name;
      if (inPlace)
        file.Out() << "piped\n";
      else
        file.Discard();
      _exit(inPlace && file.Commit() ? 0 : 3);
    }
    close(ends[1]);
    std::string received;
    char buffer[64];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << standard;
    EXPECT_EQ(received, "piped\n") << standard;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name))) << standard;
  }
}

// /dev/fd/N of a file the shell opened (a redirection, here appending, and
// one at its offset) is written through the descriptor, by every way of
// writing (a library that opens its output by name and empties it
// included): after what the file holds, the link kept. A descriptor open
// only for reading is not written through.
TEST(OutputFile, DescriptorLinkToAFileWritesWhereTheShellSent)
{
  ScratchDir dir;
  const std::string log = dir / "log";
  for (const int append : {O_APPEND, 0}) {
    const int descriptor = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | append, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(write(descriptor, "before\n", 7), 7);
    fs::create_symlink("/dev/fd/" + std::to_string(descriptor), dir / "out");
    EXPECT_EQ(AsOwner(dir, [] { return WriteEveryWay(); }), 0);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "out")));
    EXPECT_EQ(test::ReadText(log), "before\nnew\nnew\nnew\n") << append;
    close(descriptor);
    fs::remove(dir / "out");
  }
  const int reading = open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reading, 0);
  const std::string input = dir / "in";
  fs::create_symlink("/dev/fd/" + std::to_string(reading), input);
  EXPECT_TRUE(WriteWholeFile(input, "replaced\n"));
  close(reading);
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(input)));
  EXPECT_EQ(test::ReadText(log), "before\nnew\nnew\nnew\n");
}

// A link to a device in a shared folder is followed when the user running the
// program or the folder's owner made it, else replaced by the file.
TEST(OutputFile, LinkOfAnotherOwnerIsReplaced)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "a link of another owner needs root to make";
  ScratchDir dir;
  const std::string shared = dir / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const uid_t other = 4242;
  const struct {
    uid_t folder, link;
    bool followed;
  } cases[] = {{0, other, false}, {other, other, true}, {other, 0, true}};
  for (const auto& c : cases) {
    const std::string name = shared + "/out";
    fs::remove(name);
    fs::create_symlink("/dev/null", name);
    ASSERT_EQ(lchown(name.c_str(), c.link, c.link), 0);
    ASSERT_EQ(chown(shared.c_str(), c.folder, c.folder), 0);
    ASSERT_TRUE(WriteWholeFile(name, "shared\n"));
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(name)), c.followed) << c.folder << " " << c.link;
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(name)), !c.followed);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The id of a child process that has ended (and been waited for), or -1.
pid_t EndedProcess()
{
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  return child > 0 && waitpid(child, nullptr, 0) == child ? child : -1;
}

// Only a regular file of a process of this machine and PID namespace that is
// gone goes; a temporary of another namespace, or of no known one, stays.
TEST(OutputFile, StaleTemporariesOfEndedRunsAreRemoved)
{
  ScratchDir dir;
  const pid_t child = EndedProcess();
  ASSERT_GT(child, 0);
  const std::string gone = fs::path(TemporaryName(dir / "out", child)).filename();
  const std::string running = fs::path(TemporaryName(dir / "out", getpid())).filename();
  const std::string link = fs::path(TemporaryName(dir / "out", child)).filename();
  const std::string dead = std::to_string(child);
  const std::string foreign = ".out." + dead + "-0123456789abcdef.0123abcd.tmp";
  const std::string unknown = ".out." + dead + "-unknown.0123abcd.tmp";
  const std::string untagged = ".out." + dead + ".0123abcd.tmp";
  for (const std::string& name : {gone, running, foreign, unknown, untagged})
    testsupport::WriteText(dir / name, "partial");
  testsupport::WriteText(dir / "other.0123abcd.tmp", "partial");
  fs::create_symlink(dir / "other.0123abcd.tmp", dir / link);
  const std::string otherGone = fs::path(TemporaryName(dir / "image.jpg", child)).filename();
  testsupport::WriteText(dir / otherGone, "partial");
  RemoveStaleTemporaries(dir / "out");
  std::vector<std::string> kept{link, running, foreign, unknown, untagged, "other.0123abcd.tmp", otherGone};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(dir), kept);
  RemoveStaleTemporariesIn(dir.Path());
  kept.erase(std::find(kept.begin(), kept.end(), otherGone));
  EXPECT_EQ(Entries(dir), kept);
}

// Every way of writing a name first removes the temporary a killed run left
// for it: a whole file, a log emptied then appended to, a file opened in
// place, an append, a stream handed over.
TEST(OutputFile, EveryOpenSweepsTheTemporaryOfAKilledRun)
{
  ScratchDir dir;
  const pid_t child = EndedProcess();
  ASSERT_GT(child, 0);
  const struct {
    const char* name;
    std::function<bool(const std::string&)> write;
  } ways[] = {
      {"whole", [](const std::string& name) { return WriteWholeFile(name, "new\n"); }},
      {"log", [](const std::string& name) { return EmptyLog(name); }},
      {"fresh",
       [](const std::string& name) {
         OutputFile file;
         return file.Open(name, OutputFile::Mode::Fresh) && file.Commit();
       }},
      {"append",
       [](const std::string& name) {
         OutputFile file;
         return file.Open(name, OutputFile::Mode::Append) && file.Commit();
       }},
      {"stream",
       [](const std::string& name) {
         std::FILE* stream = OpenFreshStream(name);
         return stream != nullptr && std::fclose(stream) == 0;
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const std::string name = dir / way.name;
    testsupport::WriteText(TemporaryName(name, child), "partial");
    ASSERT_TRUE(way.write(name));
    EXPECT_TRUE(fs::is_regular_file(name));
  }
  std::vector<std::string> written;
  for (const auto& way : ways)
    written.push_back(way.name);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(Entries(dir), written);
}

// A smallest process id from 2 that is free here, or 0.
pid_t FreeProcessId()
{
  for (pid_t pid = 2; pid < 1000; ++pid)
    if (kill(pid, 0) != 0 && errno == ESRCH)
      return pid;
  return 0;
}

// In a new PID namespace, forks until a child has the given id; that child
// opens the output, says so on ready, and commits it when go closes. Runs as
// the namespace's first process: its exit code is the holder's.
[[noreturn]] void HoldInNewNamespace(pid_t id, const std::string& name, int ready, int go)
{
  if (unshare(CLONE_NEWPID) != 0)
    _exit(4);
  const pid_t first = fork();
  if (first != 0) {
    int status = 0;
    _exit(first > 0 && waitpid(first, &status, 0) == first && WIFEXITED(status) ? WEXITSTATUS(status) : 3);
  }
  for (;;) {
    const pid_t holder = fork();
    if (holder == 0 && getpid() != id)
      _exit(0);
    if (holder > id)
      _exit(3);
    if (holder == 0) {
      OutputFile file;
      char byte = 1;
      if (!file.Open(name) || write(ready, &byte, 1) != 1)
        _exit(3);
      file.Out() << "held\n";
      while (read(go, &byte, 1) > 0) {
      }
      _exit(file.Commit() ? 0 : 3);
    }
    int status = 0;
    if (holder < 0 || waitpid(holder, &status, 0) != holder)
      _exit(3);
    if (holder == id)
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
  }
}

// A run in another PID namespace holds its temporary under a process id
// that is free here: no sweep of this namespace removes it.
TEST(OutputFile, TemporaryOfAnotherNamespaceSurvivesTheSweep)
{
  ScratchDir dir;
  const pid_t id = FreeProcessId();
  if (id == 0)
    GTEST_SKIP() << "no free small process id";
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    HoldInNewNamespace(id, dir / "out", ready[1], go[0]);
  }
  close(ready[1]);
  close(go[0]);
  char byte = 0;
  const bool held = read(ready[0], &byte, 1) == 1;
  if (held) {
    RemoveStaleTemporaries(dir / "out");
    RemoveStaleTemporariesIn(dir.Path());
  }
  const std::vector<std::string> during = Entries(dir);
  close(go[1]);
  close(ready[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 4)
    GTEST_SKIP() << "no new PID namespace here";
  ASSERT_TRUE(held);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during.front().starts_with(".out." + std::to_string(id) + "-")) << during.front();
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadText(dir / "out"), "held\n");
}

}  // namespace
}  // namespace fluvane
