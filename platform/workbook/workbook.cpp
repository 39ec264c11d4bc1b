/*
 * Fills worksheets cell by cell and saves a workbook model as an xlsx file through libxlsxwriter.
 * The setters grow a sheet as cells are touched; saving then hands the sheets in order to one
 * Writer, which adds each to the open library workbook and keeps the first error. The library
 * writes to a scratch file, which is committed to the output once the workbook has closed without
 * error. The model counts rows from 1 and names columns by letter, while the library counts both
 * from 0. Saving gives an error message, or an empty string on success.
 */
#include "platform/workbook/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ground/base/outputfile.h"

namespace platform {

namespace {

lxw_row_t RowIndex(int row)
{
  // Row 1 becomes index 0. The index is unsigned, so a row of 0 would wrap to a huge one.
  return static_cast<lxw_row_t>(row - 1);
}

lxw_col_t ColumnIndex(char column)
{
  return static_cast<lxw_col_t>(column - 'A');
}

std::string Quoted(const std::string& sheet)
{
  std::string quoted = "'";
  // An apostrophe inside a quoted sheet name is doubled: It's becomes 'It''s'.
  for (char c : sheet)
    quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Writes the sheets into an open libxlsxwriter workbook; gives the first error.
class Writer {
 public:
  Writer(lxw_workbook* out, const Workbook& book) : out_(out), model_(book), right_(workbook_add_format(out))
  {
    format_set_align(right_, LXW_ALIGN_RIGHT);
  }

  lxw_error Add(const Worksheet& sheet, bool active)
  {
    // Checked first: libxlsxwriter reports a bad name on its console too.
    if (const lxw_error e = workbook_validate_sheet_name(out_, sheet.Name().c_str()); e != LXW_NO_ERROR)
      return e;
    lxw_worksheet* ws = workbook_add_worksheet(out_, sheet.Name().c_str());
    if (ws == nullptr)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const auto& columns = sheet.RightAlignedColumns();
    // The column format also covers the cells that the loop below skips as empty.
    for (char c : columns)
      Keep(worksheet_set_column(ws, ColumnIndex(c), ColumnIndex(c), LXW_DEF_COL_WIDTH, right_));
    for (int row = 1; row <= sheet.RowCount(); ++row) {
      for (char c = 'A'; c <= 'Z'; ++c) {
        const Cell& cell = sheet.At(c, row);
        // An empty cell is worth writing just for its own alignment; it then goes out as a
        // formatted blank.
        if (cell.kind == Cell::Kind::Empty && !cell.alignRight)
          continue;
        const bool right = cell.alignRight || std::find(columns.begin(), columns.end(), c) != columns.end();
        Keep(Write(ws, c, row, cell, right ? right_ : nullptr));
      }
    }
    if (active)
      worksheet_activate(ws);
    return error_;
  }

  lxw_error Add(const ChartSheet& sheet, bool active)
  {
    if (const lxw_error e = workbook_validate_sheet_name(out_, sheet.name.c_str()); e != LXW_NO_ERROR)
      return e;
    lxw_chartsheet* cs = workbook_add_chartsheet(out_, sheet.name.c_str());
    if (cs == nullptr)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
    lxw_chart* chart = workbook_add_chart(out_, LXW_CHART_SCATTER_SMOOTH);
    chart_title_set_name(chart, sheet.title.c_str());
    lxw_chart_font font{};
    // The library's field is a plain char pointer, hence the cast; the library makes its own copy
    // of the name.
    font.name = const_cast<char*>(sheet.titleFont.name.c_str());
    font.size = sheet.titleFont.size;
    font.bold = sheet.titleFont.bold ? 1 : 0;
    chart_title_set_name_font(chart, &font);

    // Added without ranges, because the calls below set them from sheet, rows and columns instead
    // of a ready formula string.
    lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
    if (series == nullptr)
      return LXW_ERROR_MEMORY_MALLOC_FAILED;
    const ColumnRange& x = sheet.seriesX;
    const ColumnRange& y = sheet.seriesY;
    // Sheet names go quoted into the range formulas, as a user writes them.
    chart_series_set_categories(series, Quoted(x.sheet).c_str(), RowIndex(x.firstRow), ColumnIndex(x.column),
                                RowIndex(x.lastRow), ColumnIndex(x.column));
    chart_series_set_values(series, Quoted(y.sheet).c_str(), RowIndex(y.firstRow), ColumnIndex(y.column),
                            RowIndex(y.lastRow), ColumnIndex(y.column));
    Keep(Cache(x, series->categories));
    Keep(Cache(y, series->values));
    if (!sheet.seriesName.empty())
      chart_series_set_name(series, sheet.seriesName.c_str());
    lxw_chart_line line = Line(sheet.seriesLine);
    chart_series_set_line(series, &line);

    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chart_line border = Line(sheet.plotAreaBorder);
    chart_plotarea_set_line(chart, &border);
    lxw_chart_fill fill{};
    fill.color = sheet.plotAreaFill;
    chart_plotarea_set_fill(chart, &fill);

    Keep(chartsheet_set_chart(cs, chart));
    if (active)
      chartsheet_activate(cs);
    return error_;
  }

 private:
  // libxlsxwriter caches formula cells of a series range as 0; the chart
  // shows the cached values until the reader recalculates, so the cache is
  // filled here from the model.
  lxw_error Cache(const ColumnRange& cells, lxw_series_range* range) const
  {
    // If no worksheet has the name, or the range is too long, the cache is left to the library and
    // no error is given. Rows 1 to 65535 differ by 65534 and still pass, giving 65535 points, the
    // most 16 bits can count; one row more is left out.
    const Worksheet* data = nullptr;
    for (const auto& s : model_.sheets) {
      const auto* ws = std::get_if<Worksheet>(&s);
      if (ws != nullptr && ws->Name() == cells.sheet)
        data = ws;
    }
    // The cache counts its points in 16 bits.
    if (data == nullptr || cells.lastRow - cells.firstRow >= UINT16_MAX)
      return LXW_NO_ERROR;
    // Keeps the library from filling this cache itself on closing, so that the points added here
    // are the ones written.
    range->ignore_cache = 1;
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
      // Allocated with calloc because the library owns the point once it is in the list and
      // releases it with free.
      auto* point = static_cast<lxw_series_data_point*>(std::calloc(1, sizeof(lxw_series_data_point)));
      if (point == nullptr)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
      // A range may run past the sheet's last row, where At must not be called; such rows count as
      // empty.
      const Cell::Kind kind = row <= data->RowCount() ? data->At(cells.column, row).kind : Cell::Kind::Empty;
      // Text and empty cells become points without data, so they are not plotted as 0.
      if (kind == Cell::Kind::Number || kind == Cell::Kind::Formula)
        point->number = data->At(cells.column, row).value;
      else
        point->no_data = 1;
      STAILQ_INSERT_TAIL(range->data_cache, point, list_pointers);
      ++range->num_data_points;
    }
    return LXW_NO_ERROR;
  }

  static lxw_chart_line Line(const ChartLine& l)
  {
    lxw_chart_line line{};
    // libxlsxwriter reads a colour of 0 as unset.
    line.color = l.colour == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : l.colour;
    line.width = static_cast<float>(l.width);
    return line;
  }

  static lxw_error Write(lxw_worksheet* ws, char column, int row, const Cell& cell, lxw_format* format)
  {
    const lxw_row_t r = RowIndex(row);
    const lxw_col_t c = ColumnIndex(column);
    switch (cell.kind) {
      case Cell::Kind::Number:
        return worksheet_write_number(ws, r, c, cell.value, format);
      case Cell::Kind::Text:
        return worksheet_write_string(ws, r, c, cell.text.c_str(), format);
      case Cell::Kind::Formula:
        // The model keeps the formula without its equals sign. The stored value is what a reader
        // shows until it recalculates.
        return worksheet_write_formula_num(ws, r, c, ("=" + cell.text).c_str(), format, cell.value);
      case Cell::Kind::Empty:
        break;
    }
    return worksheet_write_blank(ws, r, c, format);
  }

  // Later errors do not replace the first, so the caller learns what went wrong first, not what
  // followed from it.
  void Keep(lxw_error e)
  {
    if (error_ == LXW_NO_ERROR)
      error_ = e;
  }

  lxw_workbook* out_;
  const Workbook& model_;
  lxw_format* right_;
  lxw_error error_ = LXW_NO_ERROR;
};

// Overloaded because a chart sheet has its name as a field and a worksheet through a method; the
// generic lambda in SaveWorkbook picks one by type.
bool IsActive(const ChartSheet& s, const std::string& active)
{
  return s.name == active;
}

bool IsActive(const Worksheet& s, const std::string& active)
{
  return s.Name() == active;
}

}  // namespace

// Gives the cell for writing and grows the sheet to reach it. Rows grow up to `row`, but cells in
// that row alone, so rows may differ in length: touching C5 on a new sheet makes five rows, the
// fifth with three cells and the others with none. Later growth can move the cells, so the
// reference should not be kept across another call.
Cell& Worksheet::Slot(char column, int row)
{
  if (static_cast<int>(rows_.size()) < row)
    rows_.resize(row);
  auto& cells = rows_[row - 1];
  const auto c = static_cast<std::size_t>(column - 'A');
  if (cells.size() <= c)
    cells.resize(c + 1);
  return cells[c];
}

// The row must lie between 1 and the number of rows, as it is not checked. A column past the row's
// stored cells gives a shared empty cell, so reading does not grow the sheet.
const Cell& Worksheet::At(char column, int row) const
{
  static const Cell empty;
  const auto& cells = rows_[row - 1];
  const auto c = static_cast<std::size_t>(column - 'A');
  return c < cells.size() ? cells[c] : empty;
}

void Worksheet::SetNumber(char column, int row, double value)
{
  // Content and kind are replaced, but an alignment set earlier on the cell stays.
  Cell& cell = Slot(column, row);
  cell.kind = Cell::Kind::Number;
  cell.value = value;
}

void Worksheet::SetText(char column, int row, std::string text)
{
  Cell& cell = Slot(column, row);
  cell.kind = Cell::Kind::Text;
  cell.text = std::move(text);
}

void Worksheet::SetFormula(char column, int row, std::string formula, double cached)
{
  Cell& cell = Slot(column, row);
  cell.kind = Cell::Kind::Formula;
  cell.text = std::move(formula);
  cell.value = cached;
}

void Worksheet::AlignRight(char column, int row)
{
  // Goes through Slot, so aligning an untouched cell can add rows to the sheet.
  Slot(column, row).alignRight = true;
}

void Worksheet::AlignColumnRight(char column)
{
  rightColumns_.push_back(column);
}

std::string SaveWorkbook(const Workbook& book, const std::string& path)
{
  // Created here, so that a file that cannot be created is told with its
  // reason (libxlsxwriter tells it only on its own console stream).
  // libxlsxwriter opens its output by name and empties it: it writes a
  // scratch file of the output, whose bytes the commit copies into it.
  fluvane::OutputFile file;
  if (!file.Open(path))
    return lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE);
  const std::string scratch = file.OpenPath();
  if (scratch.empty())
    return std::strerror(errno);
  lxw_workbook* out = workbook_new(scratch.c_str());
  if (out == nullptr)
    return lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
  Writer writer(out, book);
  lxw_error error = LXW_NO_ERROR;
  for (const auto& sheet : book.sheets) {
    error = std::visit([&](const auto& s) { return writer.Add(s, IsActive(s, book.activeSheet)); }, sheet);
    if (error != LXW_NO_ERROR)
      break;
  }
  // Closed after a failed sheet too, since this call also frees the workbook. Its own error counts
  // if no sheet failed before it.
  const lxw_error closed = workbook_close(out);
  if (error == LXW_NO_ERROR)
    error = closed;
  if (error != LXW_NO_ERROR)
    return lxw_strerror(error);
  if (!file.Commit())
    return std::strerror(errno);
  return {};
}

}  // namespace platform
