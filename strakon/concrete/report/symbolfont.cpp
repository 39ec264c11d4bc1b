/*
 * Turns small character drawings of Greek letters into a bitmap font for libgd. The drawings are
 * expanded once into a table of one byte per pixel, cell after cell in code order, and the font
 * record points into that table. Table and record therefore live in one static object, built at
 * the first request and shared by every later caller.
 */
#include "strakon/concrete/report/symbolfont.h"

#include <array>
#include <cstring>

namespace strakon {

namespace {

constexpr int CellWidth = 16;
constexpr int CellHeight = 20;
constexpr int Codes = 256;
// Rows of a glyph drawn from this row of its cell down.
constexpr int FirstRow = 6;

struct Glyph {
  char code;
  // Rows may be shorter than the cell or empty, since pixels not drawn stay zero. Twelve rows
  // starting at row 6 end at row 17, inside the 20 of a cell.
  std::array<const char*, 12> rows;
};

// clang-format off
constexpr Glyph Glyphs[] = {
    {'a', {"", "", "", " ##   #", "#  #  #", "#   # #", "#    # ", "#   # #", "#  #  #", " ##   #", "", ""}},
    {'b', {" ###  ", "#   # ", "#   # ", "# ##  ", "#   # ", "#    #", "#    #", "#   # ", "####  ", "#     ", "#     ", "#     "}},
    {'D', {"    #    ", "   # #   ", "   # #   ", "  #   #  ", "  #   #  ", " #     # ", " #     # ", "#       #", "#########", "", "", ""}},
    {'e', {"", "", "", " #### ", "#     ", "#     ", " ###  ", "#     ", "#     ", " #### ", "", ""}},
    {'f', {"   #   ", "   #   ", " ##### ", "#  #  #", "#  #  #", "#  #  #", "#  #  #", "#  #  #", " ##### ", "   #   ", "   #   ", ""}},
    {'q', {" ###  ", "#   # ", "#   # ", "#   # ", "##### ", "#   # ", "#   # ", "#   # ", " ###  ", "", "", ""}},
    {'r', {"", "", "", " ###  ", "#   # ", "#   # ", "#   # ", "#   # ", "####  ", "#     ", "#     ", "#     "}},
    {'s', {"", "", "", " ######", "#   #  ", "#    # ", "#    # ", "#    # ", " ####  ", "", "", ""}},
    {'t', {"", "", "", "#######", "   #   ", "   #   ", "   #   ", "   #  #", "    ## ", "", "", ""}},
    {'x', {" ##### ", "#      ", " ####  ", "#      ", "#      ", "#      ", " ##### ", "      #", "     # ", "", "", ""}},
};
// clang-format on

struct SymbolFontData {
  std::array<char, Codes * CellWidth * CellHeight> bits{};
  gdFont font{};

  SymbolFontData()
  {
    for (const Glyph& g : Glyphs) {
      // The cast keeps the index from going negative where char is signed. 'a' (97) starts at 97 *
      // 16 * 20 = 31040.
      char* cell = bits.data() + static_cast<unsigned char>(g.code) * CellWidth * CellHeight;
      for (int j = 0; j < static_cast<int>(g.rows.size()); ++j) {
        const char* row = g.rows[j];
        for (int i = 0; row[i] != '\0'; ++i)
          cell[(FirstRow + j) * CellWidth + i] = row[i] == '#';
      }
    }
    // The record holds a pointer into this same object, so a copy of the object would still point
    // at the first one's bits.
    font = gdFont{Codes, 0, CellWidth, CellHeight, bits.data()};
  }
};

}  // namespace

gdFontPtr SymbolFont()
{
  static SymbolFontData data;
  return &data.font;
}

}  // namespace strakon
