#include "ground/base/error.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "ground/base/writefailure.h"
#include "platform/fatal/fatal.h"

namespace fluvane {

namespace {

// A fatal report opens with the lead; in the error log the banner follows.
constexpr std::string_view kErrorLead = "\n\n";
constexpr std::string_view kErrorLogBanner = " ERROR DETECTED :\n\n\n -->\t";

std::optional<std::string> errorLog;
std::optional<std::string> warningLog;
// Why the warning log failed to take a report (an errno), 0 while it has not.
int warningLogError = 0;
const LogStream* errorReport = nullptr;  // the fatal report being written
int verbosity = 0;
FatalHook fatalHook = nullptr;
std::int64_t heapLive = 0;
std::int64_t heapBaseline = 0;

void WriteBanner(LogStream& out, LogStream::Kind kind, int level)
{
  switch (kind) {
    case LogStream::Kind::Error:
      out << kErrorLead;
      if (!out.IsConsole())
        out << kErrorLogBanner;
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

// Writes the text into the open log and closes it; false when that fails.
bool WriteWhole(OutputFile& log, const std::string& text)
{
  std::fwrite(text.data(), 1, text.size(), log.Stream());
  return log.Commit();
}

}  // namespace

// A report is gathered in its own string buffer, held as the stream's
// buffer, and written whole on destruction; a report that its log does not
// take goes to standard error, so that it still reaches the user, and a
// fatal report goes there as well as to its log. A failed
// error log is named there; a failed warning log is fatal at ErrorEnd.
LogStream::LogStream(Kind kind, int level) : std::ostream(new std::stringbuf)
{
  const bool error = kind == Kind::Error;
  const std::optional<std::string>& log = error ? errorLog : warningLog;
  if (log)
    file_.Open(*log, error ? OutputFile::Mode::Whole : OutputFile::Mode::Append);
  if (error)
    errorReport = this;
  imbue(std::locale::classic());
  WriteBanner(*this, kind, level);
}

LogStream::~LogStream()
{
  const std::unique_ptr<std::stringbuf> buffer(static_cast<std::stringbuf*>(rdbuf(nullptr)));
  const std::string report = buffer->str();
  const bool error = errorReport == this;
  if (error)
    errorReport = nullptr;
  const bool logged = file_.IsOpen();
  if (logged && WriteWhole(file_, report)) {
    // A fatal report also reaches the terminal, in its console form.
    if (error)
      std::cerr << kErrorLead << std::string_view(report).substr(kErrorLead.size() + kErrorLogBanner.size())
                << std::flush;
    return;
  }
  const int failure = errno != 0 ? errno : EIO;
  std::cerr << report;
  if (logged && error)
    std::cerr << WriteFailure(*errorLog, failure) << "\n";
  if (logged && !error && warningLogError == 0)
    warningLogError = failure;
  std::cerr.flush();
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
  // The logs of an earlier run of the process are not this run's.
  errorLog.reset();
  warningLog.reset();
  if (name) {
    errorLog = std::string(name) + ".err";
    warningLog = std::string(name) + ".war";
    warningLogError = 0;
    std::cout << "\n" << std::flush;
    std::cerr << "\n" << std::flush;
  }
  heapBaseline = heapLive;
  if (heapBaseline < 0)
    Warning(0, "Can't verify \"new\"/\"delete\" instructions");
}

// A warning log that failed to take a report during the run is fatal here:
// the reports went to standard error, the run must not end as a success.
void ErrorEnd()
{
  std::cout.flush();
  std::cerr.flush();
  if (heapLive > heapBaseline)
    Warning(0, "Not all memory allocated has been deallocated.\n\t(Verify that",
            " each \"new\" instruction has a \"delete\" instruction)");
  if (warningLogError != 0 && warningLog)
    FatalError(WriteFailure(*warningLog, warningLogError));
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
