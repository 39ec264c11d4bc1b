#pragma once

#include <cstdio>
#include <string>

#include "strakon/concrete/report/imagewriter.h"

namespace strakon {

// Writer of one HTML report. Callers write all markup; the writer wraps a
// text in an optional tag ("h4" is written as bold), turns the accented
// letters and the middle dot into entities and "<sym>NAME</sym>" into a
// symbol, and can be silenced for a stretch of work by a stack of switches.
class FormatWriter {
 public:
  static constexpr int StackDepth = 10;

  // Opens the base name followed by ".html"; without a name, or when the
  // file cannot be created, the writer writes nothing. format and title are
  // not used.
  FormatWriter(const std::string& format, const std::string& name, const std::string& title);
  ~FormatWriter();
  FormatWriter(const FormatWriter&) = delete;
  FormatWriter& operator=(const FormatWriter&) = delete;

  // 1 when the report file is open.
  int Opened() const { return opened_; }
  const std::string& FileName() const { return fileName_; }

  // 1 while output is on.
  int Active() const { return active_[depth_]; }
  // Silences the output until the matching PopActive.
  void DeActivate();
  void PopActive();

  void Write(const std::string& tag, const std::string& text);
  void WriteRed(const std::string& tag, const std::string& text);
  // 1: symbols become small images; 0: Symbol-font text.
  void SetSymbolsAsImages(int flag) { symbols_.SetSymbolsAsImages(flag); }
  // The text, converted, in the optional tag; written whenever a file is open.
  void OutputHTMLcode(const std::string& tag, const std::string& text);

 private:
  void Put(const std::string& text);

  ImageWriter symbols_;
  int opened_ = 0;
  int depth_ = 0;
  int active_[StackDepth] = {};
  std::FILE* file_ = nullptr;
  std::string fileName_;
};

}  // namespace strakon
