#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"

namespace strakon {

// The outputs of one design run (results, report page, images, drawing) are
// written as output files (new temporary files, never through a link) and
// renamed into place together when the run ends, so a run killed on the way
// leaves the earlier set whole and only temporary files beside it. A run
// that stops with its message written into the results or the report (the
// run's own way of reporting bad input) still renames those two and every
// finished image; a drawing that was never closed is dropped.
//
// The set is replaced whole or not at all: before the first rename each
// earlier file at a final name is set aside under a temporary name (a hard
// link, so the final name never stands empty); when a rename fails, the
// files already renamed give way to those set aside (or are removed where
// there was none), and the set ends as a failed write. A failed write
// removes every temporary file of the set and leaves the earlier files.
//
// One set is active at a time. Without an active set every name is written
// in place.
class OutputSet {
 public:
  enum class Kind {
    Stream,  // renamed at any end of the run: it carries the run's messages
    Closed   // renamed only when marked finished (MarkFinished)
  };

  // Becomes the active set; the temporary files killed runs left for names
  // are removed first.
  explicit OutputSet(const std::vector<std::string>& names);
  // A set still active here (the unwinding of a fatal end) is ended as by
  // a fatal end.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // The name to open for writing name, which joins the active set (again,
  // when it is written anew): a path to its new temporary file, empty when
  // that cannot be created.
  static std::string Join(const std::string& name, Kind kind);
  // A stream of the set opened for writing name (null when it cannot be),
  // closed by CloseStream: one still open at the end of the run is flushed
  // then, and one that failed fails the set.
  static std::FILE* OpenStream(const std::string& name);
  // Flushes and closes the stream: false when a write of it failed.
  static bool CloseStream(std::FILE* stream);
  // The file of that final name is complete.
  static void MarkFinished(const std::string& name);
  // A write of name failed: the temporary files of the set are removed and
  // the run ends with "error: could not write <name>".
  [[noreturn]] static void WriteFailed(const std::string& name);
  // A file of the set could not take what the run wrote (the caller has
  // told why): the temporary files of the set are removed, the earlier
  // files stay.
  static void Abandon();

  // Normal end: renames every file into place and ends the set; a rename
  // that fails ends the run as a failed write.
  void Commit();
  // The end of a run that is about to exit with code, its messages written:
  // the active set is ended as a fatal end; code, or strakon's failed-run
  // code when the set could not be put in place ("error: could not write
  // <name>" on standard error).
  static int EndBeforeExit(int code);

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<fluvane::OutputFile> file;
    Kind kind = Kind::Stream;
    bool finished = false;
    std::FILE* stream = nullptr;  // open through OpenStream
    std::string aside;            // the earlier file's temporary name, when set aside
    bool vacated = false;         // the earlier file moved aside (no hard link possible)
    bool renamed = false;
  };

  // Renames the streams and the finished files together, removes the
  // others and ends the set: the final name that could not be replaced
  // (every earlier file then restored), else empty.
  std::string End();
  // The entry's file is whole (its stream, if still open, flushed without
  // a failure) and the earlier file at its name set aside: false when not.
  static bool Ready(Entry& e);
  static bool SetAside(Entry& e);
  // The files already renamed give way to the earlier ones again.
  static void Restore(std::vector<Entry*>& entries);
  // The end of a run that stops through exit without EndBeforeExit (no
  // destructor runs): a failed run's (a fatal message).
  static void AtExit();

  std::vector<Entry> entries_;
};

}  // namespace strakon
