/*
 * Checks the workbook that BuildWorkbook makes in memory from three generated cuts. Stations
 * derives each value from the station's index, so that expected cells can be worked out by hand,
 * and Data skips the three chart sheets to reach a cut's data sheet. The tests cover sheet order
 * and chart settings, labels and formulas with their stored values, and station counts other than
 * 250.
 */
#include "talvex/talvex.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

using platform::Cell;

// Station k holds k, 0.5k, -5.665 and 0.01k, so k = 250 gives 250, 125, -5.665 and 2.5; the tests
// find the first in column A and the last in column D.
Cut Stations(int n)
{
  Cut cut;
  cut.dashLine = "--------------------------------";
  for (int k = 1; k <= n; ++k)
    cut.stations.push_back({double(k), 0.5 * k, -5.665, 0.01 * k});
  return cut;
}

// The reference points into book, which must outlive it. std::get throws when sheet 3 + i is a
// chart sheet, so a wrong order fails the test.
const platform::Worksheet& Data(const platform::Workbook& book, int i)
{
  return std::get<platform::Worksheet>(book.sheets.at(3 + i));
}

TEST(BuildWorkbook, ChartSheetsFirstThenTheDataSheets)
{
  const platform::Workbook book = BuildWorkbook({Stations(250), Stations(250), Stations(250)}, {100.0, 10.0});
  // An assertion, since the loop below indexes the sheets without a bounds check.
  ASSERT_EQ(book.sheets.size(), 6u);
  const char* fractions[] = {"0.5665", "1.0587", "1.5508"};
  for (int i = 0; i < 3; ++i) {
    const auto& chart = std::get<platform::ChartSheet>(book.sheets[i]);
    EXPECT_EQ(chart.name, "Graph " + std::to_string(i + 1));
    EXPECT_EQ(chart.title, std::string("LONGITUDINAL CUT AT ") + fractions[i] + "B");
    EXPECT_EQ(chart.seriesName, i == 0 ? "" : std::string("CORTE A ") + fractions[i] + "B");
    const std::string sheet = std::string("long_cut_") + fractions[i] + "B";
    EXPECT_EQ(Data(book, i).Name(), sheet);
    EXPECT_EQ(chart.seriesX.sheet, sheet);
    EXPECT_EQ(chart.seriesY.sheet, sheet);
    EXPECT_EQ(chart.seriesX.column, 'E');
    EXPECT_EQ(chart.seriesY.column, 'F');
    EXPECT_EQ(chart.seriesX.firstRow, 7);
    // Stations start on row 7, so 250 of them end on row 7 + 250 - 1 = 256.
    EXPECT_EQ(chart.seriesY.lastRow, 256);
    EXPECT_EQ(chart.titleFont.name, "Arial");
    EXPECT_TRUE(chart.titleFont.bold);
    EXPECT_EQ(chart.titleFont.size, 12.0);
    EXPECT_EQ(chart.plotAreaFill, 0xFFFFCCu);
    EXPECT_EQ(chart.plotAreaBorder.colour, 0x808080u);
    EXPECT_EQ(chart.seriesLine.colour, 0x000000u);
    EXPECT_GT(chart.seriesLine.width, chart.plotAreaBorder.width);
  }
  EXPECT_EQ(book.activeSheet, "Graph 1");
}

TEST(BuildWorkbook, DataSheetLabelsFormulasAndCachedValues)
{
  const platform::Workbook book = BuildWorkbook({Stations(250), Stations(250), Stations(250)}, {100.0, 10.0});
  // Cell F3 of each sheet: the cut's fraction times the beam of 10 in F2, so 0.5665 gives 5.665.
  // Only the first label names the unit.
  const struct {
    const char* label;
    const char* formula;
    double value;
  } f3[] = {
      {"0.5665B (m)=", "0.5665*$F$2", 5.665}, {"1.0587B=", "1.0587*$F$2", 10.587}, {"1.5508B=", "1.5508*$F$2", 15.508}};
  for (int i = 0; i < 3; ++i) {
    const platform::Worksheet& s = Data(book, i);
    EXPECT_EQ(s.At('A', 5).text, "--------------------------------");
    EXPECT_EQ(s.At('E', 1).text, "Length (m)=");
    EXPECT_EQ(s.At('F', 1).value, 100.0);
    EXPECT_EQ(s.At('E', 2).text, "Beam (m)=");
    EXPECT_EQ(s.At('F', 2).value, 10.0);
    EXPECT_EQ(s.At('E', 3).text, f3[i].label);
    EXPECT_EQ(s.At('F', 3).text, f3[i].formula);
    EXPECT_NEAR(s.At('F', 3).value, f3[i].value, 1e-12);
    EXPECT_EQ(s.At('E', 6).text, "1-X/L");
    EXPECT_EQ(s.At('F', 6).text, "Z/L");
    EXPECT_TRUE(s.At('F', 6).alignRight);
    EXPECT_EQ(s.At('A', 256).value, 250.0);
    EXPECT_EQ(s.At('D', 256).value, 2.5);
    EXPECT_EQ(s.At('E', 7).text, "1-B7/$F$1");
    // Station 1 has 0.5 in B7, so the stored value is 1 - 0.5/100 = 0.995.
    EXPECT_DOUBLE_EQ(s.At('E', 7).value, 1.0 - 0.5 / 100.0);
    EXPECT_EQ(s.At('F', 256).text, "D256/$F$1");
    EXPECT_DOUBLE_EQ(s.At('F', 256).value, 2.5 / 100.0);
  }
  // Column E right-aligned: as a whole on the first sheet, by cell on the others.
  EXPECT_EQ(Data(book, 0).RightAlignedColumns(), std::vector<char>{'E'});
  EXPECT_TRUE(Data(book, 1).RightAlignedColumns().empty());
  EXPECT_TRUE(Data(book, 2).At('E', 1).alignRight);
  EXPECT_TRUE(Data(book, 2).At('E', 256).alignRight);
}

TEST(BuildWorkbook, FormulasStayOnRowsSevenTo256WhateverTheStationCount)
{
  // Three stations fill rows 7 to 9 and 260 fill rows 7 to 266, one count on each side of the
  // fixed 250 formula rows.
  const platform::Workbook book = BuildWorkbook({Stations(3), Stations(260), Stations(250)}, {50.0, 5.0});
  const platform::Worksheet& shorter = Data(book, 0);
  EXPECT_EQ(shorter.At('A', 9).value, 3.0);
  EXPECT_EQ(shorter.At('A', 10).kind, Cell::Kind::Empty);
  // Empty cells count as 0.
  EXPECT_EQ(shorter.At('E', 256).kind, Cell::Kind::Formula);
  // B256 and D256 are empty here: 1 - 0/50 is 1 and 0/50 is 0.
  EXPECT_EQ(shorter.At('E', 256).value, 1.0);
  EXPECT_EQ(shorter.At('F', 256).value, 0.0);
  const platform::Worksheet& longer = Data(book, 1);
  EXPECT_EQ(longer.At('A', 266).value, 260.0);
  // Row 257 holds station 251, past the last formula row.
  EXPECT_EQ(longer.At('E', 257).kind, Cell::Kind::Empty);
}

}  // namespace
}  // namespace talvex
