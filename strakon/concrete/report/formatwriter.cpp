/*
 * Turns report text into HTML and writes it to the report file. Write and WriteRed look at the top
 * of the switch stack and pass on to OutputHTMLcode, which ignores the switches but needs an open
 * file. It builds its output in a string, sending plain stretches through AppendPlain and symbol
 * names to the image writer, and writes the string in one call. The constructor gives the image
 * writer its paths, derived from the report name.
 */
#include "strakon/concrete/report/formatwriter.h"

#include <cstring>

#include "strakon/base/messages.h"
#include "strakon/concrete/report/outputset.h"

namespace strakon {

namespace {

struct Entity {
  char byte;
  const char* html;
};

// Latin-1 bytes written as entities; every other byte passes unchanged.
constexpr Entity Entities[] = {{'\xB7', "&middot;"}, {'\xE1', "&aacute;"}, {'\xE9', "&eacute;"}, {'\xED', "&iacute;"},
                               {'\xF1', "&ntilde;"}, {'\xF3', "&oacute;"}, {'\xFA', "&uacute;"}};

constexpr std::size_t MaxSymbolLength = 1017;

// Converts text[from, to): "<h4>" and "</h4>" to bold, the listed bytes to
// entities.
void AppendPlain(std::string& out, const std::string& text, std::size_t from, std::size_t to)
{
  for (std::size_t p = from; p < to; ++p) {
    if (p + 4 <= to && text.compare(p, 4, "<h4>") == 0) {
      out += "<b>";
      // The loop's own ++p skips the fourth character of the tag.
      p += 3;
      continue;
    }
    if (p + 5 <= to && text.compare(p, 5, "</h4>") == 0) {
      out += "</b>";
      p += 4;
      continue;
    }
    const char* html = nullptr;
    for (const Entity& e : Entities) {
      if (e.byte == text[p])
        html = e.html;
    }
    if (html)
      out += html;
    else
      out += text[p];
  }
}

}  // namespace

FormatWriter::FormatWriter(const std::string&, const std::string& name, const std::string&)
{
  if (!name.empty()) {
    fileName_ = name + ".html";
    file_ = OutputSet::OpenStream(fileName_);
    symbols_.SetImagesPaths(name);
  }
  opened_ = file_ ? 1 : 0;
  active_[0] = opened_;
}

FormatWriter::~FormatWriter()
{
  Close();
}

bool FormatWriter::Close()
{
  // Also reached from the destructor after an explicit Close; the null file_ makes that do
  // nothing, and OutputHTMLcode drops later text for the same reason.
  if (!file_)
    return true;
  const bool closed = OutputSet::CloseStream(file_);
  file_ = nullptr;
  opened_ = 0;
  return closed;
}

void FormatWriter::DeActivate()
{
  // Slot 0 holds the state set by the constructor, which leaves nine slots: the tenth nested call
  // is fatal.
  if (depth_ + 1 >= StackDepth)
    FatalMessage("error in FormatWriter::DeActivate\n");
  active_[++depth_] = 0;
}

void FormatWriter::PopActive()
{
  if (depth_ == 0)
    FatalMessage("error in FormatWriter::PopActive\n");
  --depth_;
}

void FormatWriter::Write(const std::string& tag, const std::string& text)
{
  if (active_[depth_])
    OutputHTMLcode(tag, text);
}

void FormatWriter::WriteRed(const std::string& tag, const std::string& text)
{
  if (!active_[depth_])
    return;
  OutputHTMLcode("", "<font color=\"red\">");
  OutputHTMLcode(tag, text);
  OutputHTMLcode("", "</font>");
}

void FormatWriter::Put(const std::string& text)
{
  std::fwrite(text.data(), 1, text.size(), file_);
}

void FormatWriter::OutputHTMLcode(const std::string& tag, const std::string& text)
{
  static const char open[] = "<sym>", close[] = "</sym>";
  if (!file_)
    return;
  const bool bold = tag == "h4";
  std::string out;
  if (!tag.empty())
    out = bold ? "<b>" : "<" + tag + ">";
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t s = text.find(open, p);
    AppendPlain(out, text, p, s == std::string::npos ? text.size() : s);
    if (s == std::string::npos)
      break;
    const std::size_t name = s + std::strlen(open);
    const std::size_t e = text.find(close, name);
    if (e == std::string::npos) {
      // An error ends the conversion: the rest of the text is dropped, but the closing tag below
      // is still written.
      out += "\n<h2>ERROR (</sym> needed)</h2>\n";
      break;
    }
    // A name of 1017 characters passes, one of 1018 does not.
    if (e - name > MaxSymbolLength) {
      out += "\n<h2>ERROR (symbol too long)</h2>\n";
      break;
    }
    const char* html = symbols_.WriteSymbol(text.substr(name, e - name));
    if (!html) {
      out += "\n<h2>ERROR (writing symbols)</h2>\n";
      break;
    }
    // Copied at once, since WriteSymbol returns a buffer that its next call overwrites.
    out += html;
    p = e + std::strlen(close);
  }
  if (!tag.empty())
    out += bold ? "</b>" : "</" + tag + ">\n";
  Put(out);
}

}  // namespace strakon
