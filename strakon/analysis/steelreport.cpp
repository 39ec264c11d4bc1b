/*
 * Writes an HTML file piece by piece: the constructor opens it, Write converts and appends one
 * text at a time, and Close, called at the latest by the destructor, ends it. ConvertText cuts a
 * text at its symbol references and hands the stretches between them to AppendPlain, which maps
 * single characters. The file pointer is the state the methods share; while it is null, Write does
 * nothing.
 */
#include "strakon/analysis/steelreport.h"

#include <cstring>

namespace strakon {

namespace {

struct Entity {
  char byte;
  const char* html;
};

// Latin-1 bytes the report turns into entities; every other byte passes.
constexpr Entity Entities[] = {{'\xB7', "&middot;"}, {'\xE1', "&aacute;"}, {'\xE9', "&eacute;"}, {'\xED', "&iacute;"},
                               {'\xF1', "&ntilde;"}, {'\xF3', "&oacute;"}, {'\xFA', "&uacute;"}};

constexpr std::size_t MaxSymbolLength = 1017;

// Handles the half-open range from "from" to "to"; a heading tag counts when it ends inside that
// range.
void AppendPlain(std::string& out, const std::string& text, std::size_t from, std::size_t to)
{
  for (std::size_t p = from; p < to; ++p) {
    if (text.compare(p, 4, "<h4>") == 0 && p + 4 <= to) {
      out += "<b>";
      // Three here and one from the loop pass the four characters of the tag.
      p += 3;
      continue;
    }
    if (text.compare(p, 5, "</h4>") == 0 && p + 5 <= to) {
      out += "</b>";
      p += 4;
      continue;
    }
    const char c = text[p];
    const char* html = nullptr;
    for (const Entity& e : Entities) {
      if (e.byte == c)
        html = e.html;
    }
    if (html)
      out += html;
    else
      out += c;
  }
}

}  // namespace

SteelReport::SteelReport(const std::string& baseName) : fileName_(baseName + ".html")
{
  file_ = std::fopen(fileName_.c_str(), "w");
}

SteelReport::~SteelReport()
{
  Close();
}

bool SteelReport::Close()
{
  if (!file_)
    return true;
  // Write drops the result of fwrite, so an earlier failure shows up here, and ferror must be
  // asked before fclose.
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  const bool closed = std::fclose(file_) == 0;
  // A null pointer makes a second Close return true, so the destructor can follow an explicit
  // call.
  file_ = nullptr;
  return written && closed;
}

std::string SteelReport::ConvertText(const std::string& text)
{
  static const char open[] = "<sym>", close[] = "</sym>";
  std::string out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t s = text.find(open, p);
    AppendPlain(out, text, p, s == std::string::npos ? text.size() : s);
    if (s == std::string::npos)
      break;
    const std::size_t name = s + std::strlen(open);
    const std::size_t e = text.find(close, name);
    // The rest of the text is dropped after the error heading.
    if (e == std::string::npos) {
      out += "\n<h2>ERROR (</sym> needed)</h2>\n";
      break;
    }
    if (e - name > MaxSymbolLength) {
      out += "\n<h2>ERROR (symbol too long)</h2>\n";
      break;
    }
    // The name is copied as it stands, without AppendPlain.
    out += "<tt><font face=\"Symbol\">" + text.substr(name, e - name) + "</font></tt>";
    p = e + std::strlen(close);
  }
  return out;
}

void SteelReport::Write(const std::string& tag, const std::string& text)
{
  if (!file_)
    return;
  std::string out;
  if (!tag.empty())
    out = tag == "h4" ? "<b>" : "<" + tag + ">";
  out += ConvertText(text);
  if (!tag.empty())
    out += tag == "h4" ? "</b>" : "</" + tag + ">\n";
  std::fwrite(out.data(), 1, out.size(), file_);
}

}  // namespace strakon
