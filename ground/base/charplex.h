#pragma once

#include <ostream>
#include <string>

#include "ground/base/chunklist.h"

namespace fluvane {

// Growable character buffer under 1-based indices: the current card of the
// data-file reader.
class CharPlex {
 public:
  explicit CharPlex(int chunkSize) : chars_(chunkSize) {}

  void Append(char c) { chars_.Append(c); }
  // The character at i; fatal unless 1 <= i < NextIndex().
  char Get(int i) const;
  void Clear() { chars_.Clear(); }
  // Writes the characters 1 to NextIndex() - 1.
  void Print(std::ostream& out) const;

  int NextIndex() const { return chars_.NextIndex(); }
  int Length() const { return chars_.NextIndex() - 1; }
  std::string Text() const;
  int ChunkCount() const { return chars_.ChunkCount(); }

 private:
  ChunkList<char> chars_;
};

// Growable zero-terminated text for labels and names.
class CharString {
 public:
  CharString() = default;
  CharString(const char* text) : text_(text ? text : "") {}  // NOLINT: converts like the text it holds

  CharString& operator=(const char* text)
  {
    text_ = text ? text : "";
    return *this;
  }
  CharString& operator+=(const char* text);
  CharString& operator+=(const CharString& other);
  CharString& operator+=(char c);
  CharString& operator+=(int value);
  // Exponent notation: "%.3e" when the integer part is 0, "%.1e" otherwise.
  CharString& operator+=(double value);

  const char* Text() const { return text_.c_str(); }
  int Length() const { return static_cast<int>(text_.size()); }
  // Size including the terminator.
  int Size() const { return Length() + 1; }

 private:
  std::string text_;
};

}  // namespace fluvane
