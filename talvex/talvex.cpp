/*
 * Builds a workbook of three wave cuts, each with a chart sheet and a data sheet, from the text
 * files in one directory. Run finds the directory, reads the cuts and the hull's particulars, has
 * BuildWorkbook assemble the sheets and saves the result beside the input. The helpers throw
 * Failure, which Run turns into one line on standard error and exit code 1. The charts find their
 * data by sheet name and fixed rows, so SheetName and the row constants tie the two kinds of sheet
 * together.
 */
#include "talvex/talvex.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace talvex {

namespace {

namespace fs = std::filesystem;

// The three cuts: beam fraction as the names and formulas spell it.
struct CutName {
  // The text goes into names and formulas and the number into computed results, so the two must
  // stay equal.
  const char* fraction;
  double value;
};
// The order counts: the position gives the chart its number and pairs the entry with its cut in
// BuildWorkbook.
constexpr std::array<CutName, 3> kCuts{{{"0.5665", 0.5665}, {"1.0587", 1.0587}, {"1.5508", 1.5508}}};

// Rows of the data sheets: header and labels above, the formulas and the
// charts cover rows 7 to 256 whatever the number of stations.
constexpr int kDashRow = 5;
constexpr int kFirstRow = 7;
// Rows 7 to 256 make 250 rows. Stations beyond the 250th are still written to columns A to D, but
// no formula or chart reaches them.
constexpr int kLastRow = 256;

// The legacy palette indices of the chart formats, as RGB. 57 lies past the
// 56 palette entries: the application's window-text colour, black.
struct PaletteColour {
  int index;
  std::uint32_t rgb;
};
constexpr std::array<PaletteColour, 3> kPalette{{{16, 0x808080}, {19, 0xFFFFCC}, {57, 0x000000}}};

// The constants below are evaluated at compile time, where reaching the throw is an error, so an
// index missing from the table stops the build.
constexpr std::uint32_t Colour(int index)
{
  for (const PaletteColour& c : kPalette) {
    if (c.index == index)
      return c.rgb;
  }
  throw std::logic_error("colour index outside the palette table");
}

constexpr std::uint32_t kPlotAreaBorder = Colour(16);
constexpr std::uint32_t kPlotAreaFill = Colour(19);
constexpr std::uint32_t kSeriesLine = Colour(57);

// Line weights in points: thin and medium.
constexpr double kThin = 0.75;
constexpr double kMedium = 1.5;

// The name serves as sheet name, as the target of the chart ranges and as the stem of the input
// file, so a change here affects all three.
std::string SheetName(const CutName& c)
{
  return std::string("long_cut_") + c.fraction + "B";
}

platform::ColumnRange Range(const CutName& c, char column)
{
  return {SheetName(c), column, kFirstRow, kLastRow};
}

platform::Worksheet DataSheet(const CutName& c, const Cut& cut, const Particulars& hull, bool first)
{
  platform::Worksheet sheet(SheetName(c));
  sheet.SetText('A', kDashRow, cut.dashLine);
  int row = kFirstRow;
  for (const auto& station : cut.stations) {
    for (char col = 'A'; col <= 'D'; ++col)
      sheet.SetNumber(col, row, station[col - 'A']);
    ++row;
  }
  sheet.SetText('E', 1, "Length (m)=");
  sheet.SetNumber('F', 1, hull.length);
  sheet.SetText('E', 2, "Beam (m)=");
  sheet.SetNumber('F', 2, hull.beam);
  sheet.SetText('E', 3, std::string(c.fraction) + (first ? "B (m)=" : "B="));
  // Each formula is stored with its result, worked out here with the same arithmetic. A beam of
  // 10.5 gives "0.5665*$F$2" with 0.5665 * 10.5 = 5.94825.
  sheet.SetFormula('F', 3, std::string(c.fraction) + "*$F$2", c.value * hull.beam);
  sheet.SetText('E', 6, "1-X/L");
  sheet.SetText('F', 6, "Z/L");
  sheet.AlignRight('F', 6);
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    // Rows past the last station read as empty, that is 0.
    const std::size_t k = static_cast<std::size_t>(r - kFirstRow);
    // Index 1 of a station is x, written to column B, and index 3 is the elevation, in column D;
    // these are the columns the formulas name.
    const double x = k < cut.stations.size() ? cut.stations[k][1] : 0.0;
    const double z = k < cut.stations.size() ? cut.stations[k][3] : 0.0;
    const std::string n = std::to_string(r);
    // Row 7 gets "1-B7/$F$1"; with x = 25 and a length of 100 the result is 0.75. A row without a
    // station gives 1 here and 0 in column F. ParseParticulars has made sure that the length is
    // above 0.
    sheet.SetFormula('E', r, "1-B" + n + "/$F$1", 1.0 - x / hull.length);
    sheet.SetFormula('F', r, "D" + n + "/$F$1", z / hull.length);
  }
  // The first sheet has its whole column E right-aligned; the others carry
  // the format with the cells copied from it.
  if (first) {
    sheet.AlignColumnRight('E');
  } else {
    for (int r = 1; r <= kLastRow; ++r)
      sheet.AlignRight('E', r);
  }
  return sheet;
}

platform::ChartSheet ChartSheet(const CutName& c, int number)
{
  platform::ChartSheet chart;
  chart.name = "Graph " + std::to_string(number);
  chart.title = std::string("LONGITUDINAL CUT AT ") + c.fraction + "B";
  chart.titleFont = {"Arial", 12.0, true};
  if (number > 1)
    chart.seriesName = std::string("CORTE A ") + c.fraction + "B";
  // Columns E and F hold the scaled values, so the chart plots Z/L over 1-X/L and not the raw
  // stations.
  chart.seriesX = Range(c, 'E');
  chart.seriesY = Range(c, 'F');
  chart.seriesLine = {kSeriesLine, kMedium};
  chart.plotAreaBorder = {kPlotAreaBorder, kThin};
  chart.plotAreaFill = kPlotAreaFill;
  return chart;
}

// A failure of the run, with its message.
struct Failure {
  std::string message;
};

std::string ReadFile(const fs::path& path)
{
  // Binary mode hands the bytes on unchanged; the parsers deal with the line ends themselves.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    throw Failure{"cannot open '" + path.string() + "'"};
  std::string text;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart, and it must
  // be asked before the stream is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    throw Failure{"cannot open '" + path.string() + "'"};
  return text;
}

// ondrix's name, or the lower-case "b" spelling when only that one exists.
fs::path CutPath(const fs::path& dir, const CutName& c)
{
  const fs::path upper = dir / (SheetName(c) + ".dat");
  const fs::path lower = dir / (std::string("long_cut_") + c.fraction + "b.dat");
  std::error_code ec;
  // When both spellings exist, or neither, the upper-case one is taken, so a missing file is
  // reported under that name. The error code overload keeps exists from throwing, which Run would
  // not catch as a Failure.
  return !fs::exists(upper, ec) && fs::exists(lower, ec) ? lower : upper;
}

Cut ReadCut(const fs::path& path)
{
  CutReading reading = ParseCut(ReadFile(path));
  if (reading.badLine != 0)
    throw Failure{"'" + path.string() + "' is not a wave-cut file (line " + std::to_string(reading.badLine) + ")"};
  // A member of a local is not moved on return by itself; without the move the stations would be
  // copied.
  return std::move(reading.cut);
}

Particulars ReadParticulars(const fs::path& path)
{
  const auto hull = ParseParticulars(ReadFile(path));
  if (!hull)
    throw Failure{"cannot read the length and the beam from '" + path.string() + "'"};
  return *hull;
}

fs::path ProgramDirectory()
{
  std::error_code ec;
  // On Linux this link leads to the running executable, whatever the working directory is.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec)
    throw Failure{"cannot open '/proc/self/exe'"};
  return exe.parent_path();
}

void Report(const std::string& message)
{
  std::fprintf(stderr, "talvex: %s\n", message.c_str());
}

}  // namespace

platform::Workbook BuildWorkbook(const std::array<Cut, 3>& cuts, const Particulars& hull)
{
  platform::Workbook book;
  // The chart sheets come before the data sheets they refer to, which the references by name
  // allow.
  for (std::size_t i = 0; i < kCuts.size(); ++i)
    book.sheets.emplace_back(ChartSheet(kCuts[i], static_cast<int>(i + 1)));
  for (std::size_t i = 0; i < kCuts.size(); ++i)
    book.sheets.emplace_back(DataSheet(kCuts[i], cuts[i], hull, i == 0));
  // This must match the name that ChartSheet gives to number 1.
  book.activeSheet = "Graph 1";
  return book;
}

int Run(int argc, char** argv)
{
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(
        "usage: talvex [directory]\n"
        "Builds the workbook Longitudinal_wave_cuts.xlsx of ondrix's three wave cuts (a chart sheet and a\n"
        "data sheet each) from long_cut_0.5665B.dat, long_cut_1.0587B.dat, long_cut_1.5508B.dat and\n"
        "pre-1.txt (length and beam), and writes it beside them. It takes them from the given directory,\n"
        "or without one from the directory that holds the talvex program (not the working directory).\n"
        "A failure writes one line on standard error and exits 1.\n",
        stdout);
    return 0;
  }
  if (argc > 2) {
    std::fputs("usage: talvex [directory]\n", stderr);
    // Wrong usage exits with 2, which sets it apart from a failed run with 1.
    return 2;
  }
  const bool ownDirectory = argc < 2;
  try {
    const fs::path dir = ownDirectory ? ProgramDirectory() : fs::path(argv[1]);
    std::array<Cut, 3> cuts;
    // The cuts and the particulars are read and checked before anything is saved, so unsuitable
    // input leaves an existing workbook untouched.
    for (std::size_t i = 0; i < kCuts.size(); ++i)
      cuts[i] = ReadCut(CutPath(dir, kCuts[i]));
    const Particulars hull = ReadParticulars(dir / "pre-1.txt");
    const fs::path out = dir / kWorkbookName;
    const std::string error = platform::SaveWorkbook(BuildWorkbook(cuts, hull), out.string());
    if (!error.empty())
      throw Failure{"cannot write '" + out.string() + "': " + error};
  } catch (const Failure& f) {
    // The hint is added just when no directory was given, since the user may not expect the files
    // to be sought beside the program.
    Report(ownDirectory ? f.message +
                              " (without a directory argument talvex reads its files from its own "
                              "directory; give the directory that holds them: talvex DIRECTORY)"
                        : f.message);
    return 1;
  }
  return 0;
}

}  // namespace talvex
