// A write hook preloaded into a program under test. Full disk: every write
// to a file whose path holds FULL_WRITE_NAME fails with ENOSPC (so do the
// program's output files, whatever temporary name they are written under).
// Killed write: writes pass through
// until the files whose paths hold KILL_WRITE_NAME have taken
// KILL_WRITE_AFTER bytes in all; the write that crosses that count is cut
// there and the process is killed, as a power cut or a queue's time limit
// would kill it in the middle of a write. C stdio writes through the C
// library's own entry points, which a preloaded write does not see, so a
// stream the program opens for writing (by name or over a descriptor) is made
// one whose buffer is emptied through write (fileno still tells its
// descriptor), and any other stdio stream is watched where the
// program flushes or closes it: the bytes its buffer holds then count as one
// write. Sync log: with SYNC_LOG set, every fsync and rename the program
// makes is appended to that file, "fsync <path>" or "rename <new path>" a
// line, in the order made, so that a test sees what reached the disk before
// a name replaced an earlier file. Killed rename: with KILL_AT_RENAME=N the
// process is killed at its Nth rename, before it is made; with
// KILL_AFTER_RENAME=N right after it is made. No hard links: with
// NO_HARD_LINKS set, link and linkat fail with EPERM, as on vfat.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

long long taken = 0;

// The descriptors of the streams made here (whose own fileno is -1).
constexpr int kStreams = 256;
struct Made {
  FILE* stream;
  int fd;
};
Made made[kStreams];
std::mutex madeLock;

// Whether the stream was made here: its bytes reach write.
bool IsMade(FILE* stream)
{
  const std::lock_guard<std::mutex> hold(madeLock);
  for (const Made& m : made)
    if (m.stream == stream)
      return true;
  return false;
}

// Forgets a stream made here, once closed.
void Forget(FILE* stream)
{
  const std::lock_guard<std::mutex> hold(madeLock);
  for (Made& m : made)
    if (m.stream == stream)
      m = {nullptr, -1};
}

// The path of the open file, from /proc/self/fd: false when unknown.
bool PathOf(int fd, char (&path)[4096])
{
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  path[n < 0 ? 0 : n] = '\0';
  return n >= 0;
}

// Whether the open file is one that the variable names: its file name holds
// the variable's last component (an output's temporary names hold its
// name), in a directory that ends with the variable's directory part.
bool Holds(int fd, const char* variable)
{
  const char* name = std::getenv(variable);
  if (!name)
    return false;
  char path[4096];
  if (!PathOf(fd, path))
    return false;
  char* file = std::strrchr(path, '/');
  if (!file)
    return false;
  *file++ = '\0';
  const char* base = std::strrchr(name, '/');
  if (!base)
    return std::strstr(file, name) != nullptr;
  const auto dirLength = static_cast<std::size_t>(base - name);
  const std::size_t pathLength = std::strlen(path);
  return std::strstr(file, base + 1) != nullptr && pathLength >= dirLength &&
         std::memcmp(path + pathLength - dirLength, name, dirLength) == 0;
}

bool Full(int fd)
{
  if (!Holds(fd, "FULL_WRITE_NAME"))
    return false;
  errno = ENOSPC;
  return true;
}

// Bytes of a write of count that may pass; fewer than count ends the process
// after they are written.
std::size_t Allowed(int fd, std::size_t count)
{
  if (!Holds(fd, "KILL_WRITE_NAME"))
    return count;
  const char* after = std::getenv("KILL_WRITE_AFTER");
  const long long room = (after ? std::atoll(after) : 0) - taken;
  const std::size_t allowed = room <= 0                                ? 0
                              : static_cast<std::size_t>(room) < count ? static_cast<std::size_t>(room)
                                                                       : count;
  taken += static_cast<long long>(allowed);
  return allowed;
}

template <class Function>
Function Next(const char* name)
{
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, std::size_t count)
{
  static const auto next = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  if (Full(fd))
    return -1;
  const std::size_t allowed = Allowed(fd, count);
  if (allowed == count)
    return next(fd, buffer, count);
  next(fd, buffer, allowed);
  raise(SIGKILL);
  return -1;
}

namespace {

// Cuts the buffered bytes of a watched stream as a write of them would be
// cut; returns when they all may pass. On a full disk the bytes are dropped
// and the stream marked failed, as the library marks a failed write.
void CutStream(FILE* stream)
{
  if (!stream || IsMade(stream))
    return;
  const int fd = fileno(stream);
  if (stream->_IO_write_ptr > stream->_IO_write_base && Full(fd)) {
    stream->_IO_write_ptr = stream->_IO_write_base;
    stream->_flags |= _IO_ERR_SEEN;
    return;
  }
  const auto pending = static_cast<std::size_t>(stream->_IO_write_ptr - stream->_IO_write_base);
  const std::size_t allowed = Allowed(fd, pending);
  if (allowed == pending)
    return;
  static const auto plain = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  plain(fd, stream->_IO_write_base, allowed);
  raise(SIGKILL);
}

}  // namespace

extern "C" int fflush(FILE* stream)
{
  static const auto next = Next<int (*)(FILE*)>("fflush");
  CutStream(stream);
  return next(stream);
}

extern "C" int fclose(FILE* stream)
{
  static const auto next = Next<int (*)(FILE*)>("fclose");
  CutStream(stream);
  Forget(stream);
  return next(stream);
}

namespace {

ssize_t CookieWrite(void* cookie, const char* data, std::size_t size)
{
  const ssize_t n = write(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)), data, size);
  return n < 0 ? -1 : n;
}

int CookieClose(void* cookie)
{
  return close(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)));
}

}  // namespace

namespace {

// A stream over the descriptor whose buffer is emptied through write.
FILE* Watched(int fd, const char* mode)
{
  const cookie_io_functions_t io{nullptr, CookieWrite, nullptr, CookieClose};
  FILE* stream = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), mode, io);
  const std::lock_guard<std::mutex> hold(madeLock);
  for (Made& m : made)
    if (stream && (!m.stream || m.fd == fd)) {
      m = {stream, fd};
      break;
    }
  return stream;
}

bool Watching(const char* mode)
{
  return mode[0] != 'r' && (std::getenv("FULL_WRITE_NAME") || std::getenv("KILL_WRITE_NAME"));
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode)
{
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  FILE* opened = next(path, mode);
  if (!opened || !Watching(mode))
    return opened;
  const int fd = dup(fileno(opened));
  fclose(opened);
  return Watched(fd, mode);
}

// A stream over a descriptor the program holds (an output file's, or a copy
// of it) is watched as one opened by name.
extern "C" FILE* fdopen(int fd, const char* mode)
{
  static const auto next = Next<FILE* (*)(int, const char*)>("fdopen");
  return Watching(mode) && fd >= 0 && fcntl(fd, F_GETFD) >= 0 ? Watched(fd, mode) : next(fd, mode);
}

extern "C" int fileno(FILE* stream)
{
  static const auto next = Next<int (*)(FILE*)>("fileno");
  {
    const std::lock_guard<std::mutex> hold(madeLock);
    for (const Made& m : made)
      if (m.stream == stream)
        return m.fd;
  }
  return next(stream);
}

extern "C" ssize_t writev(int fd, const struct iovec* pieces, int n)
{
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (Full(fd))
    return -1;
  std::size_t count = 0;
  for (int i = 0; i < n; ++i)
    count += pieces[i].iov_len;
  std::size_t allowed = Allowed(fd, count);
  if (allowed == count)
    return next(fd, pieces, n);
  static const auto plain = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  for (int i = 0; i < n && allowed > 0; ++i) {
    const std::size_t part = pieces[i].iov_len < allowed ? pieces[i].iov_len : allowed;
    plain(fd, pieces[i].iov_base, part);
    allowed -= part;
  }
  raise(SIGKILL);
  return -1;
}

namespace {

// Appends "<what> <path>" to the sync log, when one is asked for.
void LogSync(const char* what, const char* path)
{
  const char* log = std::getenv("SYNC_LOG");
  if (!log)
    return;
  char line[4200];
  const int n = std::snprintf(line, sizeof line, "%s %s\n", what, path);
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0 || n <= 0)
    return;
  static const auto plain = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  plain(fd, line, static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n) : sizeof line - 1);
  close(fd);
}

}  // namespace

extern "C" int fsync(int fd)
{
  static const auto next = Next<int (*)(int)>("fsync");
  char path[4096];
  PathOf(fd, path);
  LogSync("fsync", path);
  return next(fd);
}

extern "C" int rename(const char* from, const char* to)
{
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  static int renames = 0;
  ++renames;
  const char* before = std::getenv("KILL_AT_RENAME");
  if (before && renames == std::atoi(before))
    raise(SIGKILL);
  const int renamed = next(from, to);
  if (renamed == 0)
    LogSync("rename", to);
  const char* after = std::getenv("KILL_AFTER_RENAME");
  if (after && renames == std::atoi(after))
    raise(SIGKILL);
  return renamed;
}

// A file system without hard links, as vfat: link and linkat refused.
extern "C" int link(const char* from, const char* to)
{
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  if (!std::getenv("NO_HARD_LINKS"))
    return next(from, to);
  errno = EPERM;
  return -1;
}

extern "C" int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)
{
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (!std::getenv("NO_HARD_LINKS"))
    return next(fromDirectory, from, toDirectory, to, flags);
  errno = EPERM;
  return -1;
}
