/*
 * Saves small workbooks through SaveWorkbook and judges the result by what is then on disk and by
 * the returned text. The round trip unpacks the file with the xlsxpeek helpers and compares
 * sheets, cells, styles and chart XML with the values set in the fixture's Sample, so a change
 * there changes the expectations too. The other tests look at replacement, failure and leftover
 * files in the scratch directory.
 */
#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "platform/workbook/xlsxpeek.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
namespace peek = xlsxpeek;

class WorkbookTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "book.xlsx"; }

  // Names of the files left in the directory.
  std::vector<std::string> Files() const
  {
    // Directory iteration has no fixed order, so a test that expects more than one name sorts the
    // result first.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }

  // A chart sheet over a small data sheet, the chart active.
  static Workbook Sample()
  {
    Worksheet data("Data 1");
    data.SetText('A', 1, "x");
    data.SetText('B', 1, "y");
    // Row r holds the number r and a formula with the cached value 2r: row 3 has 3 in A and "A3*2"
    // with 6 in B.
    for (int r = 2; r <= 4; ++r) {
      data.SetNumber('A', r, r);
      data.SetFormula('B', r, "A" + std::to_string(r) + "*2", 2.0 * r);
    }
    // Covers both ways to align right: B1 through the cell itself, C2 through its column.
    data.AlignRight('B', 1);
    data.AlignColumnRight('C');
    data.SetText('C', 2, "right");

    ChartSheet chart;
    chart.name = "Chart";
    chart.title = "Doubling";
    chart.titleFont = {"Arial", 12.0, true};
    chart.seriesName = "twice";
    // The ranges start at row 2 to leave out the header texts. The blank in the sheet name makes
    // quotes necessary in the chart's references.
    chart.seriesX = {"Data 1", 'A', 2, 4};
    chart.seriesY = {"Data 1", 'B', 2, 4};
    chart.seriesLine = {0x000000, 1.5};
    chart.plotAreaBorder = {0x808080, 0.75};
    chart.plotAreaFill = 0xFFFFCC;

    Workbook book;
    book.sheets.emplace_back(chart);
    book.sheets.emplace_back(data);
    book.activeSheet = "Chart";
    return book;
  }

  testsupport::ScratchDir dir_;
};

TEST_F(WorkbookTest, RoundTripKeepsSheetsCellsAndChart)
{
  ASSERT_EQ(SaveWorkbook(Sample(), Path()), "");
  // A temporary file left behind would show up here as a second name.
  EXPECT_EQ(Files(), std::vector<std::string>{"book.xlsx"});

  const auto entries = peek::Entries(Path());
  const auto sheets = peek::Sheets(entries);
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].name, "Chart");
  EXPECT_EQ(sheets[1].name, "Data 1");
  EXPECT_EQ(peek::ActiveSheet(entries), 0);

  const peek::CellContent b3 = peek::CellAt(entries, sheets[1], "B3");
  EXPECT_EQ(b3.formula, "A3*2");
  EXPECT_EQ(b3.value, "6");
  EXPECT_EQ(peek::CellAt(entries, sheets[1], "A4").value, "4");
  const peek::CellContent b1 = peek::CellAt(entries, sheets[1], "B1");
  EXPECT_EQ(b1.value, "y");
  EXPECT_TRUE(peek::AlignsRight(entries, b1.style));
  EXPECT_TRUE(peek::AlignsRight(entries, peek::CellAt(entries, sheets[1], "C2").style));
  // A1 was never aligned, so this fails if the alignment spreads to other cells.
  EXPECT_FALSE(peek::AlignsRight(entries, peek::CellAt(entries, sheets[1], "A1").style));

  const std::string chart = peek::ChartOf(entries, sheets[0]);
  EXPECT_NE(chart.find("<c:scatterStyle val=\"smoothMarker\"/>"), std::string::npos);
  EXPECT_EQ(peek::Texts(chart, "c:ser").size(), 1u);
  // References are absolute, with the sheet name in single quotes.
  EXPECT_EQ(peek::Texts(chart, "c:f"), (std::vector<std::string>{"'Data 1'!$A$2:$A$4", "'Data 1'!$B$2:$B$4"}));
  // The formula cells' cached values, not zeros, in the series cache.
  EXPECT_EQ(peek::Texts(chart, "c:v"), (std::vector<std::string>{"twice", "2", "3", "4", "4", "6", "8"}));
  EXPECT_EQ(peek::Texts(chart, "a:t"), std::vector<std::string>{"Doubling"});
  EXPECT_NE(chart.find("<c:symbol val=\"none\"/>"), std::string::npos);
  EXPECT_EQ(chart.find("<c:legend>"), std::string::npos);
  // Line, border and fill colours in that order; black must be padded to six digits.
  for (const char* colour : {"000000", "808080", "FFFFCC"})
    EXPECT_NE(chart.find(std::string("<a:srgbClr val=\"") + colour + "\"/>"), std::string::npos) << colour;
  EXPECT_NE(chart.find("typeface=\"Arial\""), std::string::npos);
}

TEST_F(WorkbookTest, ReplacesAnExistingWorkbook)
{
  testsupport::WriteText(Path(), "old");
  ASSERT_EQ(SaveWorkbook(Sample(), Path()), "");
  // A zip file starts with the letters PK, so the old text is gone.
  EXPECT_EQ(testsupport::ReadText(Path()).substr(0, 2), "PK");
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(WorkbookTest, FailureLeavesTheOldFileAndNoTemporary)
{
  testsupport::WriteText(Path(), "old");
  Workbook bad = Sample();
  // Brackets are not allowed in a sheet name, so the save fails although the two sheets before it
  // are valid.
  bad.sheets.emplace_back(Worksheet("bad[name]"));
  const std::string error = SaveWorkbook(bad, Path());
  EXPECT_EQ(error, "Worksheet name cannot contain invalid characters: '[ ] : * ? / \\'");
  EXPECT_EQ(testsupport::ReadText(Path()), "old");
  EXPECT_EQ(Files(), std::vector<std::string>{"book.xlsx"});
}

// A link planted at the workbook's name is replaced; its target is kept.
TEST_F(WorkbookTest, APlantedLinkIsReplacedNotFollowed)
{
  const std::string victim = dir_ / "victim";
  testsupport::WriteText(victim, "victim");
  fs::create_symlink(victim, Path());
  ASSERT_EQ(SaveWorkbook(Sample(), Path()), "");
  EXPECT_EQ(testsupport::ReadText(victim), "victim");
  // symlink_status does not follow links, so a link still in place would not count as a regular
  // file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path())));
  std::vector<std::string> files = Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"book.xlsx", "victim"}));
}

TEST_F(WorkbookTest, MissingDirectoryGivesTheReason)
{
  const std::string path = dir_ / "absent/book.xlsx";
  EXPECT_EQ(SaveWorkbook(Sample(), path), "Error creating output xlsx file. Usually a permissions error.");
  // The save must not create the missing parent directory either.
  EXPECT_FALSE(fs::exists(dir_ / "absent"));
}

}  // namespace
}  // namespace platform
