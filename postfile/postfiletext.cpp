#include "postfile/postfiletext.h"

#include <charconv>
#include <cstdio>

namespace postfile {

void PostFileText::FormatValueRow(int32_t entity, int count, const double* values)
{
  // Room for an int or a " %g" value: sign, 6 digits, point, exponent.
  char number[32];
  row_.clear();
  if (entity != last_entity_) {
    row_.append(number, std::to_chars(number, number + sizeof number, entity).ptr);
    last_entity_ = entity;
  }
  // std::to_chars in the general format with precision 6 writes exactly what
  // printf's %g does, without its multiple-precision digit generation.
  number[0] = ' ';
  for (int i = 0; i < count; ++i)
    row_.append(number,
                std::to_chars(number + 1, number + sizeof number, values[i], std::chars_format::general, 6).ptr);
  row_ += '\n';
}

void PostFileText::FormatElementRow(int32_t number, int count, const int32_t* numbers)
{
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  row_ = text;
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, " %d", numbers[i]);
    row_ += text;
  }
  row_ += '\n';
}

int PostFileText::WriteString(const char* text)
{
  row_ = text ? text : "";
  row_ += '\n';
  return Check(Put(row_.data(), row_.size()));
}

int PostFileText::WriteValues(int32_t entity, int count, const double* values)
{
  FormatValueRow(entity, count, values);
  return Check(Put(row_.data(), row_.size()));
}

int PostFileText::WriteElement(int32_t number, int count, const int32_t* numbers)
{
  FormatElementRow(number, count, numbers);
  return Check(Put(row_.data(), row_.size()));
}

}  // namespace postfile
