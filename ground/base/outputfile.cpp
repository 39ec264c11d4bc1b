#include "ground/base/outputfile.h"

#include "ground/base/outputfile_testing.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <streambuf>
#include <utility>

namespace fluvane {

// The state of the stdio stream over an output's descriptor: stdio keeps
// only that a write failed, the stream keeps why (ENOSPC on a full disk).
struct OutputStreamState {
  int fd;
  int error = 0;
};

namespace {

// Tries of fresh temporary names before giving up (each collides only with
// a file someone else made under a random name).
constexpr int kNameAttempts = 64;
// The part of the final name a temporary name repeats, so that it stays
// within NAME_MAX with its prefix and suffix.
constexpr std::size_t kBaseKept = 200;
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kTagDigits = 16;
constexpr std::size_t kRandomDigits = 8;
// The digits of the largest process id (pid_max is at most 2^22).
constexpr std::size_t kPidDigits = 10;
static_assert(1 + kBaseKept + 1 + kPidDigits + 1 + kTagDigits + 1 + kRandomDigits + kSuffix.size() <= NAME_MAX);
// The tag of a run that cannot read its machine or PID namespace: no run's
// tag is this, so no sweep removes its temporaries.
constexpr std::string_view kUnknownTag = "unknown";
// The permission bits a rewritten file keeps from the earlier one.
constexpr mode_t kKeptMode = S_IRWXU | S_IRWXG | S_IRWXO | S_ISVTX;
constexpr mode_t kNewFileMode = 0666;
// Links followed in one chain at most (the kernel's MAXSYMLINKS).
constexpr int kMaxLinks = 40;

struct SplitName {
  std::string directory;  // with its trailing "/", or empty
  std::string base;
};

SplitName Split(const std::string& name)
{
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos)
    return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

std::string Hex(std::uint64_t bits, std::size_t digits)
{
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(digits, '0');
  for (std::size_t i = digits; i-- > 0; bits >>= 4)
    text[i] = kHex[bits & 0xf];
  return text;
}

// Reads at most size bytes of a small file; the count read, or -1.
ssize_t ReadSmallFile(const char* path, char* data, std::size_t size)
{
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  const ssize_t n = read(fd, data, size);
  close(fd);
  return n;
}

// The tag of this machine's boot and this process's PID namespace: the
// 64-bit FNV-1a hash (Fowler, Noll & Vo 1991) of the kernel's boot id and
// the device and inode of the namespace, h <- (h xor byte) * 1099511628211
// from 14695981039346656037. Read at each call: a child forked into a new
// namespace takes its own.
std::string RunTag()
{
  char boot[64];
  const ssize_t n = ReadSmallFile("/proc/sys/kernel/random/boot_id", boot, sizeof boot);
  struct stat ns;
  if (n <= 0 || stat("/proc/self/ns/pid", &ns) != 0)
    return std::string(kUnknownTag);
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
      hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
  };
  mix(boot, static_cast<std::size_t>(n));
  mix(&ns.st_dev, sizeof ns.st_dev);
  mix(&ns.st_ino, sizeof ns.st_ino);
  return Hex(hash, kTagDigits);
}

// "<dir>/.<base>.": the part every temporary name of name begins with.
std::string TemporaryPrefix(const SplitName& split)
{
  return "." + split.base.substr(0, kBaseKept) + ".";
}

// The parts of a temporary name ".<base>.<pid>-<tag>.<random>.tmp".
struct TemporaryParts {
  std::string_view prefix;  // ".<base>."
  std::string_view pid;
  std::string_view tag;
};

std::optional<TemporaryParts> ParseTemporary(std::string_view name)
{
  if (!name.starts_with('.') || !name.ends_with(kSuffix))
    return std::nullopt;
  name.remove_suffix(kSuffix.size());
  const std::size_t randomDot = name.rfind('.');
  if (randomDot == std::string_view::npos || name.size() - randomDot - 1 != kRandomDigits ||
      name.find_first_not_of("0123456789abcdef", randomDot + 1) != std::string_view::npos)
    return std::nullopt;
  const std::size_t runDot = name.rfind('.', randomDot - 1);
  if (runDot == std::string_view::npos || runDot == 0)
    return std::nullopt;
  const std::string_view run = name.substr(runDot + 1, randomDot - runDot - 1);
  const std::size_t dash = run.find('-');
  if (dash == std::string_view::npos)
    return std::nullopt;
  return TemporaryParts{name.substr(0, runDot + 1), run.substr(0, dash), run.substr(dash + 1)};
}

bool IsDeviceOrPipe(mode_t mode)
{
  return S_ISCHR(mode) || S_ISFIFO(mode);
}

// Whether the link at path may be followed: made by this user or by the
// owner of the directory holding it (the kernel's protected_symlinks rule).
bool TrustedLink(const std::string& path, const struct stat& link)
{
  if (link.st_uid == geteuid())
    return true;
  const std::string directory = Split(path).directory;
  struct stat st;
  return stat(directory.empty() ? "." : directory.c_str(), &st) == 0 && st.st_uid == link.st_uid;
}

// Opens path for writing when it is still the device or pipe seen as seen;
// -1 otherwise.
int OpenSeen(const std::string& path, int flags, const struct stat& seen)
{
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  struct stat st;
  if (fd >= 0 &&
      (fstat(fd, &st) != 0 || !IsDeviceOrPipe(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)) {
    close(fd);
    return -1;
  }
  return fd;
}

// When the link at path is one of this process's descriptors (its name in
// /proc/self/fd, reached as /dev/stdout or /dev/fd/N), a copy of that
// descriptor if it is open for writing, so that the data go where the shell
// sent them (a file at its offset or appended, a pipe, a terminal); -1
// otherwise.
int OwnDescriptor(const std::string& path)
{
  const SplitName split = Split(path);
  struct stat directory, own;
  if (stat(split.directory.empty() ? "." : split.directory.c_str(), &directory) != 0 ||
      stat("/proc/self/fd", &own) != 0 || directory.st_dev != own.st_dev || directory.st_ino != own.st_ino ||
      split.base.empty() || split.base.find_first_not_of("0123456789") != std::string::npos || split.base.size() > 9)
    return -1;
  const int descriptor = std::stoi(split.base);
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
    return -1;
  return fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

// The character device or pipe that name stands for, opened for writing in
// place: name itself, or the end of a chain of trusted links from it, or a
// descriptor of this process that such a chain reaches; -1 otherwise. Each
// link of the chain is read and checked here; the links among the
// directories of a path are the kernel's to follow.
int OpenInPlace(const std::string& name)
{
  std::string path = name;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return -1;
  for (int links = 0; S_ISLNK(st.st_mode); ++links) {
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (links == kMaxLinks || !TrustedLink(path, st) || n <= 0 || static_cast<std::size_t>(n) == sizeof target)
      return -1;
    if (const int fd = OwnDescriptor(path); fd >= 0)
      return fd;
    const std::string next = target[0] == '/'
                                 ? std::string(target, static_cast<std::size_t>(n))
                                 : Split(path).directory + std::string(target, static_cast<std::size_t>(n));
    if (lstat(next.c_str(), &st) != 0)
      return stat(path.c_str(), &st) == 0 && IsDeviceOrPipe(st.st_mode) ? OpenSeen(path, 0, st) : -1;
    path = next;
  }
  return IsDeviceOrPipe(st.st_mode) ? OpenSeen(path, O_NOFOLLOW, st) : -1;
}

// Writes the bytes to the file descriptor, resuming after a partial write
// or an interruption; false when a write fails.
bool WriteAll(int fd, const char* data, std::size_t size)
{
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t StreamWrite(void* cookie, const char* data, std::size_t size)
{
  auto* state = static_cast<OutputStreamState*>(cookie);
  if (WriteAll(state->fd, data, size))
    return static_cast<ssize_t>(size);
  if (state->error == 0)
    state->error = errno != 0 ? errno : EIO;
  return -1;
}

// The states of the streams not yet closed. A stream still open when the
// process exits (a fatal end) is never closed, and stdio's list of streams
// is not one a leak checker follows: its state stays reachable from here.
// Never destroyed, as it serves exits.
struct OpenStreamStates {
  std::mutex lock;
  std::map<const OutputStreamState*, std::unique_ptr<OutputStreamState>> states;
};

OpenStreamStates& StreamStates()
{
  static OpenStreamStates* states = new OpenStreamStates;
  return *states;
}

OutputStreamState* NewStreamState(int fd)
{
  OpenStreamStates& open = StreamStates();
  const std::lock_guard<std::mutex> hold(open.lock);
  auto state = std::make_unique<OutputStreamState>(OutputStreamState{fd});
  OutputStreamState* kept = state.get();
  open.states.emplace(kept, std::move(state));
  return kept;
}

void DropStreamState(OutputStreamState* state)
{
  OpenStreamStates& open = StreamStates();
  const std::lock_guard<std::mutex> hold(open.lock);
  open.states.erase(state);
}

int StreamClose(void* cookie)
{
  auto* state = static_cast<OutputStreamState*>(cookie);
  const int closed = close(state->fd);
  DropStreamState(state);
  return closed;
}

// A stdio stream writing the descriptor, which it closes; null when none
// can be made (the descriptor then left open).
std::FILE* OpenStream(int fd, OutputStreamState*& state)
{
  state = NewStreamState(fd);
  std::FILE* stream = fopencookie(state, "w", {nullptr, StreamWrite, nullptr, StreamClose});
  if (stream == nullptr) {
    DropStreamState(state);
    state = nullptr;
  }
  return stream;
}

// The permission bits of a temporary that will take an earlier file's mode:
// its owner's reading and writing only, so that it is never more open than
// the earlier file before that mode is given.
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

// Gives the new file the earlier one's group, where this user may, and its
// permission bits; the group's bits go where its group cannot be kept.
bool TakeMode(int fd, const struct stat& earlier)
{
  struct stat st;
  if (fstat(fd, &st) != 0)
    return false;
  mode_t mode = earlier.st_mode & kKeptMode;
  if (st.st_gid != earlier.st_gid && fchown(fd, static_cast<uid_t>(-1), earlier.st_gid) != 0)
    mode &= ~S_IRWXG;
  return fchmod(fd, mode) == 0;
}

// The temporaries this process has made and not yet renamed or removed: an
// exit (a fatal end, where no destructor runs) removes them. Never
// destroyed, so that it outlives every static object whose exit it serves.
struct OpenTemporaries {
  std::mutex lock;
  std::set<std::string> names;
};

OpenTemporaries& Temporaries()
{
  static OpenTemporaries* temporaries = new OpenTemporaries;
  return *temporaries;
}

void RemoveOpenTemporaries()
{
  OpenTemporaries& temporaries = Temporaries();
  const std::lock_guard<std::mutex> hold(temporaries.lock);
  for (const std::string& name : temporaries.names)
    unlink(name.c_str());
  temporaries.names.clear();
}

// Registered before main, so that it runs after every exit handler that a
// program registers (those may still commit their files).
const bool kExitHandler = std::atexit(RemoveOpenTemporaries) == 0;

void Track(const std::string& temporary, bool open)
{
  OpenTemporaries& temporaries = Temporaries();
  const std::lock_guard<std::mutex> hold(temporaries.lock);
  if (open)
    temporaries.names.insert(temporary);
  else
    temporaries.names.erase(temporary);
}

// A new file under a fresh temporary name for name, open for writing and
// private while it may take an earlier file's mode; its descriptor, or -1
// with errno set.
int CreateTemporary(const std::string& name, bool takesMode, std::string& temporary)
{
  (void)kExitHandler;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName(name, getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        takesMode ? kPrivateMode : kNewFileMode);
    if (fd >= 0)
      Track(temporary, true);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// Removes a temporary of this process.
void RemoveTemporary(const std::string& temporary)
{
  unlink(temporary.c_str());
  Track(temporary, false);
}

// Renames a temporary of this process over name.
bool RenameTemporary(const std::string& temporary, const std::string& name)
{
  if (std::rename(temporary.c_str(), name.c_str()) != 0)
    return false;
  Track(temporary, false);
  return true;
}

// An unnamed file in the directory (the temporary folder when empty), open
// for reading and writing: where a library that opens its output by name
// writes, for its bytes to be copied into the output. -1 with errno set
// when none can be made.
int CreateScratch(std::string directory)
{
  const char* folder = std::getenv("TMPDIR");
  if (directory.empty())
    directory = folder != nullptr && *folder != '\0' ? folder : P_tmpdir;
  const int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateMode);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
    return fd;
  std::string path = directory + "/.scratch.XXXXXX";
  const int named = mkostemp(path.data(), O_CLOEXEC);
  if (named >= 0)
    unlink(path.c_str());
  return named;
}

// Copies the whole scratch file into the descriptor: 0, or the errno of the
// step that failed.
int CopyScratch(int scratch, int fd)
{
  if (lseek(scratch, 0, SEEK_SET) != 0)
    return errno;
  char data[1 << 16];
  for (ssize_t n; (n = read(scratch, data, sizeof data)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 || !WriteAll(fd, data, static_cast<std::size_t>(n)))
      return errno;
  }
  return 0;
}

// The folders told unsynced, by their device and inode, so that one folder
// however its files' names spell it ("", "./", an absolute name) is one.
// Never destroyed, as the temporaries: a commit at exit may tell one.
struct ToldFolders {
  std::mutex lock;
  std::set<std::pair<dev_t, ino_t>> identities;
  std::set<std::string> unknown;  // spellings of folders that stat refused
};

// Tells once for each folder that names renamed in it may not outlast a
// power cut: the folder cannot be synced (for example one that may be
// written but not read), the files are in place.
void WarnUnsynced(const std::string& directory, const std::string& name, int error)
{
  static ToldFolders* told = new ToldFolders;
  struct stat st;
  const bool known = stat(directory.empty() ? "." : directory.c_str(), &st) == 0;
  const std::lock_guard<std::mutex> hold(told->lock);
  if (known ? !told->identities.emplace(st.st_dev, st.st_ino).second : !told->unknown.insert(directory).second)
    return;
  std::fprintf(stderr, "warning: %s is written, but its folder could not be synced to the disk (%s)\n", name.c_str(),
               std::strerror(error));
}

// Whether the digits name a process that no longer exists.
bool ProcessGone(std::string_view digits)
{
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

// The modes of the earlier outputs that RemoveEarlierOutput removed, for
// the files written anew at their names. Never destroyed: a file opened at
// exit (a commit record) looks its name up.
struct RemovedModes {
  std::mutex lock;
  std::map<std::string, struct stat> modes;
};

RemovedModes& Removed()
{
  static RemovedModes* removed = new RemovedModes;
  return *removed;
}

// The mode of the earlier file removed at name, once.
bool TakeRemovedMode(const std::string& name, struct stat& earlier)
{
  RemovedModes& removed = Removed();
  const std::lock_guard<std::mutex> hold(removed.lock);
  const auto it = removed.modes.find(name);
  if (it == removed.modes.end())
    return false;
  earlier = it->second;
  removed.modes.erase(it);
  return true;
}

// The names whose killed runs' temporaries this process has swept: each
// once, however often it is opened (a log appended to step by step). Never
// destroyed, as the temporaries: a file may be opened at exit.
struct SweptNames {
  std::mutex lock;
  std::set<std::string> names;
};

// Removes the temporaries that killed runs left for name, the first time
// this process writes it.
void SweepOnce(const std::string& name)
{
  static SweptNames* swept = new SweptNames;
  {
    const std::lock_guard<std::mutex> hold(swept->lock);
    if (!swept->names.insert(name).second)
      return;
  }
  RemoveStaleTemporaries(name);
}

}  // namespace

// A buffer of the C++ stream, emptied straight into the file (the stdio
// stream over it holds nothing while the C++ stream is used); it keeps the
// errno of a write that failed.
class OutputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }

  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override
  {
    if (sync() != 0)
      return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override
  {
    const bool written = WriteAll(fd_, pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (!written && error_ == 0)
      error_ = errno != 0 ? errno : EIO;
    setp(data_, data_ + sizeof data_);
    return written ? 0 : -1;
  }

 private:
  int fd_;
  int error_ = 0;
  char data_[1 << 16];
};

OutputFile::OutputFile() = default;

OutputFile::~OutputFile()
{
  Discard();
}

bool OutputFile::Open(const std::string& name, Mode mode)
{
  Discard();
  struct stat earlier;
  const bool replaces = lstat(name.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
  const bool known = replaces || TakeRemovedMode(name, earlier);
  int fd = OpenInPlace(name);
  std::string written = name;
  if (fd < 0)
    SweepOnce(name);
  if (fd < 0 && mode == Mode::Append)
    fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  else if (fd < 0)
    fd = CreateTemporary(name, known, written);
  if (fd < 0)
    return false;
  const bool temporary = written != name;
  // A file renamed into place at once takes the earlier mode now: the
  // descriptor stays writable whatever the mode.
  const bool fresh = temporary && mode == Mode::Fresh;
  file_ = OpenStream(fd, state_);
  if (file_ == nullptr || (fresh && known && !TakeMode(fd, earlier)) || (fresh && !RenameTemporary(written, name))) {
    const int error = errno;
    if (file_ != nullptr)
      std::fclose(file_);
    else
      close(fd);
    file_ = nullptr;
    state_ = nullptr;
    if (temporary)
      RemoveTemporary(written);
    errno = error;
    return false;
  }
  name_ = name;
  temporary_ = mode == Mode::Whole ? written : name;
  replaces_ = replaces && temporary_ != name_;
  earlier_.reset();
  if (known && temporary_ != name_)
    earlier_ = earlier;
  return true;
}

std::ostream& OutputFile::Out()
{
  if (!out_) {
    buffer_ = std::make_unique<Buffer>(state_->fd);
    out_ = std::make_unique<std::ostream>(buffer_.get());
  }
  return *out_;
}

std::string OutputFile::OpenPath()
{
  // Beside the temporary, on its file system; a file written in place has
  // no folder of its own to use.
  if (scratch_ < 0)
    scratch_ = CreateScratch(temporary_ != name_ ? Split(temporary_).directory + "." : std::string());
  return scratch_ < 0 ? std::string() : "/proc/self/fd/" + std::to_string(scratch_);
}

int OutputFile::Duplicate() const
{
  return file_ != nullptr ? fcntl(state_->fd, F_DUPFD_CLOEXEC, 0) : -1;
}

std::FILE* OutputFile::NewStream() const
{
  const int fd = Duplicate();
  if (fd < 0)
    return nullptr;
  std::FILE* stream = fdopen(fd, "w");
  if (stream == nullptr)
    close(fd);
  return stream;
}

int OutputFile::EndStream()
{
  if (!out_)
    return 0;
  out_->flush();
  const int error = out_->good() ? 0 : buffer_->Error() != 0 ? buffer_->Error() : EIO;
  out_.reset();
  buffer_.reset();
  return error;
}

void OutputFile::DropScratch()
{
  if (scratch_ >= 0)
    close(scratch_);
  scratch_ = -1;
}

int OutputFile::Finish(bool sync)
{
  int error = EndStream();
  if (std::fflush(file_) != 0 && error == 0)
    error = errno;
  if (std::ferror(file_) && error == 0)
    error = state_->error != 0 ? state_->error : EIO;
  if (scratch_ >= 0 && error == 0)
    error = CopyScratch(scratch_, state_->fd);
  DropScratch();
  if (earlier_ && error == 0 && !TakeMode(state_->fd, *earlier_))
    error = errno;
  if (sync && error == 0 && fsync(state_->fd) != 0)
    error = errno;
  if (std::fclose(file_) != 0 && error == 0)
    error = errno;
  file_ = nullptr;
  state_ = nullptr;
  return error;
}

bool OutputFile::Commit()
{
  if (file_ == nullptr && !sealed_) {
    errno = EBADF;
    return false;
  }
  const int error = sealed_ ? 0 : Finish(replaces_);
  sealed_ = false;
  if (error != 0 || (temporary_ != name_ && !RenameTemporary(temporary_, name_))) {
    const int failure = error != 0 ? error : errno;
    Discard();
    errno = failure;
    return false;
  }
  // The rename has put the file in place: a folder that cannot be synced is
  // told, never a failure.
  const std::string directory = Split(name_).directory;
  if (replaces_ && !SyncDirectory(directory))
    WarnUnsynced(directory, name_, errno);
  name_.clear();
  temporary_.clear();
  return true;
}

bool OutputFile::Seal()
{
  if (file_ == nullptr) {
    errno = EBADF;
    return false;
  }
  const int error = Finish(true);
  if (error != 0) {
    Discard();
    errno = error;
    return false;
  }
  sealed_ = true;
  return true;
}

std::FILE* OutputFile::Release()
{
  EndStream();
  DropScratch();
  std::FILE* file = file_;
  file_ = nullptr;
  state_ = nullptr;
  name_.clear();
  temporary_.clear();
  return file;
}

void OutputFile::Discard()
{
  sealed_ = false;
  EndStream();
  DropScratch();
  if (file_ != nullptr)
    std::fclose(file_);
  file_ = nullptr;
  state_ = nullptr;
  if (!temporary_.empty() && temporary_ != name_)
    RemoveTemporary(temporary_);
  name_.clear();
  temporary_.clear();
}

bool CommitFile(const std::string& name, const std::function<void(std::ostream&)>& write)
{
  OutputFile file;
  if (!file.Open(name))
    return false;
  write(file.Out());
  return file.Commit();
}

bool WriteWholeFile(const std::string& name, std::string_view text)
{
  return CommitFile(name,
                    [text](std::ostream& out) { out.write(text.data(), static_cast<std::streamsize>(text.size())); });
}

bool EmptyLog(const std::string& name)
{
  struct stat st;
  if (lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
    return false;
  return WriteWholeFile(name, "");
}

std::FILE* OpenFreshStream(const std::string& name)
{
  OutputFile file;
  return file.Open(name, OutputFile::Mode::Fresh) ? file.Release() : nullptr;
}

namespace {

// Removes, in the directory, the temporary files of runs of this machine's
// boot and this PID namespace whose process is gone, each a regular file of
// this user; of one base, or of any when base is null.
void Sweep(const std::string& directory, const std::string* base)
{
  const std::string tag = RunTag();
  if (tag == kUnknownTag)
    return;
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr)
    return;
  while (const dirent* entry = readdir(dir)) {
    const std::optional<TemporaryParts> parts = ParseTemporary(entry->d_name);
    if (!parts || parts->tag != tag || (base != nullptr && parts->prefix != TemporaryPrefix({"", *base})) ||
        !ProcessGone(parts->pid))
      continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

}  // namespace

void RemoveStaleTemporaries(const std::string& name)
{
  const SplitName split = Split(name);
  Sweep(split.directory, &split.base);
}

void RemoveStaleTemporariesIn(const std::string& directory)
{
  Sweep(directory, nullptr);
}

bool IsTemporaryOf(const std::string& temporary, const std::string& name)
{
  const SplitName split = Split(name);
  const SplitName made = Split(temporary);
  const std::optional<TemporaryParts> parts = ParseTemporary(made.base);
  return made.directory == split.directory && parts && parts->prefix == TemporaryPrefix(split);
}

namespace {

// The random part of temporary names: the system's, or a test's own.
std::uint32_t (*randomSource)() = nullptr;

std::uint32_t RandomPart()
{
  if (randomSource != nullptr)
    return randomSource();
  std::random_device device;
  return device();
}

}  // namespace

void SetTemporaryRandomSource(std::uint32_t (*source)())
{
  randomSource = source;
}

std::string TemporaryName(const std::string& name, pid_t process)
{
  const SplitName split = Split(name);
  return split.directory + TemporaryPrefix(split) + std::to_string(process) + "-" + RunTag() + "." +
         Hex(RandomPart(), kRandomDigits) + std::string(kSuffix);
}

bool SyncDirectory(const std::string& directory)
{
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

void RemoveEarlierOutput(const std::string& name)
{
  struct stat earlier;
  if (lstat(name.c_str(), &earlier) != 0 || !S_ISREG(earlier.st_mode) || unlink(name.c_str()) != 0)
    return;
  RemovedModes& removed = Removed();
  const std::lock_guard<std::mutex> hold(removed.lock);
  removed.modes[name] = earlier;
}

void GiveModeOf(const std::string& earlier, const std::string& name)
{
  struct stat st;
  if (lstat(earlier.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  RemovedModes& removed = Removed();
  const std::lock_guard<std::mutex> hold(removed.lock);
  removed.modes[name] = st;
}

}  // namespace fluvane
