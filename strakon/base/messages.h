#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

namespace strakon {

// Stream buffer over a fixed character array: keeps at most size - 1
// characters and silently drops the rest, so the text stays zero-terminated.
class MessageBuffer : public std::streambuf {
 public:
  static constexpr int Size = 2048;

  MessageBuffer();
  const char* Text() const { return text_; }
  // Rewinds to the start and clears the whole array to zeros.
  void Clear();

 protected:
  int_type overflow(int_type c) override;

 private:
  char text_[Size];
};

// The structural solver's message object: error, warning and information
// streams whose collected texts are emitted to the optional message files.
class Messages {
 public:
  Messages();
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  std::ostream& ErrorStream() { return error_; }
  std::ostream& WarningStream() { return warning_; }
  std::ostream& InfoStream() { return info_; }

  // Collected texts, as they would be emitted now.
  const char* ErrorText() const { return errorBuffer_.Text(); }
  const char* WarningText() const { return warningBuffer_.Text(); }
  const char* InfoText() const { return infoBuffer_.Text(); }

  // Emits the error text and ends the process with exit code 2.
  [[noreturn]] void Fatal();
  // Emits the error text, then clears the error stream and the banner flag.
  void Error();
  void FlushWarning();
  void FlushInfo();

  // Attaches the message files in the order information, error, warning: an
  // empty name leaves a file absent, a name beginning with "-" is standard
  // output, any other name is created; a file that cannot be created is fatal.
  void OpenFiles(const std::string& info, const std::string& error, const std::string& warning);
  // Flushes and closes the message files (standard output is only flushed).
  // A file that failed at any write or at its close is named on standard
  // error; false when one did.
  bool CloseFiles();

  void SetInfoFile(std::FILE* f) { infoFile_ = f; }
  void SetWarningFile(std::FILE* f) { warningFile_ = f; }
  void SetErrorFile(std::FILE* f) { errorFile_ = f; }
  std::FILE* InfoFile() const { return infoFile_; }
  std::FILE* WarningFile() const { return warningFile_; }
  std::FILE* ErrorFile() const { return errorFile_; }

 private:
  void Emit(bool banner);
  static std::FILE* OpenMessageFile(const std::string& name);
  const std::string& NameOf(std::FILE* f) const;

  std::string infoName_, errorName_, warningName_;

  int banner_ = 1;
  std::FILE* infoFile_ = nullptr;
  std::FILE* warningFile_ = nullptr;
  std::FILE* errorFile_ = nullptr;
  MessageBuffer errorBuffer_;
  MessageBuffer warningBuffer_;
  MessageBuffer infoBuffer_;
  std::ostream error_;
  std::ostream warning_;
  std::ostream info_;
};

// The one process-wide message object.
Messages& TheMessages();

// Shorthands for the process-wide object.
inline std::ostream& ErrorStream()
{
  return TheMessages().ErrorStream();
}
inline std::ostream& WarningStream()
{
  return TheMessages().WarningStream();
}
inline std::ostream& InfoStream()
{
  return TheMessages().InfoStream();
}
[[noreturn]] inline void Fatal()
{
  TheMessages().Fatal();
}

// Writes the pieces into the error stream, then ends through Fatal.
template <typename... Pieces>
[[noreturn]] void FatalMessage(const Pieces&... pieces)
{
  std::ostream& os = ErrorStream();
  (os << ... << pieces);
  Fatal();
}

// Shows the text in an error box titled "ERROR!"; returns the box's result.
int ShowErrorBox(const char* text);
// Ends the process with exit code 2.
[[noreturn]] void ExitWithError();
// printf-style formatting into a 1024-character buffer, inserted into the
// stream; longer output is cut to 1023 characters.
std::ostream& StreamPrintf(std::ostream& os, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace strakon
