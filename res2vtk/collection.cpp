#include "res2vtk/collection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "ground/base/outputfile.h"
#include "ground/base/xmltext.h"

namespace res2vtk {

namespace fs = std::filesystem;

namespace {

// The mark of a members' directory whose collection is not written yet.
constexpr char kUnfinished[] = ".res2vtk-unfinished";
constexpr std::string_view kMemberSuffix = ".vtu";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr mode_t kNewDirectoryMode = 0777;
// The fresh directory of a collection that takes the earlier one's mode,
// until its commit: private, and writable whatever that mode is.
constexpr mode_t kPrivateDirectoryMode = S_IRWXU;

// Bytes of the UTF-8 sequence that starts at i, 0 when none does.
std::size_t SequenceAt(std::string_view text, std::size_t i)
{
  for (std::size_t length = 1; length <= 4 && i + length <= text.size(); ++length)
    if (IsUtf8(text.substr(i, length)))
      return length;
  return 0;
}

// The attribute values file="..." of a collection, unescaped.
std::vector<std::string> NamedFiles(const fs::path& pvd)
{
  std::ifstream in(pvd, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> files;
  for (std::size_t at = text.find(" file=\""); at != std::string::npos; at = text.find(" file=\"", at)) {
    at += 7;
    const std::size_t end = text.find('"', at);
    if (end == std::string::npos)
      break;
    files.push_back(fluvane::UnescapeXml(std::string_view(text).substr(at, end - at)));
  }
  return files;
}

bool IsRegularFile(const fs::path& path)
{
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Whether text is "<prefix><decimal digits><suffix>".
bool IsNumbered(std::string_view text, std::string_view prefix, std::string_view suffix)
{
  if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) || !text.ends_with(suffix))
    return false;
  const std::string_view digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  return std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; });
}

// "<name>.<g>": a members' directory of the collection of the name.
bool IsMembersDirectory(std::string_view directory, const std::string& name)
{
  return IsNumbered(directory, name + ".", "");
}

// "<name>.<k>.vtu": a member of the collection of the name.
bool IsMember(std::string_view file, const std::string& name)
{
  return IsNumbered(file, name + ".", kMemberSuffix);
}

// A member or the temporary of one, ".<name>.<k>.vtu.<...>.tmp".
bool IsMemberOrTemporary(std::string_view file, const std::string& name)
{
  if (file.starts_with('.') && file.ends_with(kTemporarySuffix)) {
    file.remove_prefix(1);
    const std::size_t end = file.find(std::string(kMemberSuffix) + ".", name.size());
    file = file.substr(0, end == std::string_view::npos ? 0 : end + kMemberSuffix.size());
  }
  return IsMember(file, name);
}

// A directory itself, never through a link, open for the *at calls; closed
// when it goes. Get() is -1 when it could not be opened.
class OpenDirectory {
 public:
  explicit OpenDirectory(const fs::path& path)
      : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
  {}
  ~OpenDirectory()
  {
    if (fd_ >= 0)
      close(fd_);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  int Get() const { return fd_; }

  bool HoldsRegularFile(const std::string& file) const
  {
    struct stat status;
    return fstatat(fd_, file.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
  }
  // Removes the file when it is a regular file (never a link or a directory).
  void RemoveRegularFile(const std::string& file) const
  {
    if (HoldsRegularFile(file))
      unlinkat(fd_, file.c_str(), 0);
  }
  // The names in the directory, "." and ".." aside.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    const int copy = dup(fd_);
    DIR* const stream = copy < 0 ? nullptr : fdopendir(copy);
    if (stream == nullptr) {
      if (copy >= 0)
        close(copy);
      return names;
    }
    while (const dirent* entry = readdir(stream))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    closedir(stream);
    return names;
  }

 private:
  int fd_;
};

// A directory of this user that its mode keeps from being written (an
// archived collection's, 0555) opened to its owner while its members are
// removed, its mode back unless it went with them.
class WritableWhileRemoving {
 public:
  explicit WritableWhileRemoving(const OpenDirectory& directory) : fd_(directory.Get())
  {
    struct stat status;
    if (fd_ < 0 || fstat(fd_, &status) != 0 || status.st_uid != geteuid() ||
        (status.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR) ||
        fchmod(fd_, (status.st_mode & 07777) | S_IWUSR | S_IXUSR) != 0)
      return;
    mode_ = status.st_mode & 07777;
    changed_ = true;
  }
  ~WritableWhileRemoving()
  {
    if (changed_)
      fchmod(fd_, mode_);
  }
  WritableWhileRemoving(const WritableWhileRemoving&) = delete;
  WritableWhileRemoving& operator=(const WritableWhileRemoving&) = delete;

  // The directory is gone: no mode to put back.
  void Removed() { changed_ = false; }

 private:
  int fd_;
  mode_t mode_ = 0;
  bool changed_ = false;
};

// Marks the fresh directory unfinished.
bool Mark(const fs::path& directory)
{
  const OpenDirectory fresh(directory);
  const int fd = fresh.Get() < 0
                     ? -1
                     : openat(fresh.Get(), kUnfinished, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  return fd >= 0 && close(fd) == 0;
}

}  // namespace

std::string DiskName(std::string_view stem)
{
  std::string name;
  for (std::size_t i = 0; i < stem.size();) {
    const auto byte = static_cast<unsigned char>(stem[i]);
    const std::size_t length = SequenceAt(stem, i);
    if (length > 0 && byte >= 0x20 && byte != 0x7f && byte != '%') {
      name.append(stem.substr(i, length));
      i += length;
      continue;
    }
    char code[4];
    std::snprintf(code, sizeof code, "%%%02X", byte);
    name += code;
    ++i;
  }
  return name;
}

CollectionWriter::CollectionWriter(const fs::path& outdir, const std::string& stem)
    : outdir_(outdir), pvd_(outdir / (stem + ".pvd")), name_(DiskName(stem))
{
  fluvane::RemoveStaleTemporaries(pvd_.string());
  FindEarlierMember();
  for (int g = 1;; ++g) {
    directory_ = name_ + "." + std::to_string(g);
    const fs::path fresh = outdir_ / directory_;
    if (mkdir(fresh.c_str(), earlierMember_.empty() ? kNewDirectoryMode : kPrivateDirectoryMode) == 0) {
      if (Mark(fresh))
        return;
      const int error = errno;
      rmdir(fresh.c_str());
      errno = error;
    }
    if (errno != EEXIST)
      throw std::runtime_error("cannot create the directory " + fresh.string() + ": " + std::strerror(errno));
  }
}

// A member the earlier .pvd names in this writer's form, a regular file in
// its directory: its mode and its directory's go to the new ones.
void CollectionWriter::FindEarlierMember()
{
  if (!IsRegularFile(pvd_))
    return;
  for (const std::string& file : NamedFiles(pvd_)) {
    const std::size_t slash = file.find('/');
    if (slash != std::string::npos && IsMembersDirectory(file.substr(0, slash), name_) &&
        IsMember(file.substr(slash + 1), name_) && IsRegularFile(outdir_ / file)) {
      earlierMember_ = outdir_ / file;
      return;
    }
  }
}

// The permission bits of the earlier members' directory, which the fresh
// one takes; none without an earlier collection, and none, told, when they
// cannot be read (the fresh directory then stays its owner's only).
std::optional<mode_t> CollectionWriter::EarlierDirectoryMode() const
{
  if (earlierMember_.empty())
    return std::nullopt;
  const fs::path earlier = earlierMember_.parent_path();
  struct stat status;
  if (stat(earlier.c_str(), &status) == 0)
    return status.st_mode & 07777;
  std::fprintf(stderr, "res2vtk: warning: cannot read the mode of %s (%s): %s stays open to its owner only\n",
               earlier.c_str(), std::strerror(errno), (outdir_ / directory_).c_str());
  return std::nullopt;
}

CollectionWriter::~CollectionWriter()
{
  if (committed_)
    return;
  {
    const OpenDirectory fresh(outdir_ / directory_);
    for (const CollectionEntry& entry : entries_)
      fresh.RemoveRegularFile(fs::path(entry.file).filename().string());
    fresh.RemoveRegularFile(kUnfinished);
  }
  rmdir((outdir_ / directory_).c_str());
}

void CollectionWriter::Add(const Grid& grid, double time, const std::vector<FieldValue>& field)
{
  char number[16];
  std::snprintf(number, sizeof number, "%04zu", entries_.size());
  const std::string file = directory_ + "/" + name_ + "." + number + std::string(kMemberSuffix);
  std::vector<FieldValue> values{{"TimeValue", time}};
  values.insert(values.end(), field.begin(), field.end());
  if (!earlierMember_.empty())
    fluvane::GiveModeOf(earlierMember_.string(), (outdir_ / file).string());
  WriteVtu((outdir_ / file).string(), grid, values);
  entries_.push_back(CollectionEntry{time, file});
}

std::string CollectionWriter::Commit()
{
  const bool replaces = IsRegularFile(pvd_);
  const std::vector<std::string> earlier = replaces ? NamedFiles(pvd_) : std::vector<std::string>{};
  if (replaces)
    SyncMembers();
  // The earlier bits before the .pvd names the directory, so that a kill at
  // any moment leaves the earlier collection or the new one with them; its
  // owner keeps writing it (its mark goes after the rename) only where the
  // earlier bits deny that.
  const fs::path fresh = outdir_ / directory_;
  const std::optional<mode_t> mode = EarlierDirectoryMode();
  constexpr mode_t kOwnerWrites = S_IWUSR | S_IXUSR;
  if (mode)
    chmod(fresh.c_str(), *mode | kOwnerWrites);
  WritePvd(pvd_.string(), entries_);
  committed_ = true;
  OpenDirectory(fresh).RemoveRegularFile(kUnfinished);
  if (mode && (*mode & kOwnerWrites) != kOwnerWrites)
    chmod(fresh.c_str(), *mode);
  RemoveEarlierMembers(earlier);
  RemoveUnfinished();
  return pvd_.string();
}

// The members' data and their directory's entry on the disk before a .pvd
// that replaces an earlier one names them, so that after a crash the name
// never holds a collection of empty members whose earlier one is gone.
void CollectionWriter::SyncMembers() const
{
  const fs::path fresh = outdir_ / directory_;
  const OpenDirectory members(fresh);
  bool synced = members.Get() >= 0;
  for (std::size_t i = 0; synced && i < entries_.size(); ++i) {
    const int fd =
        openat(members.Get(), fs::path(entries_[i].file).filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
      close(fd);
  }
  if (!synced || fsync(members.Get()) != 0)
    throw std::runtime_error("cannot write the directory " + fresh.string() + ": " + std::strerror(errno));
  // An output directory that cannot be synced (written but not read) is
  // told once by the .pvd's commit, whose rename needs no more.
  fluvane::SyncDirectory(outdir_.string());
}

// The members that the earlier .pvd named, "<name>.<g>/<name>.<k>.vtu" (so
// relative, without "..", one directory deep), each in its directory opened
// without following a link; then the directory, when that left it empty.
void CollectionWriter::RemoveEarlierMembers(const std::vector<std::string>& named) const
{
  for (const std::string& file : named) {
    const std::size_t slash = file.find('/');
    if (slash == std::string::npos)
      continue;
    const std::string directory = file.substr(0, slash);
    const std::string member = file.substr(slash + 1);
    if (directory == directory_ || !IsMembersDirectory(directory, name_) || !IsMember(member, name_))
      continue;
    const OpenDirectory earlierMembers(outdir_ / directory);
    WritableWhileRemoving opened(earlierMembers);
    earlierMembers.RemoveRegularFile(member);
    if (rmdir((outdir_ / directory).c_str()) == 0)
      opened.Removed();
  }
}

// The members' directories of conversions killed before their .pvd: only
// those still marked that hold nothing but the mark, members and their
// temporaries (regular files all).
void CollectionWriter::RemoveUnfinished() const
{
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(outdir_, error)) {
    const std::string directory = entry.path().filename().string();
    if (directory == directory_ || !IsMembersDirectory(directory, name_))
      continue;
    const OpenDirectory killed(outdir_ / directory);
    const std::vector<std::string> names = killed.Names();
    const auto left = [&](const std::string& file) {
      return killed.HoldsRegularFile(file) && (file == kUnfinished || IsMemberOrTemporary(file, name_));
    };
    if (!killed.HoldsRegularFile(kUnfinished) || !std::ranges::all_of(names, left))
      continue;
    for (const std::string& file : names)
      if (file != kUnfinished)
        killed.RemoveRegularFile(file);
    killed.RemoveRegularFile(kUnfinished);
    rmdir((outdir_ / directory).c_str());
  }
}

}  // namespace res2vtk
