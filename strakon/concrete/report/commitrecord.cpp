#include "strakon/concrete/report/commitrecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "ground/base/outputfile.h"

namespace strakon {

namespace {

// The record's first line, its version; its second is the phase. A record
// of another version (the first had no version line, and named its files
// relative to another folder) is never read: its names may not mean what
// this version reads in them.
constexpr std::string_view kHeader = "strakon output set 2\n";
constexpr std::string_view kAnyVersion = "strakon output set";
constexpr std::string_view kForward = "commit\n";
constexpr std::string_view kUndo = "undo\n";
// A record is a few names per output: anything longer is not one.
constexpr std::size_t kLargestRecord = 1 << 20;

// "<folder>/": the folder of the record, to which its names are relative.
std::string FolderOf(const std::string& record)
{
  const std::size_t slash = record.rfind('/');
  return slash == std::string::npos ? std::string() : record.substr(0, slash + 1);
}

// The path relative to the folder; none when it does not begin with it.
std::optional<std::string> Relative(const std::string& path, const std::string& folder)
{
  if (path.compare(0, folder.size(), folder) != 0)
    return std::nullopt;
  return path.substr(folder.size());
}

// Why path is not a regular file of this user (never a link); empty when
// it is one.
std::string NotOwnFile(const std::string& path)
{
  struct stat st;
  if (lstat(path.c_str(), &st) != 0)
    return std::strerror(errno);
  if (!S_ISREG(st.st_mode))
    return S_ISLNK(st.st_mode) ? "a link" : "not a regular file";
  return st.st_uid != geteuid() ? "another user's file" : "";
}

bool OwnFile(const std::string& path)
{
  return NotOwnFile(path).empty();
}

// Anything but a folder at path (an earlier output set aside may be a link
// or another user's file).
bool Present(const std::string& path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A relative path that stays in the record's folder or below it.
bool Inside(std::string_view path)
{
  if (path.empty() || path.front() == '/')
    return false;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (path.substr(start, slash - start) == "..")
      return false;
    start = slash + 1;
  }
  return true;
}

struct Record {
  bool undo = false;
  std::vector<CommitMove> moves;
};

// The text of the record at path, which must be a regular file of this
// user (never a link): why not, when it cannot be read.
std::string ReadRecordText(const std::string& path, std::string& text)
{
  if (const std::string why = NotOwnFile(path); !why.empty())
    return why;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::strerror(errno);
  char data[4096];
  ssize_t n = 0;
  while (text.size() <= kLargestRecord && ((n = read(fd, data, sizeof data)) > 0 || (n < 0 && errno == EINTR)))
    text.append(data, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  const int error = n < 0 ? errno : 0;
  close(fd);
  return error != 0 ? std::strerror(error) : "";
}

// The moves of the fields (three a move, relative to the folder): why
// not, when they name anything but outputs in the folder and their
// temporaries.
std::string ReadMoves(const std::vector<std::string>& fields, const std::string& folder, Record& record)
{
  if (fields.size() % 3 != 0)
    return "not a commit record";
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    const std::string name = folder + fields[i];
    const std::string temporary = folder + fields[i + 1];
    const std::string aside = fields[i + 2].empty() ? "" : folder + fields[i + 2];
    if (!Inside(fields[i]) || !fluvane::IsTemporaryOf(temporary, name) ||
        (!aside.empty() && !fluvane::IsTemporaryOf(aside, name)))
      return "it names files of another folder";
    record.moves.push_back({name, temporary, aside});
  }
  return "";
}

// The record at path, its names joined to its folder: why it cannot be
// used, when it cannot (another user's file, a link, another version, a
// name outside the folder, a temporary name that is not its output's).
std::string ReadRecord(const std::string& path, Record& record)
{
  std::string text;
  if (const std::string unread = ReadRecordText(path, text); !unread.empty())
    return unread;
  std::string_view rest = text;
  if (!rest.starts_with(kHeader))
    return rest.starts_with(kAnyVersion) ? "written by another version of strakon" : "not a commit record";
  rest.remove_prefix(kHeader.size());
  record.undo = rest.starts_with(kUndo);
  if (!record.undo && !rest.starts_with(kForward))
    return "not a commit record";
  rest.remove_prefix(record.undo ? kUndo.size() : kForward.size());
  std::vector<std::string> fields;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos)
      return "not a commit record";
    fields.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return ReadMoves(fields, FolderOf(path), record);
}

// Renames the new files still under their temporary names into place:
// false when a rename fails.
bool RollForward(std::vector<CommitMove>& moves)
{
  for (CommitMove& move : moves) {
    if (OwnFile(move.temporary) && std::rename(move.temporary.c_str(), move.name.c_str()) != 0)
      return false;
    move.renamed = true;
  }
  return true;
}

}  // namespace

bool WriteCommitRecord(const std::string& record, bool undo, const std::vector<CommitMove>& moves)
{
  const std::string folder = FolderOf(record);
  std::string text(kHeader);
  text += undo ? kUndo : kForward;
  for (const CommitMove& move : moves) {
    for (const std::string* field : {&move.name, &move.temporary, &move.aside}) {
      const std::optional<std::string> relative = field->empty() ? std::string() : Relative(*field, folder);
      // A name the record could not read back: nothing is recorded or moved.
      if (!relative || (field == &move.name && !Inside(*relative))) {
        errno = EXDEV;
        return false;
      }
      (text += *relative) += '\0';
    }
  }
  fluvane::OutputFile file;
  if (!file.Open(record))
    return false;
  file.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file.Seal() || !file.Commit())
    return false;
  fluvane::SyncDirectory(folder);
  return true;
}

void RemoveCommitRecord(const std::string& record)
{
  unlink(record.c_str());
}

bool SetAside(const CommitMove& move)
{
  if (move.aside.empty() || link(move.name.c_str(), move.aside.c_str()) == 0)
    return true;
  // Never over a file that took the aside name meanwhile.
  return errno != EEXIST && std::rename(move.name.c_str(), move.aside.c_str()) == 0;
}

bool UndoMoves(const std::vector<CommitMove>& moves)
{
  bool restored = true;
  for (const CommitMove& move : moves) {
    if (!move.aside.empty() && Present(move.aside)) {
      // Over the new file, or over the earlier one itself (a link to the
      // same file, which rename leaves as it is); an earlier file that
      // cannot go back stays aside.
      if (std::rename(move.aside.c_str(), move.name.c_str()) != 0)
        restored = false;
      else if (Present(move.aside))
        unlink(move.aside.c_str());
    } else if (move.aside.empty() && move.renamed) {
      unlink(move.name.c_str());
    }
    if (OwnFile(move.temporary))
      unlink(move.temporary.c_str());
  }
  return restored;
}

void RemoveAsides(const std::vector<CommitMove>& moves)
{
  for (const CommitMove& move : moves)
    if (!move.aside.empty() && Present(move.aside))
      unlink(move.aside.c_str());
}

std::string FinishRecordedCommit(const std::string& record)
{
  struct stat st;
  if (lstat(record.c_str(), &st) != 0 && errno == ENOENT)
    return "";
  Record found;
  if (const std::string unusable = ReadRecord(record, found); !unusable.empty())
    return unusable;
  for (CommitMove& move : found.moves)
    move.renamed = !OwnFile(move.temporary);
  if (!found.undo && RollForward(found.moves)) {
    RemoveAsides(found.moves);
  } else {
    if (!found.undo && !WriteCommitRecord(record, true, found.moves))
      return std::string("its commit cannot be undone: ") + std::strerror(errno);
    if (!UndoMoves(found.moves))
      return "an earlier file it names cannot be put back";
  }
  RemoveCommitRecord(record);
  return "";
}

}  // namespace strakon
