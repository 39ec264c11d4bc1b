/*
 * Recognises and converts the numbers of the data file and compares its words. ParseNumber walks
 * the whole token against the grammar before strtod sees it, so the wider forms strtod accepts
 * remain words. GiveIntAfterWord checks the range and then leaves the truncation to TruncateToInt.
 */
#include "fluvane/input/number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ground/base/error.h"

namespace fluvane {

namespace {

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

std::size_t SkipDigits(const std::string& s, std::size_t i)
{
  while (i < s.size() && IsDigit(s[i]))
    ++i;
  return i;
}

}  // namespace

bool ParseNumber(const std::string& token, double& value)
{
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-'))
    ++i;
  const std::size_t intStart = i;
  i = SkipDigits(token, i);
  std::size_t digits = i - intStart;
  if (i < token.size() && token[i] == '.') {
    const std::size_t fracStart = ++i;
    i = SkipDigits(token, i);
    digits += i - fracStart;
  }
  // Digits on either side of the point are enough: "3." and "-.5" pass, "." and "+" do not.
  if (digits == 0)
    return false;
  std::string text = token;
  if (i < token.size() && std::strchr("eEdD", token[i]) != nullptr) {
    // strtod knows no d exponent, so "1D2" is rewritten to "1e2" and gives 100.
    text[i] = 'e';
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
      ++i;
    const std::size_t expStart = i;
    i = SkipDigits(token, i);
    if (i == expStart)
      return false;
  }
  if (i != token.size())
    return false;
  // A value too large comes back infinite and still returns true; Line::Split tests for that.
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

int TruncateToInt(double value)
{
  // The limits are tested before the cast, which is undefined for not-a-number and values out of
  // range.
  if (std::isnan(value))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (value <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

int GiveIntAfterWord(const std::string& word, double value)
{
  // The open interval of the doubles whose integer part fits 32 bits.
  constexpr double kBelow = -2147483649.0, kAbove = 2147483648.0;
  // 2147483647.9 passes and truncates to 2147483647, while 2147483648 fails. The negated test also
  // catches not-a-number, for which both comparisons are false.
  if (!(value > kBelow && value < kAbove)) {
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    FatalError("The number after the word \"", word,
               "\" does not fit an integer: ", std::string(text, static_cast<std::size_t>(end - text)));
  }
  return TruncateToInt(value);
}

bool SameWord(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace fluvane
