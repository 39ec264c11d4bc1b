/*
 * Splits input text into words, keys and numbers, either from a stream or from a string already in
 * memory. The stream readers build on ReadWord and SkipLine, while the number readers wrap strtod
 * and strtol and look at the character where the conversion stopped. Failure takes two forms: the
 * Parse functions return false and leave the output untouched, while FiniteReal, FindWord and
 * malformed entity numbers or reals end in a fatal message.
 */
#include "strakon/model/inputwords.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "strakon/base/messages.h"

namespace strakon {

namespace {

// A character that may continue a number: a number followed by one of them
// ("2,1e11" with a decimal comma, "2.1.1e11", "3kN") is not that number.
bool ContinuesNumber(char c)
{
  // The cast matters because isalnum is undefined for negative values, which a plain char above
  // 127 can have.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ',' || c == '_';
}

char LowerChar(char c)
{
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsIn(char c, const char* set)
{
  // strchr also finds the terminating zero, so without the first test a zero byte would belong to
  // every set.
  return c != '\0' && std::strchr(set, c) != nullptr;
}

}  // namespace

std::string Lower(std::string s)
{
  for (char& c : s)
    c = LowerChar(c);
  return s;
}

bool EqualNoCase(const std::string& a, const char* b)
{
  return std::strlen(b) == a.size() && StartsNoCase(a, b);
}

bool StartsNoCase(const std::string& s, const char* prefix)
{
  std::size_t n = std::strlen(prefix);
  if (s.size() < n)
    return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (LowerChar(s[i]) != LowerChar(prefix[i]))
      return false;
  }
  return true;
}

bool ReadWord(std::istream& is, std::string& word)
{
  word.clear();
  return static_cast<bool>(is >> word);
}

bool ReadLine(std::istream& is, std::string& line)
{
  if (!std::getline(is, line))
    return false;
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return true;
}

void SkipLine(std::istream& is)
{
  is.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

void SkipSeparators(std::istream& is)
{
  // Characters are peeked before being taken, so the first one of the next word stays in the
  // stream: "  := # note" followed by a line "12" stops before the 1.
  for (;;) {
    int c = is.peek();
    if (c == std::char_traits<char>::eof())
      return;
    if (c == '#') {
      SkipLine(is);
      continue;
    }
    if (!IsIn(static_cast<char>(c), " \t:=\n\r"))
      return;
    is.get();
  }
}

void FindWord(std::istream& is, const char* word)
{
  std::string w;
  while (ReadWord(is, w)) {
    if (Lower(w).find(word) != std::string::npos)
      return;
  }
  FatalMessage("can't find word ***", word, "*** in input file\n");
}

void SkipToEndOfBlock(std::istream& is)
{
  FindWord(is, "end");
  SkipLine(is);
}

// Each call resumes at pos_, so repeated calls walk the text: "E=2e11 nu : 0.3" gives E with 2e11,
// then nu with 0.3. The scanner holds only a reference to the text, which must outlive it.
bool KeyValueScanner::Next(std::string& key, std::string& value)
{
  const std::size_t n = text_.size();
  while (pos_ < n && IsIn(text_[pos_], " \t:=\r\n"))
    ++pos_;
  if (pos_ >= n)
    return false;
  std::size_t start = pos_;
  while (pos_ < n && !IsIn(text_[pos_], " \t:=\r\n"))
    ++pos_;
  key.assign(text_, start, pos_ - start);
  // Line ends are left out of this set, so a key at the end of its line gets an empty value
  // instead of the first word of the next line.
  while (pos_ < n && IsIn(text_[pos_], " \t:="))
    ++pos_;
  start = pos_;
  // Here ":" and "=" no longer separate, so "a=b=c" gives the value "b=c".
  while (pos_ < n && !IsIn(text_[pos_], " \t\r\n"))
    ++pos_;
  value.assign(text_, start, pos_ - start);
  return true;
}

bool ParseReal(const std::string& word, double& value)
{
  char* end = nullptr;
  const double v = std::strtod(word.c_str(), &end);
  // An empty word needs its own test, since strtod then stops at the terminating zero as if
  // everything had been read.
  if (word.empty() || *end != '\0' || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

double FiniteReal(const std::string& text)
{
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (!std::isfinite(v))
    FatalMessage("error: '", text, "' is not a finite number\n");
  // Text without a leading number passes as 0, and "3 kN" gives 3, but "3kN" is refused.
  if (end != text.c_str() && ContinuesNumber(*end))
    FatalMessage("error: '", text, "' is not a number\n");
  return v;
}

bool ParseInt(const std::string& word, int32_t& value)
{
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number. Where long has 32 bits only ERANGE reveals overflow; where it is wider the range tests
  // do.
  errno = 0;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ReadEntityNumber(std::istream& is, const char* kind, int32_t& number)
{
  // peek does not skip blanks, so the stream must already stand on the word, as after
  // SkipSeparators.
  const int c = is.peek();
  if (c == std::char_traits<char>::eof() || !(std::isdigit(c) || c == '-' || c == '+'))
    return false;
  std::string word;
  ReadWord(is, word);
  // Numbers below 1 are left to the number table, which refuses them.
  if (!ParseInt(word, number) || number > MaxEntityNumber)
    FatalMessage("error: ", kind, " number '", word, "' is not a whole number from 1 to ", MaxEntityNumber, "\n");
  return true;
}

int ReadReals(const std::string& text, std::size_t& pos, double* values, int count)
{
  const char* begin = text.c_str();
  int read = 0;
  while (read < count && pos < text.size()) {
    char* end = nullptr;
    double v = std::strtod(begin + pos, &end);
    // No number starts here: pos stays behind the last good one, so "1.5 2 x" with count 3 returns
    // 2 and leaves pos at 5.
    if (end == begin + pos)
      break;
    const std::size_t start = text.find_first_not_of(" \t\r\n", pos);
    if (!std::isfinite(v)) {
      FatalMessage("error: '", text.substr(start, static_cast<std::size_t>(end - begin) - start),
                   "' is not a finite number\n");
    }
    // Without this test "1,5" would pass as 1 and shift the values after it.
    if (ContinuesNumber(*end)) {
      FatalMessage("error: '", text.substr(start, text.find_first_of(" \t\r\n", start) - start),
                   "' is not a number, in the line '", text, "'\n");
    }
    values[read++] = v;
    pos = static_cast<std::size_t>(end - begin);
  }
  return read;
}

}  // namespace strakon
