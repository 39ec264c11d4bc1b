#include "talvex/cuts.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

const std::string kHeader = "\n--------------------------------\n";

TEST(ParseCut, ReadsTheStationsOfTheMatrixFileLayout)
{
  const CutReading r = ParseCut(kHeader + "\n1\t0.000000\t-5.665000\t0.012500\t\n2\t0.400000\t-5.665000\t-0.250000\t");
  ASSERT_EQ(r.badLine, 0);
  EXPECT_EQ(r.cut.dashLine, "--------------------------------");
  ASSERT_EQ(r.cut.stations.size(), 2u);
  EXPECT_EQ(r.cut.stations[1], (std::array<double, 4>{2.0, 0.4, -5.665, -0.25}));
}

TEST(ParseCut, AcceptsCrLfLinesAndAFinalNewline)
{
  const CutReading r = ParseCut("\r\n----\r\n\r\n1\t0.5\t-1\t2\t\r\n2\t1.5\t-1\t3\r\n\r\n");
  ASSERT_EQ(r.badLine, 0);
  EXPECT_EQ(r.cut.dashLine, "----");
  EXPECT_EQ(r.cut.stations.size(), 2u);
}

TEST(ParseCut, GivesTheFirstLineOutOfLayout)
{
  const struct {
    std::string text;
    int line;
  } cases[] = {
      {"", 2},                                        // no dash line
      {"x" + kHeader + "\n1\t1\t1\t1\t", 1},          // text before the header
      {"\nstations\n\n1\t1\t1\t1\t", 2},              // not a dash line
      {kHeader + "x\n1\t1\t1\t1\t", 3},               // no empty line after it
      {kHeader, 4},                                   // no station
      {kHeader + "\n1\t1\t1\t1\t\n12 abc", 5},        // not four numbers
      {kHeader + "\n1\t1\t1\t", 4},                   // three numbers
      {kHeader + "\n1\t1\t1\t1\t1\t", 4},             // five numbers
      {kHeader + "\n1\t1\t\t1\t1\t", 4},              // an empty field
      {kHeader + "\n1\t1\t1\tabc\t", 4},              // a text
      {kHeader + "\n1\t1\t1\t1x\t", 4},               // a number followed by text
      {kHeader + "\n1\tnan\t1\t1\t", 4},              // not finite
      {kHeader + "\n1\t1\t1\t1e999\t", 4},            // out of range
      {kHeader + "\n1\t1\t1\t1\t\n\n2\t1\t1\t1", 5},  // an empty line between stations
  };
  for (const auto& c : cases) {
    const CutReading r = ParseCut(c.text);
    EXPECT_EQ(r.badLine, c.line) << c.text;
    EXPECT_TRUE(r.cut.stations.empty()) << c.text;
  }
}

TEST(ParseParticulars, TakesTheNumbersFromTheTwentiethCharacter)
{
  const auto hull = ParseParticulars(
      "Length(m):         100\r\nBeam(m):           10.5\r\nDraft(m):          6.25\nSpeed(knots):      10\n");
  ASSERT_TRUE(hull);
  EXPECT_EQ(hull->length, 100.0);
  EXPECT_EQ(hull->beam, 10.5);
}

TEST(ParseParticulars, RefusesMissingOrUnusableValues)
{
  for (const char* text : {
           "",
           "Length(m):         100\n",                           // no beam
           "Length(m): 100\nBeam(m): 10\n",                      // values before the column
           "Length(m):         0\nBeam(m):           10\n",      // zero length
           "Length(m):         -100\nBeam(m):           10\n",   // negative length
           "Length(m):         100 m\nBeam(m):           10\n",  // not a number
           "Length(m):         100\nBeam(m):           ten\n",   // beam not a number
           "Length(m):         nan\nBeam(m):           10\n",    // not finite
       })
    EXPECT_FALSE(ParseParticulars(text)) << text;
}

}  // namespace
}  // namespace talvex
