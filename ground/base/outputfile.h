#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace fluvane {

// A file written whole or not at all. The data go to a temporary file
// created new (open(2) with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0666 less the
// umask) under a fresh name in the directory of the final name; Commit
// flushes and closes it and renames it over the final name. A reader never
// finds a partial file, and a link planted at the temporary or at the final
// name is never followed: rename(2) replaces a link at the final name. When
// the final name is a character device or a pipe, the data are written to it
// in place. A file not committed is removed, and the final name left as it
// was, when the OutputFile goes.
//
// Files that are read while a run writes them (results flushed at each
// output step, logs, records) are opened in place instead: Fresh renames the
// new empty file over the final name at once, Append opens the file at the
// final name (created when absent) but never through a link.
class OutputFile {
 public:
  enum class Mode { Whole, Fresh, Append };

  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file for name; false, with errno set, when it
  // cannot be created. An open file of this object is discarded first.
  bool Open(const std::string& name, Mode mode = Mode::Whole);
  bool IsOpen() const { return file_ != nullptr; }

  // The open file as a stdio stream and as a C++ stream over it; either, not
  // both interleaved.
  std::FILE* Stream() const { return file_; }
  std::ostream& Out();
  // A path naming the open file itself (/proc/self/fd/N), for a library that
  // opens its output by name: whatever is planted at the temporary name
  // meanwhile, that path reaches this file.
  std::string OpenPath() const;
  // The final name and the name the data are written under until Commit
  // (the same for a device or a pipe).
  const std::string& Name() const { return name_; }
  const std::string& WrittenName() const { return temporary_; }

  // Flushes and closes the file and renames it over the final name (Whole):
  // true when every step succeeded. On failure the temporary file is removed
  // and errno tells why.
  bool Commit();
  // Hands the stream of a file opened in place (Fresh, Append) over to the
  // caller, who closes it.
  std::FILE* Release();
  // Closes the file and removes the temporary one; the final name stays as
  // it was (a file opened in place keeps what was written).
  void Discard();

 private:
  class Buffer;
  // Flushes the C++ stream into the file and drops it: false when a write
  // of it failed.
  bool EndStream();
  bool Close();

  std::string name_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> out_;
};

// Writes the file whole through an OutputFile: true when every byte was
// written and the file renamed into place.
bool CommitFile(const std::string& name, const std::function<void(std::ostream&)>& write);
bool WriteWholeFile(const std::string& name, std::string_view text);
// A new empty file standing at name at once (Mode::Fresh) as a stdio stream
// the caller closes; null, with errno set, when it cannot be made.
std::FILE* OpenFreshStream(const std::string& name);

// Removes the temporary files that killed runs of this user left for name:
// those whose process no longer exists.
void RemoveStaleTemporaries(const std::string& name);
// The same for every file of the directory.
void RemoveStaleTemporariesIn(const std::string& directory);

}  // namespace fluvane
