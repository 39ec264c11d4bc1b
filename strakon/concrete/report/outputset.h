#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"
#include "strakon/concrete/report/commitrecord.h"

namespace strakon {

// The outputs of one design run (results, report page, images, drawing) are
// written as output files (new temporary files, never through a link) and
// put in place together when the run ends. A run that stops with its message
// written into the results or the report (the run's own way of reporting bad
// input) still puts those two and every finished image in place; a drawing
// that was never closed is dropped.
//
// The set is replaced whole or not at all, also when the run is killed at
// any instant, through a commit record beside the set:
//   1. every new file is synced to the disk and closed under its temporary
//      name;
//   2. the record, naming for each output its final name, its temporary
//      name and the temporary name its earlier file is set aside under, is
//      written whole and synced;
//   3. each earlier file is set aside (a hard link, so the final name never
//      stands empty; where the file system has no hard links, the earlier
//      file itself is renamed aside);
//   4. each new file is renamed over its final name;
//   5. the earlier files set aside and then the record are removed.
// A run that finds a record left by a killed one first finishes that commit
// (steps 4 and 5) before anything else. When a rename fails, the record is
// marked undone and the earlier files come back, each at its name (or a new
// file is removed where the earlier set had none); a run that finds an
// undone record finishes the undoing. So after a kill the next run starts
// from one whole set, the earlier one or the new one. A record the run
// cannot use (another user's, unreadable, of another version, naming files
// outside its folder) or whose commit cannot be finished or undone stops
// the next run before it sweeps anything, so that no file it names is lost.
// A failed write removes every temporary file of the set and leaves the
// earlier files.
//
// One set is active at a time. Without an active set every name is written
// in place.
class OutputSet {
 public:
  enum class Kind {
    Stream,  // put in place at any end of the run: it carries the run's messages
    Closed   // put in place only when marked finished (MarkFinished)
  };

  // Becomes the active set, recorded in the commit record of that name
  // (whose folder holds the outputs, every name beginning with it). A
  // record a killed run left is finished or undone first, or the run stops
  // with a message naming it when it cannot be; then the temporary files
  // killed runs left for the record and for names are removed.
  OutputSet(const std::string& record, const std::vector<std::string>& names);
  // A set still active here (the unwinding of a fatal end) is ended as by
  // a fatal end.
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // A stream opened for writing name, which joins the active set (again,
  // when it is written anew): null when it cannot be opened. A Stream is
  // closed by CloseStream; one still open at the end of the run is flushed
  // then, and one that failed fails the set. A Closed file's stream is
  // closed before it is marked finished.
  static std::FILE* OpenStream(const std::string& name, Kind kind = Kind::Stream);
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

  // Normal end: puts every file in place and ends the set; a file that
  // cannot be put in place ends the run as a failed write.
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
  };

  // Puts the streams and the finished files in place together, removes the
  // others and ends the set: the final name that could not be written or
  // replaced (every earlier file then back in place), else empty.
  std::string End();
  // The entry's file is whole (its stream, if still open, flushed without
  // a failure) and synced under its temporary name: false when not.
  static bool Seal(Entry& e);
  // Renames the sealed files into place under the commit record: the final
  // name that could not be replaced (the earlier files then back), else
  // empty.
  std::string Replace(const std::vector<Entry*>& sealed);
  // The end of a run that stops through exit without EndBeforeExit (no
  // destructor runs): a failed run's (a fatal message).
  static void AtExit();

  std::string record_;
  std::vector<Entry> entries_;
};

}  // namespace strakon
