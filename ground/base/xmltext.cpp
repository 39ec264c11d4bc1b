/*
 * Escapes and unescapes text from one shared entity table, so an entry added there serves both
 * directions.
 */
#include "ground/base/xmltext.h"

namespace fluvane {

namespace {

// XML's special characters and their entities.
constexpr struct {
  char character;
  std::string_view entity;
} kEntities[] = {{'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};

// The entity of a special character, or empty for any other.
std::string_view EntityOf(char c)
{
  for (const auto& [character, entity] : kEntities)
    if (c == character)
      return entity;
  // Empty means "not special" to EscapeXml, so no table entity may be empty.
  return {};
}

}  // namespace

std::string EscapeXml(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const std::string_view entity = EntityOf(c);
    if (entity.empty())
      out += c;
    else
      out += entity;
  }
  return out;
}

std::string UnescapeXml(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '&')
      for (const auto& [character, entity] : kEntities)
        if (text.substr(i).starts_with(entity)) {
          c = character;
          // The loop's own ++i takes the last step past the entity, so a decoded '&' is not read
          // again: "&amp;lt;" gives "&lt;", not "<".
          i += entity.size() - 1;
          break;
        }
    out += c;
  }
  return out;
}

}  // namespace fluvane
