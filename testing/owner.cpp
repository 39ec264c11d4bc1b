/*
 * Hands a folder to an unprivileged user when run as root, then forks a child that enters it,
 * drops its rights and runs the body, whose result comes back as the exit code.
 */
#include "testing/owner.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;

bool GiveToNobody(const std::string& folder)
{
  namespace fs = std::filesystem;
  // The iterator does not yield the folder itself, which is changed last. lchown changes a
  // symbolic link, not its target.
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (lchown(entry.path().c_str(), kNobody, kNobody) != 0)
      return false;
  return chown(folder.c_str(), kNobody, kNobody) == 0;
}

}  // namespace

int RunAsOwner(const std::string& folder, const std::function<bool()>& body)
{
  const bool root = geteuid() == 0;
  if (root && !GiveToNobody(folder))
    return -1;
  const pid_t child = fork();
  if (child < 0)
    return -1;
  // The groups go before the user id, since after setuid the child may no longer change them.
  if (child == 0) {
    // Into the folder first: the tests' scratch root is closed to others.
    const bool dropped = chdir(folder.c_str()) == 0 && setenv("TMPDIR", ".", 1) == 0 &&
                         (!root || (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
                                    prctl(PR_SET_DUMPABLE, 1) == 0));
    // _exit skips the exit handlers and stream buffers inherited from the parent.
    _exit(dropped && body() ? 0 : 3);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
