#include "ground/base/outputfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <streambuf>

namespace fluvane {

namespace {

// Tries of fresh temporary names before giving up (each collides only with
// a file someone else made under a random name).
constexpr int kNameAttempts = 64;
// The part of the final name a temporary name repeats, so that it stays
// within NAME_MAX (255) with its prefix and suffix.
constexpr std::size_t kBaseKept = 200;
constexpr std::string_view kSuffix = ".tmp";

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

// "<dir>/.<base>.": the part every temporary name of name begins with.
std::string TemporaryPrefix(const SplitName& split)
{
  return "." + split.base.substr(0, kBaseKept) + ".";
}

// "<dir>/.<base>.<pid>.<8 random hex digits>.tmp"
std::string FreshTemporaryName(const SplitName& split)
{
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::uint32_t bits = device();
  std::string random(8, '0');
  for (char& c : random) {
    c = kHex[bits & 0xf];
    bits >>= 4;
  }
  return split.directory + TemporaryPrefix(split) + std::to_string(getpid()) + "." + random + std::string(kSuffix);
}

bool IsDeviceOrPipe(mode_t mode)
{
  return S_ISCHR(mode) || S_ISFIFO(mode);
}

// A character device or a pipe at name itself (never through a link),
// opened for writing in place; -1 otherwise.
int OpenInPlace(const std::string& name)
{
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || !IsDeviceOrPipe(st.st_mode))
    return -1;
  const int fd = open(name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && (fstat(fd, &st) != 0 || !IsDeviceOrPipe(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// A new file under a fresh temporary name for name; its descriptor, or -1
// with errno set.
int CreateTemporary(const std::string& name, std::string& temporary)
{
  const SplitName split = Split(name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = FreshTemporaryName(split);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

// Whether the digits name a process that no longer exists.
bool ProcessGone(std::string_view digits)
{
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
  return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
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

}  // namespace

// A buffer of the C++ stream, emptied straight into the file (the stdio
// stream over it holds nothing while the C++ stream is used).
class OutputFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::FILE* file) : fd_(fileno(file)) { setp(data_, data_ + sizeof data_); }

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
    setp(data_, data_ + sizeof data_);
    return written ? 0 : -1;
  }

 private:
  int fd_;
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
  int fd = OpenInPlace(name);
  std::string written = name;
  if (fd < 0 && mode == Mode::Append)
    fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  else if (fd < 0)
    fd = CreateTemporary(name, written);
  if (fd < 0)
    return false;
  file_ = fdopen(fd, mode == Mode::Append ? "a" : "w");
  if (file_ == nullptr || (written != name && mode == Mode::Fresh && std::rename(written.c_str(), name.c_str()) != 0)) {
    const int error = errno;
    if (file_ != nullptr)
      std::fclose(file_);
    else
      close(fd);
    file_ = nullptr;
    if (written != name)
      unlink(written.c_str());
    errno = error;
    return false;
  }
  name_ = name;
  temporary_ = mode == Mode::Whole ? written : name;
  return true;
}

std::ostream& OutputFile::Out()
{
  if (!out_) {
    buffer_ = std::make_unique<Buffer>(file_);
    out_ = std::make_unique<std::ostream>(buffer_.get());
  }
  return *out_;
}

std::string OutputFile::OpenPath() const
{
  return "/proc/self/fd/" + std::to_string(fileno(file_));
}

bool OutputFile::EndStream()
{
  if (!out_)
    return true;
  out_->flush();
  const bool good = out_->good();
  out_.reset();
  buffer_.reset();
  return good;
}

bool OutputFile::Close()
{
  int error = EndStream() ? 0 : EIO;
  if (std::fflush(file_) != 0 && error == 0)
    error = errno;
  if (std::ferror(file_) && error == 0)
    error = EIO;
  if (std::fclose(file_) != 0 && error == 0)
    error = errno;
  file_ = nullptr;
  errno = error;
  return error == 0;
}

bool OutputFile::Commit()
{
  if (file_ == nullptr) {
    errno = EBADF;
    return false;
  }
  const bool committed = Close() && (temporary_ == name_ || std::rename(temporary_.c_str(), name_.c_str()) == 0);
  if (!committed) {
    const int error = errno;
    Discard();
    errno = error;
  }
  name_.clear();
  temporary_.clear();
  return committed;
}

std::FILE* OutputFile::Release()
{
  EndStream();
  std::FILE* file = file_;
  file_ = nullptr;
  name_.clear();
  temporary_.clear();
  return file;
}

void OutputFile::Discard()
{
  if (file_ != nullptr)
    Close();
  if (temporary_ != name_)
    unlink(temporary_.c_str());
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

std::FILE* OpenFreshStream(const std::string& name)
{
  OutputFile file;
  return file.Open(name, OutputFile::Mode::Fresh) ? file.Release() : nullptr;
}

namespace {

// Removes, in the directory, the temporary files of processes that are gone:
// ".<base>.<pid>.<8 hex digits>.tmp", a regular file of this user; of one
// base, or of any when base is null.
void Sweep(const std::string& directory, const std::string* base)
{
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr)
    return;
  while (const dirent* entry = readdir(dir)) {
    std::string_view rest = entry->d_name;
    if (!rest.starts_with('.') || !rest.ends_with(kSuffix))
      continue;
    rest.remove_suffix(kSuffix.size());
    const std::size_t randomDot = rest.rfind('.');
    if (randomDot == std::string_view::npos || rest.size() - randomDot != 9 ||
        rest.find_first_not_of("0123456789abcdef", randomDot + 1) != std::string_view::npos)
      continue;
    const std::size_t pidDot = rest.rfind('.', randomDot - 1);
    if (pidDot == std::string_view::npos || pidDot == 0 ||
        !ProcessGone(rest.substr(pidDot + 1, randomDot - pidDot - 1)))
      continue;
    if (base != nullptr && rest.substr(0, pidDot + 1) != TemporaryPrefix({"", *base}))
      continue;
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == getuid())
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

}  // namespace fluvane
