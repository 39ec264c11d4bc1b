/*
 * Keeps a stack of open input files, each read through a filter that turns CR LF into LF. Push
 * checks and opens a file and puts it on top, and Pop returns to the one below. Stream and Name
 * refer to the top file and need at least one entry.
 */
#include "fluvane/input/filestack.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <streambuf>

#include "ground/base/error.h"

namespace fluvane {

namespace {

// Input buffer over a file that drops every CR directly followed by LF, with
// a few characters of putback kept across refills.
class LineEndFilter : public std::streambuf {
 public:
  explicit LineEndFilter(std::filebuf&& file) : file_(std::move(file)) {}

 protected:
  int_type underflow() override
  {
    if (gptr() < egptr())
      return traits_type::to_int_type(*gptr());
    const std::ptrdiff_t keep = std::min<std::ptrdiff_t>(kPutback, gptr() - eback());
    // Up to 8 characters already read move directly in front of the new data, so that putback
    // still works after a refill.
    if (keep > 0)
      std::memmove(buffer_ + kPutback - keep, gptr() - keep, static_cast<size_t>(keep));
    char* const begin = buffer_ + kPutback;
    char* out = begin;
    // Repeats when a read held nothing but a CR, as an empty result would be taken for the end of
    // the file.
    while (out == begin) {
      const std::streamsize n = file_.sgetn(raw_, kSize);
      // Settles a CR that ended the previous read: it is dropped if this read starts with LF, and
      // kept before another character or at the end of the file.
      if (pendingCr_) {
        pendingCr_ = false;
        if (n == 0 || raw_[0] != '\n')
          *out++ = '\r';
      }
      if (n == 0)
        break;
      for (std::streamsize k = 0; k < n; ++k) {
        if (raw_[k] == '\r') {
          if (k + 1 == n) {
            pendingCr_ = true;  // decided by the next read
            break;
          }
          if (raw_[k + 1] == '\n')
            continue;
        }
        *out++ = raw_[k];
      }
    }
    setg(begin - keep, begin, out);
    return out == begin ? traits_type::eof() : traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::ptrdiff_t kPutback = 8;
  static constexpr std::streamsize kSize = 1 << 16;

  std::filebuf file_;
  bool pendingCr_ = false;
  char raw_[kSize];
  // The extra place is for a carried CR in front of a full read.
  char buffer_[kPutback + kSize + 1];
};

// Larger input files are refused: 4 GiB of text is beyond any data file.
constexpr std::uintmax_t kMaxInputSize = std::uintmax_t(1) << 32;

std::string NativePath(const std::string& name)
{
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

struct FileStack::Entry {
  Entry(std::filebuf&& file, const std::string& fileName) : buffer(std::move(file)), stream(&buffer), name(fileName)
  {
    stream.imbue(std::locale::classic());
  }

  // Declared before stream, which holds its address; each entry has its own allocation, so that
  // address stays valid as the stack grows.
  LineEndFilter buffer;
  std::istream stream;
  std::string name;
};

FileStack::FileStack() = default;

FileStack::~FileStack() = default;

void FileStack::Push(const std::string& name)
{
  const std::string path = NativePath(name);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    FatalError("Cannot find input file \"" + name + "\"");
  }
  const bool directory = std::filesystem::is_directory(path, error);
  // A device or a pipe could be read for ever (or block the open itself).
  if (!directory && !std::filesystem::is_regular_file(path, error))
    FatalError("Input file \"" + name + "\" is not a regular file");
  if (!directory && std::filesystem::file_size(path, error) > kMaxInputSize)
    FatalError("Input file \"", name, "\" is larger than ", kMaxInputSize, " bytes");
  std::filebuf file;
  // A directory is refused explicitly because some platforms open one for reading without an
  // error.
  if (directory || !file.open(path, std::ios::in | std::ios::binary)) {
    FatalError("Cannot open input file \"" + name + "\"");
  }
  entries_.push_back(std::make_unique<Entry>(std::move(file), name));
}

void FileStack::Pop()
{
  // The bottom file is not popped: asking for it is fatal, and Clear is what empties the stack.
  if (entries_.size() <= 1) {
    FatalError("Unexpected end of file " + (entries_.empty() ? std::string() : Name()) + " found");
  }
  entries_.pop_back();
}

void FileStack::Clear()
{
  entries_.clear();
}

std::istream& FileStack::Stream()
{
  return entries_.back()->stream;
}

const std::string& FileStack::Name() const
{
  return entries_.back()->name;
}

}  // namespace fluvane
