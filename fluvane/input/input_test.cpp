/*
 * Runs the card reader on scratch data files, from opening the file to the getters and their fatal
 * reports. The first two tests walk through valid cards in file order, so each NextLine moves the
 * expectations on to the next card. The last one holds a table of faulty cards with the report
 * expected for each. The getter calls matter beyond their values: a term left unread would make
 * the following NextLine fatal.
 */
#include "fluvane/input/input.h"

#include <gtest/gtest.h>

#include <fstream>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using test::WriteScratch;

TEST(InputTest, IncludedFileReadsWithUnitsConverted)
{
  // The last card has no semicolon, so it is finished by "After 2 Flag ;" in the main file once
  // the included one ends.
  const std::string included =
      WriteScratch("included", "Density 1 [g/cc] ;\r\nSpeed 36 [Km/h] Still 0 Ratio 50 [%];\r\nHot 300 [K]");
  const std::string main = WriteScratch("main", "Start;\nInclude \"" + included + "\";\nAfter 2 Flag\n   ;\nEnd;\n");
  Input input(main);
  input.ExpectCard("start");
  input.NextLine();
  // 1 g/cc is 1000 Kg/m3 in the reader's default units.
  EXPECT_DOUBLE_EQ(input.GiveReal("Density", magnitude::Density), 1000.0);
  input.NextLine();
  // 36 Km/h divided by 3.6 is 10 m/s. "Still 0" below has no units, which is allowed for zero.
  EXPECT_DOUBLE_EQ(input.GiveReal("Speed", magnitude::Velocity), 10.0);
  EXPECT_DOUBLE_EQ(input.GiveReal("Still", magnitude::Velocity), 0.0);
  EXPECT_DOUBLE_EQ(input.GiveReal("Ratio", magnitude::Undimensional), 0.5);
  input.NextLine();  // the card runs on from the end of the included file
  EXPECT_EQ(input.GiveFirstWord(), "Hot");
  EXPECT_NEAR(input.GiveReal("Hot", magnitude::Temperature), 300.0 - 273.16, 1e-12);
  EXPECT_EQ(input.GiveInt("After"), 2);
  // The lookup ignores case and also marks Flag used; otherwise the next card could not be read.
  EXPECT_EQ(input.HasWord("flag"), 1);
  // The mismatch puts the card back, so the next call still finds End.
  EXPECT_EQ(input.IsCard("Other"), 0);
  EXPECT_EQ(input.IsCard("End"), 1);
}

TEST(InputTest, GettersReadWordsAndNumbers)
{
  const std::string name = WriteScratch("getters",
                                        "Card Name Hull Count 3.9 List 1 2 -3.7 Scale 1 2 Speeds 1 2 [Km/h] Last;\n"
                                        "Vector len 3 ;\n = : 1.5  2.5\n 3.5\nNext len 2;\n7 8\nEnd;");
  Input input(name);
  input.NextLine();
  EXPECT_EQ(input.GiveWord("Name"), "Hull");
  // "Last" is on the card but nothing follows it, so the default applies just as for an absent
  // word.
  EXPECT_EQ(input.GiveWord("Last", "none"), "none");
  EXPECT_EQ(input.GiveWord("Absent", "none"), "none");
  // 3.9 is cut to 3, and -3.7 in the list below to -3: truncation is toward zero, not downward.
  EXPECT_EQ(input.GiveIntMin("Count", 1), 3);
  EXPECT_EQ(input.GiveIntMin("Absent", 4), 4);
  EXPECT_EQ(input.GiveNumberCount("List"), 3);
  const IntVec list = input.GiveIntVec("List");
  EXPECT_EQ(list[3], -3);
  const ReaVec scaled = input.GiveReaVecScaled("Scale", 2.0);
  EXPECT_DOUBLE_EQ(scaled[2], 4.0);
  const ReaVec speeds = input.GiveReaVec("Speeds", magnitude::Velocity);
  EXPECT_DOUBLE_EQ(speeds[2], 2.0 / 3.6);
  EXPECT_DOUBLE_EQ(input.GiveRealIf("Absent", magnitude::Velocity), 0.0);
  EXPECT_DOUBLE_EQ(input.GiveRealMin("Absent", magnitude::Length, 0.25), 0.25);
  // Marks "Card" itself used, the one term left that would stop the next NextLine.
  input.GiveFirstWord();

  input.NextLine();
  input.GiveFirstWord();
  ReaVec vector;
  // Mode 1 lets the empty vector grow to the 3 values given by "len". They spread over two lines
  // after a stray "= :".
  EXPECT_EQ(input.GetAsciiReaVec(vector, 1), 0);
  ASSERT_EQ(vector.Length(), 3u);
  EXPECT_DOUBLE_EQ(vector[3], 3.5);
  input.NextLine();
  input.GiveFirstWord();
  ReaVec other(5, 0.0);
  EXPECT_EQ(input.GetAsciiReaVec(other, -1), -1);  // the stream is left untouched
  // The next character is the line end right after "Next len 2;". The test then takes "7 8" off
  // the stream itself, so that NextLine starts at End.
  EXPECT_EQ(input.GiveStream().get(), '\n');
  std::string rest;
  std::getline(input.GiveStream(), rest);
  EXPECT_EQ(rest, "7 8");
  input.NextLine();
  EXPECT_EQ(input.GiveFirstWord(), "End");
}

TEST(InputTest, BadCardsAreFatal)
{
  // Writes the file at once but returns a function that opens it, reads the first card, runs the
  // body and asks for another card. That second NextLine triggers the report on unused terms. The
  // counter gives each case a file of its own.
  const auto card = [](const std::string& text, std::function<void(Input&)> body) {
    static int count = 0;
    const std::string name = WriteScratch("bad" + std::to_string(++count), text);
    return [name, body] {
      Input input(name);
      input.NextLine();
      body(input);
      input.NextLine();
    };
  };
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {card("Density 1000 Speed 2 [m/s];\nEnd;", [](Input& in) { in.GiveReal("Speed", 11); }),
       "Bug found!\n Terms that don't have sense found in input file.\n\t"
       "Density 1000 Speed 2 [m/s];"},
      {card("Include C:\\data\\x.dat;\nEnd;", [](Input&) {}),
       "Bug found!\n Terms that don't have sense found in input file.\n\tInclude C:\\data\\x.dat;"},
      {card("Speed 2;", [](Input& in) { in.GiveReal("Speed", magnitude::Velocity); }),
       "You must specify units for Speed"},
      {card("Speed 2 3;", [](Input& in) { in.GiveReal("Speed", magnitude::Velocity); }),
       "Speed must be followed by 1 number, not by 2"},
      {card("Count 2 3;", [](Input& in) { in.GiveInt("Count"); }),
       "The word \"Count\" must be followed by 1 number, not by 2"},
      {card("Count;", [](Input& in) { in.GiveInt("Count"); }), "Don't exist any number after a word \"Count\""},
      {card("Count 0;", [](Input& in) { in.GiveIntMin("Count", 1); }), "Wrong minimum Count given"},
      {card("Name;", [](Input& in) { in.GiveWordAfter("Name"); }), "\"Name\" must be followed by a word"},
      {card("Other;",
            [](Input& in) {
              // Puts "Other" back so that ExpectCard looks at this card instead of reading on.
              in.BackLine();
              in.ExpectCard("Nodes");
            }),
       "Wrong \"Nodes\" card"},
      {card("V len 4;",
            [](Input& in) {
              // Mode 0 tolerates no mismatch, so 2 against 4 is fatal before a value is read.
              ReaVec v(2, 0.0);
              in.GetAsciiReaVec(v, 0);
            }),
       "Wrong data found in GetAsciiReaVec.\n\tVector length = 2 and found 4 in file."},
      {card("Include missing.dat;", [](Input&) {}), "Cannot find input file \"missing.dat\""},
      // A wrong length ends at the missing values, before any allocation of that size.
      {card("V len 2000000000;\n1 2\n",
            [](Input& in) {
              ReaVec v;
              in.GetAsciiReaVec(v, 1);
            }),
       "Wrong data found in GetAsciiReaVec.\n\tCannot read value 3 of 2000000000."},
  };
  // A case may fail before its body runs: the missing include already ends the first NextLine.
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
