/*
 * Draws and measures text with bitmap fonts, following inline tags for subscripts, superscripts
 * and symbols. DrawString walks the text and keeps the pen, the line top and the lowest row, while
 * DrawChar reads the glyph cells. Text, TextRed and TextOnWhite go through PlaceText, which runs
 * DrawString without drawing to get the size, aligns the box by the anchor, then runs it again to
 * draw. Both passes share one code path, so the measured and drawn sizes agree.
 */
#include <gdfonts.h>
#include <gdfontt.h>

#include <algorithm>
#include <cstring>

#include "strakon/concrete/report/imagewriter.h"
#include "strakon/concrete/report/symbolfont.h"

namespace strakon {

namespace {

// Symbol glyphs are drawn from this row of their cell, three pixels higher.
constexpr int SymbolTopRow = 3;

struct Accented {
  unsigned char byte;
  char plain;
};

constexpr Accented AccentedVowels[] = {{0xE1, 'a'}, {0xE9, 'e'}, {0xED, 'i'}, {0xF3, 'o'}, {0xFA, 'u'}};

// Font changes inside a text and the shift of the line top they bring.
struct FontTag {
  const char* text;
  int font;  // 0 small, 1 tiny, 2 symbol
  int shift;
};

constexpr FontTag FontTags[] = {{"<sub>", 1, 8},  {"</sub>", 0, -8}, {"<sup>", 1, -2},
                                {"</sup>", 0, 2}, {"<sym>", 2, 0},   {"</sym>", 0, 0}};

gdFontPtr Font(int index)
{
  switch (index) {
    case 1:
      return gdFontGetTiny();
    case 2:
      return SymbolFont();
    default:
      return gdFontGetSmall();
  }
}

// Draws (or measures) one glyph with its cell's top-left at (x, top): x moves
// to the rightmost lit column, bottom to the lowest lit row when lower.
void DrawChar(gdImagePtr image, gdFontPtr font, int& x, int top, char c, int color, int draw, int& bottom)
{
  unsigned char code = static_cast<unsigned char>(c);
  int accent = 0;
  // Must come before the range test, which rejects codes from 128 up: the middle dot is drawn with
  // glyph 31.
  if (code == 0xB7) {
    code = 31;
  } else {
    for (const Accented& a : AccentedVowels) {
      if (a.byte == code) {
        code = static_cast<unsigned char>(a.plain);
        accent = 1;
      }
    }
  }
  if (code == 0 || code >= 128 || code >= font->nchars + font->offset || code < font->offset)
    return;
  if (accent && draw)
    gdImageLine(image, x + 3, top + 2, x + 1, top + 5, color);
  const int firstRow = font == SymbolFont() ? SymbolTopRow : 0;
  const char* cell = font->data + (code - font->offset) * font->w * font->h;
  int right = -1;
  for (int j = firstRow; j < font->h; ++j) {
    for (int i = 0; i < font->w; ++i) {
      if (!cell[j * font->w + i])
        continue;
      const int px = x + i, py = top + j - firstRow;
      if (draw)
        gdImageSetPixel(image, px, py, color);
      right = std::max(right, px);
      bottom = std::max(bottom, py);
    }
  }
  // A glyph without lit pixels, such as a space, leaves x where it was; DrawString's step of 2 is
  // then its whole width.
  if (right >= 0)
    x = right;
}

}  // namespace

void ImageWriter::DrawString(int& x, int& y, const std::string& text, int color, int draw)
{
  if (text.empty()) {
    --x;
    return;
  }
  int top = y;
  int bottom = y;
  gdFontPtr font = Font(0);
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] == '<') {
      const FontTag* tag = nullptr;
      for (const FontTag& t : FontTags) {
        if (text.compare(p, std::strlen(t.text), t.text) == 0)
          tag = &t;
      }
      if (tag) {
        font = Font(tag->font);
        top += tag->shift;
        p += std::strlen(tag->text);
        // p now stands on the character after the tag, drawn below in this same pass; at the end
        // of the text there is none.
        if (p >= text.size())
          break;
      }
    }
    DrawChar(image_, font, x, top, text[p], color, draw, bottom);
    x += 2;
  }
  // After a glyph whose last lit column is 4, x is 6 here and ends as 5, the width of a text
  // started at 0. y ends on the lowest lit row, one less than the height.
  --x;
  y = bottom;
}

void ImageWriter::PlaceText(int x, int y, const std::string& text, const std::string& anchor, int color,
                            int skipForTopLeft, int onWhite)
{
  int left = x, top = y;
  // For a top-left anchor the given point is already the corner, so measuring can be skipped. The
  // white background needs the size, so TextOnWhite does not skip it.
  if (!(skipForTopLeft && (anchor == "nw" || anchor == "wn"))) {
    int x1 = x, y1 = y;
    DrawString(x1, y1, text, color, 0);
    const int w = x1 - x, h = y1 - y;
    // Centred unless a letter of the anchor moves it: with w 20 and x 100, left is 90, but 80 for
    // 'e' and 100 for 'w'.
    left = x - w / 2;
    top = y - h / 2;
    for (char c : anchor) {
      if (c == 'e')
        left = x - w;
      else if (c == 'w')
        left = x;
      else if (c == 'n')
        top = y;
      else if (c == 's')
        top = y - h;
    }
    if (onWhite)
      gdImageFilledRectangle(image_, left, top, left + w, top + h, white_);
  }
  DrawString(left, top, text, color, 1);
}

void ImageWriter::Text(int x, int y, const std::string& text, const std::string& anchor)
{
  PlaceText(x, y, text, anchor, black_, 1, 0);
}

void ImageWriter::TextRed(int x, int y, const std::string& text, const std::string& anchor)
{
  PlaceText(x, y, text, anchor, red_, 1, 0);
}

void ImageWriter::TextOnWhite(int x, int y, const std::string& text, const std::string& anchor)
{
  PlaceText(x, y, text, anchor, black_, 0, 1);
}

}  // namespace strakon
