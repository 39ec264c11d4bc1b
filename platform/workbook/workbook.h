#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A cell of a worksheet: a number, a text, or a formula in A1 notation (without
// the leading "=") stored with its computed value, so that a reader that does
// not recalculate still shows the right numbers.
struct Cell {
  enum class Kind { Empty, Number, Text, Formula };
  Kind kind = Kind::Empty;
  double value = 0.0;  // the number, or the formula's cached value
  std::string text;    // the text, or the formula
  bool alignRight = false;
};

// Rows are 1-based, columns are letters "A" to "Z", as a user names them.
class Worksheet {
 public:
  explicit Worksheet(std::string name) : name_(std::move(name)) {}

  void SetNumber(char column, int row, double value);
  void SetText(char column, int row, std::string text);
  void SetFormula(char column, int row, std::string formula, double cached);
  void AlignRight(char column, int row);
  void AlignColumnRight(char column);

  const std::string& Name() const { return name_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Cell of row 1..RowCount(); an empty cell where none was set.
  const Cell& At(char column, int row) const;
  const std::vector<char>& RightAlignedColumns() const { return rightColumns_; }

 private:
  Cell& Slot(char column, int row);

  std::string name_;
  std::vector<std::vector<Cell>> rows_;
  std::vector<char> rightColumns_;
};

// Colours are 0xRRGGBB; line widths in points.
struct ChartLine {
  std::uint32_t colour = 0;
  double width = 0.75;
};

struct ChartFont {
  std::string name;
  double size = 10.0;
  bool bold = false;
};

// Cells firstRow to lastRow of one column of a worksheet.
struct ColumnRange {
  std::string sheet;
  char column = 'A';
  int firstRow = 1;
  int lastRow = 1;
};

// A chart sheet holding one scatter chart with smoothed lines, no markers and
// no legend, with both axes shown untitled and one series. An empty series
// name leaves the default.
struct ChartSheet {
  std::string name;
  std::string title;
  ChartFont titleFont;
  std::string seriesName;
  ColumnRange seriesX;
  ColumnRange seriesY;
  ChartLine seriesLine;
  ChartLine plotAreaBorder;
  std::uint32_t plotAreaFill = 0xFFFFFF;
};

// Sheets in workbook order; the active one is shown when the workbook opens.
struct Workbook {
  std::vector<std::variant<ChartSheet, Worksheet>> sheets;
  std::string activeSheet;
};

// Writes the workbook as an Office Open XML file. It is written under a
// temporary name in the same directory and renamed to path only once it is
// complete, so an existing file is either replaced whole or left as it was.
// Returns an empty string on success, else the reason it could not be written.
std::string SaveWorkbook(const Workbook& book, const std::string& path);

}  // namespace platform
