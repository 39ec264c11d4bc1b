#include "ground/base/caselock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

}  // namespace
}  // namespace fluvane
