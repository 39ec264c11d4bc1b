#include "strakon/concrete/report/commitrecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <string_view>

#include "ground/base/outputfile.h"

namespace strakon {

namespace {

// The record's first line; its second is the phase.
constexpr std::string_view kHeader = "strakon output set\n";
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

std::string Relative(const std::string& path, const std::string& folder)
{
  return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

// A regular file of this user at path (never a link).
bool OwnFile(const std::string& path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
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

// The record at path, its names joined to its folder: none when there is no
// record or it is not one (another user's file, a link, a name outside the
// folder, a temporary name that is not its output's).
std::optional<Record> ReadRecord(const std::string& path)
{
  if (!OwnFile(path))
    return std::nullopt;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  char data[4096];
  for (ssize_t n; text.size() <= kLargestRecord && (n = read(fd, data, sizeof data)) > 0;)
    text.append(data, static_cast<std::size_t>(n));
  close(fd);
  std::string_view rest = text;
  if (!rest.starts_with(kHeader))
    return std::nullopt;
  rest.remove_prefix(kHeader.size());
  Record record;
  record.undo = rest.starts_with(kUndo);
  if (!record.undo && !rest.starts_with(kForward))
    return std::nullopt;
  rest.remove_prefix(record.undo ? kUndo.size() : kForward.size());
  std::vector<std::string> fields;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos)
      return std::nullopt;
    fields.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  if (fields.size() % 3 != 0)
    return std::nullopt;
  const std::string folder = FolderOf(path);
  for (std::size_t i = 0; i < fields.size(); i += 3) {
    const std::string name = folder + fields[i];
    const std::string temporary = folder + fields[i + 1];
    const std::string aside = fields[i + 2].empty() ? "" : folder + fields[i + 2];
    if (!Inside(fields[i]) || !fluvane::IsTemporaryOf(temporary, name) ||
        (!aside.empty() && !fluvane::IsTemporaryOf(aside, name)))
      return std::nullopt;
    record.moves.push_back({name, temporary, aside});
  }
  return record;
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
  for (const CommitMove& move : moves)
    for (const std::string* field : {&move.name, &move.temporary, &move.aside})
      (text += Relative(*field, folder)) += '\0';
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

void UndoMoves(const std::vector<CommitMove>& moves)
{
  for (const CommitMove& move : moves) {
    if (!move.aside.empty() && Present(move.aside)) {
      // Over the new file, or over the earlier one itself (a link to the
      // same file, which rename leaves as it is).
      std::rename(move.aside.c_str(), move.name.c_str());
      if (Present(move.aside))
        unlink(move.aside.c_str());
    } else if (move.aside.empty() && move.renamed) {
      unlink(move.name.c_str());
    }
    if (OwnFile(move.temporary))
      unlink(move.temporary.c_str());
  }
}

void RemoveAsides(const std::vector<CommitMove>& moves)
{
  for (const CommitMove& move : moves)
    if (!move.aside.empty() && Present(move.aside))
      unlink(move.aside.c_str());
}

void FinishRecordedCommit(const std::string& record)
{
  std::optional<Record> found = ReadRecord(record);
  if (!found)
    return;
  for (CommitMove& move : found->moves)
    move.renamed = !OwnFile(move.temporary);
  if (!found->undo && RollForward(found->moves)) {
    RemoveAsides(found->moves);
  } else {
    if (!found->undo && !WriteCommitRecord(record, true, found->moves))
      return;
    UndoMoves(found->moves);
  }
  RemoveCommitRecord(record);
}

}  // namespace strakon
