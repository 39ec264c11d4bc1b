/*
 * Parses the pieces that support and hinge lines are made of: a leading number, one-digit flags,
 * integers and Euler angle keys. The text scanners move a position past what they took, so calls
 * can be chained along one line; a failed integer leaves both position and value untouched.
 */
#include "strakon/model/supportwords.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

bool ReadListNumber(std::istream& is, int32_t& number)
{
  SkipSeparators(is);
  if (is >> number)
    return true;
  // The failed extraction has set the fail bit, and the skip could read nothing until it is
  // cleared.
  is.clear();
  SkipToEndOfBlock(is);
  return false;
}

int ReadDigitFlags(const std::string& text, std::size_t& pos, int32_t* flags, int count)
{
  int read = 0;
  while (read < count) {
    std::size_t p = pos;
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
      ++p;
    if (p >= text.size() || !std::isdigit(static_cast<unsigned char>(text[p])))
      break;
    flags[read++] = text[p] - '0';
    // Moves only past a digit taken, so for "11 x" two flags are read and pos stays at 2, before
    // the blank.
    pos = p + 1;
  }
  return read;
}

bool ReadInteger(const std::string& text, std::size_t& pos, int32_t& value)
{
  const char* begin = text.c_str() + pos;
  char* end = nullptr;
  // strtol reports overflow through errno but never resets it, so an old ERANGE would reject a
  // good number.
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  pos += static_cast<std::size_t>(end - begin);
  return true;
}

bool ReadEulerKey(const std::string& key, const std::string& value, double angles[3])
{
  if (!StartsNoCase(key, "Euler"))
    return false;
  const char which = key.size() > 5 ? key[5] : '\0';
  if (which < '1' || which > '3')
    FatalMessage("error: Euler angles must be: Euler1,Euler2 or Euler3\n");
  angles[which - '1'] = FiniteReal(value);
  return true;
}

}  // namespace strakon
