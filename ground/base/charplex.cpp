/*
 * Implements two growable texts: one reads characters back from chunked storage by 1-based index,
 * the other appends text, characters and numbers to a std::string. Only the indexed read checks
 * its argument, and it quotes the whole buffer in its fatal report.
 */
#include "ground/base/charplex.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "ground/base/error.h"

namespace fluvane {

char CharPlex::Get(int i) const
{
  if (!chars_.Holds(i)) {
    std::ostringstream text;
    text << "Attempt to access invalid index " << i << "\n\tCharPlex = ";
    Print(text);
    FatalError(text.str());
  }
  return chars_.At(i);
}

void CharPlex::Print(std::ostream& out) const
{
  for (int i = 1; i < chars_.NextIndex(); ++i)
    out << chars_.At(i);
}

std::string CharPlex::Text() const
{
  std::string text;
  text.reserve(static_cast<size_t>(Length()));
  for (int i = 1; i < chars_.NextIndex(); ++i)
    text += chars_.At(i);
  return text;
}

CharString& CharString::operator+=(const char* text)
{
  // A null pointer appends nothing; std::string itself must not be given one.
  if (text)
    text_ += text;
  return *this;
}

CharString& CharString::operator+=(const CharString& other)
{
  text_ += other.text_;
  return *this;
}

CharString& CharString::operator+=(char c)
{
  text_ += c;
  return *this;
}

CharString& CharString::operator+=(int value)
{
  text_ += std::to_string(value);
  return *this;
}

CharString& CharString::operator+=(double value)
{
  // Factors below one in magnitude (integer part 0) keep more digits.
  char buffer[32];
  // Truncation ignores the sign: -0.9995 counts as 0 and gives "-9.995e-01", while 3600 gives
  // "3.6e+03".
  std::snprintf(buffer, sizeof buffer, std::trunc(value) == 0 ? "%.3e" : "%.1e", value);
  text_ += buffer;
  return *this;
}

}  // namespace fluvane
