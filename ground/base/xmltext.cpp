#include "ground/base/xmltext.h"

namespace fluvane {

namespace {

// The entity of a special character, or null for any other.
const char* EntityOf(char c)
{
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return nullptr;
  }
}

}  // namespace

std::string EscapeXml(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (const char* entity = EntityOf(c))
      out += entity;
    else
      out += c;
  }
  return out;
}

}  // namespace fluvane
