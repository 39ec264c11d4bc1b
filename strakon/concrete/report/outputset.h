#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"

namespace strakon {

// The outputs of one design run (results, report page, images, drawing) are
// written as output files (new temporary files, never through a link) and
// renamed into place together when the run ends, so a run killed on the way leaves the earlier set whole and only
// temporary files beside it. A run that stops with its message written into
// the results or the report (the run's own way of reporting bad input) still
// renames those two and every finished image; a drawing that was never closed
// is dropped. A failed write removes every temporary file of the set.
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
  // The file of that final name is complete.
  static void MarkFinished(const std::string& name);
  // A write of name failed: the temporary files of the set are removed and
  // the run ends with "error: could not write <name>".
  [[noreturn]] static void WriteFailed(const std::string& name);

  // Normal end: renames every file into place and ends the set; a rename
  // that fails ends the run as a failed write.
  void Commit();

 private:
  struct Entry {
    std::string name;
    std::unique_ptr<fluvane::OutputFile> file;
    Kind kind;
    bool finished;
  };

  // Renames the streams and the finished files, removes the others and
  // ends the set: the final name whose rename failed, else empty.
  std::string End();
  void Discard();
  // The end of a run that stops through exit (no destructor runs).
  static void AtExit();

  std::vector<Entry> entries_;
};

}  // namespace strakon
