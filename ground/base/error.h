#pragma once

#include <cstdint>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "ground/base/outputfile.h"

namespace fluvane {

// One report of the flow solver: a file stream on a log, or standard error
// when no log is named or the log cannot be opened. The banner is written on
// construction; destruction flushes and closes the log, so a report is
//   ErrorStream() << text << "\n";
// or, for a longer report, a named LogStream that goes out of scope.
class LogStream : public std::ostream {
 public:
  enum class Kind { Error, Warning, Message };

  explicit LogStream(Kind kind, int level = 0);
  ~LogStream() override;
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;

  // True when the report goes to standard error.
  bool IsConsole() const { return !file_.IsOpen(); }

 private:
  OutputFile file_;
};

// Names the logs "<name>.err" and "<name>.war"; a null name sends every
// report to standard error. Takes the baseline of the heap accounting.
void ErrorInit(const char* name);
// Last step of a normal run: checks the heap accounting, unsets the names.
void ErrorEnd();

// Stream for one fatal report, positioned after its banner.
LogStream ErrorStream();
// Stream for one warning of the given level (0 to 3), after its banner.
LogStream WarningStream(int level);
// Stream for one progress message, after its prefix.
LogStream MessageStream();

// One warning of the given level: its text and "\n", written below verbosity 2.
template <class... Parts>
void Warning(int level, const Parts&... parts);
// One progress message: its text and "\n", written below verbosity 1.
template <class... Parts>
void Message(const Parts&... parts);

// Program-wide verbosity: 0 full, 1 "some", 2 "none". Progress messages are
// written below 1, warnings below 2: Warning and Message test it, a site
// that opens a stream itself tests it before.
int Verbosity();
void SetVerbosity(int level);

// Fatal errors of shared code. The default writes the error block through
// ErrorStream (banner, text, "\n") and exits with code 1; a program may
// install its own hook. If a hook returns, the process still exits with 1.
using FatalHook = void (*)(const std::string& text);
void SetFatalHook(FatalHook hook);  // null restores the default
[[noreturn]] void FatalError(const std::string& text);

// Text of the parts as the report streams write them (C locale), e.g.
// FatalError("Different lenght vectors ", n, " != ", m).
template <class... Parts>
std::string Compose(const Parts&... parts)
{
  std::ostringstream out;
  out.imbue(std::locale::classic());
  (out << ... << parts);
  return out.str();
}

template <class... Parts>
requires(sizeof...(Parts) > 1) [[noreturn]] void FatalError(const Parts&... parts)
{
  FatalError(Compose(parts...));
}

// The program's own heap accounting, read by ErrorInit/ErrorEnd: owners of
// long-lived heap arrays (vectors, containers) count each array they take
// and give back. Pool blocks are never given back and are not counted.
void HeapTaken();
void HeapGiven();
std::int64_t HeapLive();

template <class... Parts>
void Warning(int level, const Parts&... parts)
{
  if (Verbosity() < 2)
    (WarningStream(level) << ... << parts) << "\n";
}

template <class... Parts>
void Message(const Parts&... parts)
{
  if (Verbosity() < 1)
    (MessageStream() << ... << parts) << "\n";
}

}  // namespace fluvane
