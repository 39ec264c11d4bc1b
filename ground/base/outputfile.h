#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace fluvane {

struct OutputStreamState;

// A file written whole or not at all. The data go to a temporary file
// created new (open(2) with O_CREAT | O_EXCL | O_NOFOLLOW) under a fresh name
// in the directory of the final name; Commit flushes and closes it and
// renames it over the final name. A reader never finds a partial file, and a
// link planted at the temporary or at the final name is never followed:
// rename(2) replaces a link at the final name. A file not committed is
// removed, and the final name left as it was, when the OutputFile goes.
//
// A file that replaces an earlier regular file takes its permission bits
// (read, write and execute of each class and the sticky bit; set-user-ID and
// set-group-ID are dropped, as a write by an unprivileged process drops
// them) and its group where the user may set it; where the group cannot be
// kept, the new file gives its own group nothing. The temporary is created
// readable and writable by its owner only and written through the one
// descriptor opened then; the earlier mode is given just before the rename,
// so a read-only earlier file is replaced all the same. A new file is created
// 0666 less the umask. Replacing an earlier file, Commit syncs the data before
// the rename and the directory after it, so that after a crash the name holds
// the earlier file or the whole new one; a directory that cannot be synced
// (one that may be written but not read) is told once on standard error,
// and the commit, whose rename was done, still succeeds.
//
// A final name that is a character device or a named pipe, or a link to one
// (a chain of links) each made by the user running the program or by the
// owner of the directory holding it, is written in place through the links:
// the kernel's protected_symlinks rule, applied in every directory. A chain
// that reaches one of the process's own descriptors (/dev/stdout, /dev/fd/N)
// writes to a copy of that descriptor, whatever it holds (a file the shell
// opened, a pipe, a terminal), at its offset and in its mode (an append stays
// one); it is never opened again by name. Any other link is replaced. Opening
// a pipe waits for its reader.
//
// Files that are read while a run writes them (results flushed at each
// output step, logs, records) are opened in place instead: Fresh renames the
// new empty file over the final name at once, Append opens the file at the
// final name (created when absent) but never through a link to anything but
// a device or a pipe.
//
// A temporary's name tells the run that made it:
// ".<base>.<pid>-<tag>.<8 random hex digits>.tmp", where <tag> is 16 hex
// digits of a hash of the machine's boot and the process's PID namespace
// (or "unknown" where /proc does not tell them), so that a process id is
// only ever looked up where it means that run; Open first sweeps those that
// killed runs left for its name (RemoveStaleTemporaries, once a process). The
// temporaries open at exit (a fatal end, no destructor) go by an exit handler.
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
  // A path for a library that opens its output by name (and empties it): an
  // unnamed scratch file of its own, whose bytes Commit copies into this file
  // (so a descriptor of the process is never opened again with truncation);
  // empty, with errno set, when it cannot be made.
  std::string OpenPath();
  // A copy of the file's descriptor (-1 when none can be made) and a stdio
  // stream over one (null when none can be made), for code that writes and
  // closes a file of its own: what it writes goes where this file's data go.
  // It is closed before Commit.
  int Duplicate() const;
  std::FILE* NewStream() const;
  // The final name and the name the data are written under until Commit
  // (the same for a device or a pipe).
  const std::string& Name() const { return name_; }
  const std::string& WrittenName() const { return temporary_; }

  // Flushes and closes the file and renames it over the final name (Whole),
  // with the syncs above where an earlier file is replaced: true when the
  // file is in place. When a step before the rename fails the temporary file
  // is removed; errno tells why.
  bool Commit();
  // The first half of Commit for files put in place together: flushes the
  // file, syncs it to the disk and closes it under its temporary name, which
  // Commit then renames. False, with errno set and the temporary removed,
  // when a step failed.
  bool Seal();
  // Hands the stream of a file opened in place (Fresh, Append) over to the
  // caller, who closes it.
  std::FILE* Release();
  // Closes the file and removes the temporary one; the final name stays as
  // it was (a file opened in place keeps what was written).
  void Discard();

 private:
  class Buffer;
  // Flushes the C++ stream into the file and drops it: the errno of a write
  // of it that failed, else 0.
  int EndStream();
  void DropScratch();
  // Flushes the file, copies the scratch file into it, gives it the earlier
  // mode, syncs it where it replaces an earlier file and closes it: 0, or
  // the errno of the step that failed.
  int Finish(bool sync);

  std::string name_;
  std::string temporary_;
  // Whether Commit replaces an earlier regular file (and syncs).
  bool replaces_ = false;
  // The earlier file whose mode the temporary takes before its rename.
  std::optional<struct stat> earlier_;
  std::FILE* file_ = nullptr;
  // The descriptor under file_ and why a write of it failed; the stream's.
  OutputStreamState* state_ = nullptr;
  int scratch_ = -1;
  // Closed by Seal, waiting for its rename.
  bool sealed_ = false;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> out_;
};

// Writes the file whole through an OutputFile: true when every byte was
// written and the file renamed into place.
bool CommitFile(const std::string& name, const std::function<void(std::ostream&)>& write);
bool WriteWholeFile(const std::string& name, std::string_view text);
// Empties the log at name (an empty file replaces it, as WriteWholeFile) for
// a run that then appends to it by name: refused with EACCES, the earlier
// log kept as it was, when this process may not open it for writing (its
// owner made it read-only), since nothing could be appended to it.
bool EmptyLog(const std::string& name);
// A new empty file standing at name at once (Mode::Fresh) as a stdio stream
// the caller closes; null, with errno set, when it cannot be made.
std::FILE* OpenFreshStream(const std::string& name);

// Removes the temporary files that killed runs of this user left for name:
// those made on this machine since its boot and in this PID namespace whose
// process no longer exists. A temporary of another machine or namespace, of
// an earlier boot, or of a run that could not read its own tag is left; no
// temporary is removed where this run cannot read its tag.
void RemoveStaleTemporaries(const std::string& name);
// The same for every file of the directory.
void RemoveStaleTemporariesIn(const std::string& directory);

// Whether temporary is a name that a run writing name gives its temporary
// (beside it, of the form above).
bool IsTemporaryOf(const std::string& temporary, const std::string& name);

// A fresh temporary name for name as the process of that id on this machine
// and in this PID namespace makes it (the leftovers of a killed run, for a
// test to plant).
std::string TemporaryName(const std::string& name, pid_t process);

// Removes the regular file at name (never a link or anything else), the
// output of an earlier run that must not outlast a failed one; the file this
// process next writes at name takes its mode and group, as a rewritten file
// does.
void RemoveEarlierOutput(const std::string& name);

// The file this process next writes at name takes the mode and group of the
// regular file earlier (not followed through a link), as a rewritten file
// takes its own: for files written anew under new names in place of earlier
// ones. Nothing when earlier is no regular file.
void GiveModeOf(const std::string& earlier, const std::string& name);

// Writes the directory's entries to the disk (fsync(2) of the directory), so
// that names made, renamed or removed in it outlast a crash: true when done
// or when the file system does not sync directories; false with errno set.
bool SyncDirectory(const std::string& directory);

}  // namespace fluvane
