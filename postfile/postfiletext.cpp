#include "postfile/postfiletext.h"

#include <cstdio>

namespace postfile {

void PostFileText::FormatValueRow(int32_t entity, int count, const double* values)
{
  char number[32];
  row_.clear();
  if (entity != last_entity_) {
    std::snprintf(number, sizeof number, "%d", entity);
    row_ += number;
    last_entity_ = entity;
  }
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, " %g", values[i]);
    row_ += number;
  }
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
