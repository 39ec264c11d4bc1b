/*
 * Keeps the process-wide reporting state and turns errors, warnings and messages into streams that
 * open with a banner. ErrorInit names the two logs and takes the heap baseline; ErrorEnd compares
 * against it and drops the names. Without names, the streams write to std::cerr. FatalError
 * reports through the hook or the error stream and then ends the process.
 */
#include "fluvane/base/error.h"

#include <cstdio>
#include <iostream>
#include <locale>
#include <optional>

#include "platform/fatal/fatal.h"

namespace fluvane {

namespace {

std::optional<std::string> errorLog;
std::optional<std::string> warningLog;
int verbosity = 0;
FatalHook fatalHook = nullptr;
std::int64_t heapLive = 0;
std::int64_t heapBaseline = 0;

void WriteBanner(LogStream& out, LogStream::Kind kind, int level)
{
  switch (kind) {
    case LogStream::Kind::Error:
      out << "\n\n";
      if (!out.IsConsole())
        out << " ERROR DETECTED :\n\n"
            << "\n -->\t";
      break;
    case LogStream::Kind::Warning:
      if (level == 0)
        out << "\t***       WARNING!       ***\n";
      else
        out << "\t***  WARNING! LEVEL " << level << " ***\n";
      out << " -->\t";
      break;
    case LogStream::Kind::Message:
      out << " -->\t";
      break;
  }
}

}  // namespace

// The base starts without a buffer because file_ is constructed after it; rdbuf then attaches one
// and clears the bad state. Each error stream truncates its log, while warnings and messages
// append to one shared file. A failed open falls back to std::cerr.
LogStream::LogStream(Kind kind, int level) : std::ostream(nullptr)
{
  const bool error = kind == Kind::Error;
  const std::optional<std::string>& log = error ? errorLog : warningLog;
  const std::ios::openmode mode = error ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app;
  if (log && file_.open(*log, mode))
    rdbuf(&file_);
  else
    rdbuf(std::cerr.rdbuf());
  imbue(std::locale::classic());
  WriteBanner(*this, kind, level);
}

// Flushes while file_ still exists, since members are destroyed before the stream base.
LogStream::~LogStream()
{
  flush();
}

LogStream ErrorStream()
{
  return LogStream(LogStream::Kind::Error);
}

LogStream WarningStream(int level)
{
  return LogStream(LogStream::Kind::Warning, level);
}

LogStream MessageStream()
{
  return LogStream(LogStream::Kind::Message);
}

void ErrorInit(const char* name)
{
  if (name) {
    errorLog = std::string(name) + ".err";
    warningLog = std::string(name) + ".war";
    std::cout << "\n" << std::flush;
    std::cerr << "\n" << std::flush;
  }
  heapBaseline = heapLive;
  if (heapBaseline < 0)
    Warning(0, "Can't verify \"new\"/\"delete\" instructions");
}

void ErrorEnd()
{
  std::cout.flush();
  std::cerr.flush();
  if (heapLive > heapBaseline)
    Warning(0, "Not all memory allocated has been deallocated.\n\t(Verify that",
            " each \"new\" instruction has a \"delete\" instruction)");
  errorLog.reset();
  warningLog.reset();
}

int Verbosity()
{
  return verbosity;
}

void SetVerbosity(int level)
{
  verbosity = level;
}

void SetFatalHook(FatalHook hook)
{
  fatalHook = hook;
}

void FatalError(const std::string& text)
{
  // The temporary stream dies at the end of its statement, so the report is flushed before
  // EndFatal. A hook that returns does not prevent that call.
  if (fatalHook)
    fatalHook(text);
  else
    ErrorStream() << text << "\n";
  platform::EndFatal(1);
}

void HeapTaken()
{
  ++heapLive;
}

void HeapGiven()
{
  --heapLive;
}

std::int64_t HeapLive()
{
  return heapLive;
}

}  // namespace fluvane
