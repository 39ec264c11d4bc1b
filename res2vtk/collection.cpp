#include "res2vtk/collection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ground/base/outputfile.h"
#include "ground/base/xmltext.h"

namespace res2vtk {

namespace fs = std::filesystem;

namespace {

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

bool IsDirectory(const fs::path& path)
{
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Removes the regular files in the directory named after the prefix
// (members, and their temporaries ".<member>..."), then the directory if
// empty.
void RemoveMemberDirectory(const fs::path& directory, const std::string& prefix)
{
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
    const std::string file = entry.path().filename().string();
    if ((file.starts_with(prefix) || file.starts_with("." + prefix)) && IsRegularFile(entry.path()))
      unlink(entry.path().c_str());
  }
  rmdir(directory.c_str());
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
  for (int g = 1;; ++g) {
    directory_ = name_ + "." + std::to_string(g);
    if (mkdir((outdir_ / directory_).c_str(), 0777) == 0)
      return;
    if (errno != EEXIST)
      throw std::runtime_error("cannot create the directory " + (outdir_ / directory_).string() + ": " +
                               std::strerror(errno));
  }
}

CollectionWriter::~CollectionWriter()
{
  if (!committed_)
    RemoveMemberDirectory(outdir_ / directory_, name_);
}

void CollectionWriter::Add(const Grid& grid, double time, const std::vector<FieldValue>& field)
{
  char number[16];
  std::snprintf(number, sizeof number, "%04zu", entries_.size());
  const std::string file = directory_ + "/" + name_ + "." + number + ".vtu";
  std::vector<FieldValue> values{{"TimeValue", time}};
  values.insert(values.end(), field.begin(), field.end());
  WriteVtu((outdir_ / file).string(), grid, values);
  entries_.push_back(CollectionEntry{time, file});
}

std::string CollectionWriter::Commit()
{
  const std::vector<std::string> earlier = IsRegularFile(pvd_) ? NamedFiles(pvd_) : std::vector<std::string>{};
  WritePvd(pvd_.string(), entries_);
  committed_ = true;
  RemoveEarlierMembers(earlier);
  return pvd_.string();
}

// The members that the earlier .pvd named (only names this writer makes:
// relative, under the stem, without "..") and the member directories of
// runs that ended before their .pvd.
void CollectionWriter::RemoveEarlierMembers(const std::vector<std::string>& named) const
{
  for (const std::string& file : named) {
    const fs::path path(file);
    const bool ours = path.is_relative() && file.starts_with(name_ + ".") && file.find("..") == std::string::npos;
    if (!ours || path.parent_path() == directory_ || !IsRegularFile(outdir_ / path))
      continue;
    unlink((outdir_ / path).c_str());
    if (path.has_parent_path())
      rmdir((outdir_ / path.parent_path()).c_str());
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(outdir_, error)) {
    const std::string directory = entry.path().filename().string();
    const bool generation = directory.starts_with(name_ + ".") && directory.size() > name_.size() + 1 &&
                            directory.find_first_not_of("0123456789", name_.size() + 1) == std::string::npos;
    if (generation && directory != directory_ && IsDirectory(entry.path()))
      RemoveMemberDirectory(entry.path(), name_);
  }
}

}  // namespace res2vtk
