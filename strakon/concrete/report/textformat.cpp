/*
 * Builds report text: printf-style formatting into a string sized to fit, and the escaping of
 * markup characters.
 */
#include "strakon/concrete/report/textformat.h"

#include <cstdarg>
#include <cstdio>

namespace strakon {

std::string Format(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // One extra byte takes the terminating null, which the resize below drops.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::string EscapeHtml(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

}  // namespace strakon
