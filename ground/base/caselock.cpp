#include "ground/base/caselock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>

namespace fluvane {

namespace {

constexpr mode_t kLockMode = 0644;
constexpr int kLockFlags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Whether the entry at name (not followed) is something no lock is taken on:
// neither absent nor a regular file, a folder or a link (whose opening tells
// why).
bool Foreign(const std::string& name)
{
  struct stat st;
  return lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode);
}

// The lock file opened for reading and writing, or for reading only where
// this user may not write it; -1 with errno set.
int OpenLockFile(const std::string& name)
{
  if (Foreign(name)) {
    errno = EINVAL;
    return -1;
  }
  int fd = open(name.c_str(), O_RDWR | kLockFlags, kLockMode);
  if (fd < 0 && (errno == EACCES || errno == EROFS))
    fd = open(name.c_str(), O_RDONLY | kLockFlags, kLockMode);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  // Readable by every user whatever the umask; another user's file keeps its
  // mode.
  if (fd >= 0 && st.st_uid == geteuid())
    fchmod(fd, kLockMode);
  return fd;
}

// The lock of this process; its destructor runs at exit.
class CaseLock {
 public:
  CaseLock() = default;
  CaseLock(const CaseLock&) = delete;
  CaseLock& operator=(const CaseLock&) = delete;
  // Removed before it is released, so that a process waiting for it finds
  // the file gone and opens a new one.
  ~CaseLock()
  {
    if (fd_ < 0)
      return;
    unlink(name_.c_str());
    close(fd_);
  }

  CaseLockState Take(const std::string& name)
  {
    for (;;) {
      const int fd = OpenLockFile(name);
      if (fd < 0)
        return CaseLockState::Unavailable;
      int locked;
      do
        locked = flock(fd, LOCK_EX | LOCK_NB);
      while (locked != 0 && errno == EINTR);
      if (locked != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return error == EWOULDBLOCK ? CaseLockState::Held : CaseLockState::Unavailable;
      }
      // A holder may have removed the file between our open and our lock:
      // then the lock is on a file that no longer bears the name.
      struct stat opened, named;
      if (fstat(fd, &opened) == 0 && stat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
          opened.st_ino == named.st_ino) {
        fd_ = fd;
        name_ = name;
        return CaseLockState::Taken;
      }
      close(fd);
    }
  }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace

CaseLockState LockCase(const std::string& lockName)
{
  // A run may hold several (its case's and its folder's).
  static std::list<CaseLock> locks;
  locks.emplace_back();
  const CaseLockState state = locks.back().Take(lockName);
  const int error = errno;
  if (state != CaseLockState::Taken)
    locks.pop_back();
  errno = error;
  return state;
}

std::string UnavailableReason(const std::string& lockName, int error)
{
  struct stat st;
  if (lstat(lockName.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    return "a link, never followed";
  if (Foreign(lockName))
    return "not a regular file";
  return std::strerror(error);
}

}  // namespace fluvane
