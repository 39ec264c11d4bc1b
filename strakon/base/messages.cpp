/*
 * Gathers error, warning and information texts in fixed buffers behind ordinary streams and writes
 * them out on request. Callers insert into a stream, then call the matching flush, or Error or
 * Fatal for errors; the buffer is then cleared for the next text. The information file also
 * receives the warnings and errors, which makes it a full log. One process-wide object holds the
 * streams and the attached files.
 */
#include "strakon/base/messages.h"

#include <cstdarg>
#include <cstring>
#include <initializer_list>
#include <locale>

#include "ground/base/outputfile.h"
#include "platform/fatal/fatal.h"
#include "platform/msgbox/msgbox.h"

namespace strakon {

namespace {

constexpr const char* ErrorBanner = "\n-----------ERROR---------------\n";

void WriteText(std::FILE* f, const char* text)
{
  std::fputs(text, f);
}

// A message file that can no longer be written: the text goes to standard
// error instead, with the file's name.
void CouldNotWrite(const std::string& name, const char* text)
{
  std::fputs(text, stderr);
  std::fprintf(stderr, "\nerror: could not write %s\n", name.c_str());
  std::fflush(stderr);
}

}  // namespace

MessageBuffer::MessageBuffer()
{
  Clear();
}

void MessageBuffer::Clear()
{
  std::memset(text_, 0, sizeof text_);
  // The last character stays outside the writable range, so it remains zero and ends even a full
  // text of 2047 characters.
  setp(text_, text_ + Size - 1);
}

MessageBuffer::int_type MessageBuffer::overflow(int_type c)
{
  // The buffer is full: the character is dropped, the stream stays good.
  return traits_type::not_eof(c);
}

Messages::Messages() : error_(&errorBuffer_), warning_(&warningBuffer_), info_(&infoBuffer_)
{
  for (std::ostream* s : {&error_, &warning_, &info_})
    s->imbue(std::locale::classic());
}

// An error text goes to the error file and to the terminal as well, so
// that a run that stops always says why where it was started.
void Messages::Emit(bool banner)
{
  const char* text = errorBuffer_.Text();
  if (errorFile_) {
    WriteText(errorFile_, text);
    // Output is buffered, so a failed write may show up only at the flush; ferror also catches
    // earlier ones. Standard output as error file gets no second copy on the terminal.
    if (std::fflush(errorFile_) != 0 || std::ferror(errorFile_)) {
      CouldNotWrite(NameOf(errorFile_), text);
    } else if (errorFile_ != stdout) {
      std::fputs(text, stderr);
      std::fflush(stderr);
    }
  } else {
    ShowErrorBox(text);
  }
  if (infoFile_) {
    if (banner)
      WriteText(infoFile_, ErrorBanner);
    WriteText(infoFile_, text);
    WriteText(infoFile_, "\n");
  }
}

void Messages::Fatal()
{
  Emit(true);
  // Cleared for a run that goes on after the unwinding (tests, fuzz targets).
  errorBuffer_.Clear();
  error_.clear();
  ExitWithError();
}

void Messages::Error()
{
  // The banner flag starts at 1 and is cleared below, so only the first Error text gets a banner
  // in the information file, while Fatal asks for one regardless.
  Emit(banner_ != 0);
  errorBuffer_.Clear();
  error_.clear();
  banner_ = 0;
}

void Messages::FlushWarning()
{
  const char* text = warningBuffer_.Text();
  if (warningFile_)
    WriteText(warningFile_, text);
  if (infoFile_)
    WriteText(infoFile_, text);
  // Cleared even when no file is attached, so unwanted text does not pile up until the buffer is
  // full.
  warningBuffer_.Clear();
  warning_.clear();
}

void Messages::FlushInfo()
{
  if (infoFile_) {
    WriteText(infoFile_, infoBuffer_.Text());
    std::fflush(infoFile_);
  }
  infoBuffer_.Clear();
  info_.clear();
}

std::FILE* Messages::OpenMessageFile(const std::string& name)
{
  if (name.empty())
    return nullptr;
  if (name[0] == '-')
    return stdout;
  return fluvane::OpenFreshStream(name);
}

void Messages::OpenFiles(const std::string& info, const std::string& error, const std::string& warning)
{
  struct Slot {
    const std::string& name;
    std::FILE*& file;
    bool showBox;
  } slots[] = {{info, infoFile_, false}, {error, errorFile_, true}, {warning, warningFile_, true}};
  // The names are stored before anything is opened, because the Fatal below may already need them
  // to report a failed write.
  infoName_ = info;
  errorName_ = error;
  warningName_ = warning;
  for (const Slot& s : slots) {
    s.file = OpenMessageFile(s.name);
    if (s.file || s.name.empty())
      continue;
    // The information file comes first, usually before an error file is attached, and then Emit
    // shows the box itself.
    if (s.showBox) {
      std::string text = "Error: Could not open file '" + s.name + "'\n";
      ShowErrorBox(text.c_str());
    }
    error_ << "Could not open file " << s.name << "\n";
    Fatal();
  }
}

const std::string& Messages::NameOf(std::FILE* f) const
{
  // Several slots can share standard output; the error name then wins over the information name,
  // and that over the warning name.
  return f == errorFile_ ? errorName_ : f == infoFile_ ? infoName_ : warningName_;
}

bool Messages::CloseFiles()
{
  bool good = true;
  for (std::FILE** slot : {&infoFile_, &errorFile_, &warningFile_}) {
    std::FILE* f = *slot;
    if (!f)
      continue;
    // Looked up before the slots are emptied, since NameOf compares the pointer with them.
    const std::string name = NameOf(f);
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    // Empties each slot that shares this stream, so it is closed and reported once.
    for (std::FILE** other : {&infoFile_, &errorFile_, &warningFile_}) {
      if (*other == f)
        *other = nullptr;
    }
    // fclose stands first so that the file is closed even after an earlier failure.
    if (f != stdout)
      failed = std::fclose(f) != 0 || failed;
    if (failed) {
      CouldNotWrite(name, "");
      good = false;
    }
  }
  return good;
}

Messages& TheMessages()
{
  // Built on first use, so it also serves code that runs during static initialisation.
  static Messages messages;
  return messages;
}

int ShowErrorBox(const char* text)
{
  return platform::ShowMessageBox("ERROR!", text);
}

void ExitWithError()
{
  platform::EndFatal(2);
}

std::ostream& StreamPrintf(std::ostream& os, const char* format, ...)
{
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // The size limit makes vsnprintf cut long output and still end it with a zero.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return os << buffer;
}

}  // namespace strakon
