#pragma once

#include <cstdio>
#include <string>

namespace strakon {

// HTML report of the steel bar check. The caller writes all markup; the
// writer wraps a text in an optional tag and turns the accented letters,
// the middle dot and "<sym>" references into HTML.
class SteelReport {
 public:
  // Opens the base name followed by ".html"; IsOpen tells whether it could.
  explicit SteelReport(const std::string& baseName);
  ~SteelReport();
  SteelReport(const SteelReport&) = delete;
  SteelReport& operator=(const SteelReport&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  const std::string& FileName() const { return fileName_; }

  // The text enclosed in the tag (empty: none; "h4" is written as bold).
  void Write(const std::string& tag, const std::string& text);
  // Closes the file; false when a write or the close failed.
  bool Close();

  // The text with its markup converted, as Write puts it into the file.
  static std::string ConvertText(const std::string& text);

 private:
  std::string fileName_;
  std::FILE* file_ = nullptr;
};

}  // namespace strakon
