#include "ground/base/caselock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <list>

namespace fluvane {

namespace {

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
      const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0)
        return CaseLockState::Unavailable;
      int locked;
      do
        locked = flock(fd, LOCK_EX | LOCK_NB);
      while (locked != 0 && errno == EINTR);
      if (locked != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? CaseLockState::Held : CaseLockState::Unavailable;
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
  if (state != CaseLockState::Taken)
    locks.pop_back();
  return state;
}

}  // namespace fluvane
