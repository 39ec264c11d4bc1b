#include "ground/base/caselock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "testing/owner.h"
#include "testing/scratch.h"

namespace fluvane {
namespace {

enum class End { Normal, Killed };

// LockCase in a child process, which then ends normally or as if killed
// (no exit handler runs); the state it got.
CaseLockState LockInChild(const std::string& name, End end)
{
  const pid_t child = fork();
  if (child == 0) {
    const auto state = static_cast<int>(LockCase(name));
    if (end == End::Killed)
      _exit(state);
    std::exit(state);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<CaseLockState>(WEXITSTATUS(status));
}

TEST(CaseLock, OneHolderAtATimeAndNoneAfterItsEnd)
{
  const testsupport::ScratchDir dir;
  const std::string name = dir / "case.lock";
  // Held by another process (here, this one).
  const int held = open(name.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(LockInChild(name, End::Normal), CaseLockState::Held);
  close(held);
  // The file of a finished holder stays until someone takes it over; a run
  // that ends normally removes it.
  EXPECT_EQ(LockInChild(name, End::Normal), CaseLockState::Taken);
  EXPECT_FALSE(std::filesystem::exists(name));
  // A killed holder leaves the file but not the lock.
  EXPECT_EQ(LockInChild(name, End::Killed), CaseLockState::Taken);
  EXPECT_TRUE(std::filesystem::exists(name));
  EXPECT_EQ(LockInChild(name, End::Normal), CaseLockState::Taken);
  EXPECT_FALSE(std::filesystem::exists(name));
  // A directory that cannot hold the file: no lock, the run goes on.
  EXPECT_EQ(LockInChild(dir / "absent/case.lock", End::Normal), CaseLockState::Unavailable);
}

// A lock file the user may read but not write (as another user's in a
// shared folder) is taken all the same, and held against the next taker;
// one the user may not even open, or anything but a regular file at its
// name, cannot be taken, and says why. Run by the folder's owner, another
// user than root (as CI runs), so that the permissions bind.
TEST(CaseLock, TakenWithoutWriteAccessAndRefusedWhenItCannotBeOpened)
{
  const testsupport::ScratchDir dir;
  for (const auto& [name, mode] : {std::pair{"readable.lock", 0444}, std::pair{"closed.lock", 0}}) {
    const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(chmod((dir / name).c_str(), static_cast<mode_t>(mode)), 0);
  }
  ASSERT_EQ(mkdir((dir / "folder.lock").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "pipe.lock").c_str(), 0644), 0);
  const int code = testsupport::RunAsOwner(dir.Path(), [] {
    const bool readable = LockCase("readable.lock") == CaseLockState::Taken;
    const bool heldAgainstTheNext = LockInChild("readable.lock", End::Normal) == CaseLockState::Held;
    bool refused = true;
    for (const auto& [name, reason] :
         {std::pair{"closed.lock", "Permission denied"}, std::pair{"folder.lock", "Is a directory"},
          std::pair{"pipe.lock", "not a regular file"}}) {
      const bool unavailable = LockCase(name) == CaseLockState::Unavailable;
      const std::string told = UnavailableReason(name, errno);
      refused = refused && unavailable && told == reason;
      if (told != reason)
        std::fprintf(stderr, "%s: %s\n", name, told.c_str());
    }
    return readable && heldAgainstTheNext && refused;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace fluvane
