/*
 * Checks how cards and function texts are cut, by flattening the resulting line into one string.
 * ReadCard writes a text to a scratch file and reads its first card through a FileStack, whereas
 * function texts go straight to the Line constructor. Dump then walks the words without touching
 * their used marks. Separate tests cover those marks and the fatal reports for malformed input.
 */
#include "fluvane/input/line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "fluvane/input/filestack.h"
#include "ground/base/charplex.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Words separated by blanks, each followed by its numbers in parentheses.
std::string Dump(const Line& line)
{
  std::string out;
  // PeekNext rather than NextWord, which would mark words used and does not work on a const word.
  for (const Word* w = line.GiveFirstWord(); w; w = w->PeekNext()) {
    if (!out.empty())
      out += ' ';
    out += w->Text();
    if (w->GiveNumberCount() == 0)
      continue;
    out += '(';
    for (std::size_t i = 0; i < w->Numbers().size(); ++i) {
      char number[32];
      std::snprintf(number, sizeof number, "%g", w->Numbers()[i].value);
      out += (i ? "," : "") + std::string(number);
    }
    out += ')';
  }
  return out;
}

using test::WriteScratch;

// The first card of a file holding the text.
std::string ReadCard(const std::string& text, bool expression = false)
{
  FileStack files;
  files.Push(WriteScratch("card", text));
  CharPlex buffer(48);
  Line line;
  if (expression)
    line.ExpressionOn();
  line.Read(files, buffer);
  // Read stores the raw card up to and including its closing ';'.
  EXPECT_EQ(buffer.Text().back(), ';');
  return Dump(line);
}

// Among the edges covered: "1D2" is 100 but "5m", "1e" and "." are words, "inf" and "0x10" are
// words too, an empty literal adds nothing, and a ';' inside a comment does not end the card.
TEST(LineTest, CardsSplitIntoWordsAndNumbers)
{
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Density 1000 [Kg/m3];", "Density(1000) [Kg/m3]"},
      {"A 1,2 3:4;", "A(1,2,3,4)"},
      {"Block {comment ; {nested ;} still}\n more\n 7;", "Block more(7)"},
      {"X 5 ! comment ; \"here\n Y 6;", "X(5) Y(6)"},
      {"N 2.5e-3 1D2 +7 -.5 3. 5m 1e e5 .;", "N(0.0025,100,7,-0.5,3) 5m 1e e5 ."},
      {"W inf nan 0x10 1e400x;", "W inf nan 0x10 1e400x"},
      {"L \"a b\" \"12\" \"\" w\"q\" \"ab[c\";", "L a b 12 w q ab [c"},
      {"V 3.5[m]x=2;", "V(3.5) [m]x(2)"},
      {"A 1\r\nB 2;\r\n", "A(1) B(2)"},
      {";; ! only a comment\n {block} \n\n Last;", "Last"},
      {"Val #2*t# 3;", "Val #(2) * t(3)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadCard(c.text), c.expected) << c.text;
}

TEST(LineTest, WordsOfAnyLength)
{
  // Far longer than the 48 given to CharPlex in ReadCard.
  const std::string word(5000, 'w');
  EXPECT_EQ(ReadCard("Name " + word + " 1;"), "Name " + word + "(1)");
}

// The first '#' turns expression mode off, so the list reads 1e1 as the number 10; the second
// turns it on again and is itself a word. Outside such a list 1e3 is cut at the e.
TEST(LineTest, ExpressionModeCardsCutOperators)
{
  EXPECT_EQ(ReadCard("F(1) = 2*t^1e3;", true), "F ((1) ) =(2) * t ^(1) e(3)");
  EXPECT_EQ(ReadCard("F(1) = Interpolate(#0 -1 1e1 2D1#t);", true), "F ((1) ) = Interpolate ((0,-1,10,20) # t )");
  EXPECT_EQ(ReadCard("F(1)=a<=b,c;", true), "F ((1) ) = a < = b , c");
}

// Unlike on a card, a quoted "12" is a number here, and "x+1e3" stays one word when expression
// mode is off.
TEST(LineTest, FunctionTexts)
{
  const struct {
    const char* text;
    int expression;
    const char* expected;
  } cases[] = {
      {"", 1, ""},
      {"2*t", 1, "MyLine(2) * t"},
      {"x+1e3", 1, "MyLine x +(1) e(3)"},
      {"x+1e3", 0, "MyLine x+1e3"},
      {"\"12\" a", 0, "MyLine(12) a"},
      {"Interpolate(#0 0 1 10#t)", 1, "MyLine Interpolate ((0,0,1,10) # t )"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Dump(Line(c.text, c.expression)), c.expected) << c.text;
}

TEST(LineTest, FindWordIgnoresCaseAndNeedsTheWholeWord)
{
  Line line("Density 2 3 Speed", 0);
  EXPECT_EQ(line.FindWord("dens"), nullptr);
  Word* w = line.FindWord("DENSITY");
  ASSERT_NE(w, nullptr);
  // From here each call clears some marks' backlog: GiveIntVecAfter takes 2 and 3, NextWord takes
  // Speed, and the last FindWord takes MyLine, after which nothing is left unused.
  EXPECT_TRUE(line.HasUnusedTerms());
  EXPECT_EQ(line.GiveIntVecAfter("density").Length(), 2);
  EXPECT_EQ(w->NextWord()->Text(), "Speed");
  line.FindWord("MyLine");
  EXPECT_FALSE(line.HasUnusedTerms());
  EXPECT_EQ(line.GiveReaVecAfter("absent").Length(), 0u);
}

TEST(LineTest, MalformedCardsAreFatal)
{
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"5 A;", "Every line must start with some word"},
      {"A \"abc\nB;", "'\"' expected. (You must close literal before end of line)"},
      {"A } ;", "End of comment '}' found without being in a comment"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(ReadCard(c.text), 1, test::FatalReport(c.message));
  // The ';' is refused both at the very end, where 1000 has already been stored, and in the
  // middle.
  for (const char* text : {"1000;", "2*t; 5"})
    EXPECT_FATAL(Line(text, 1), 1,
                 test::FatalReport("Wrong function text \"" + std::string(text) + "\": ';' found in it"));
  // The file name is needed outside the block, as the expected message contains it.
  const std::string name = WriteScratch("unterminated", "A 1 {");
  EXPECT_FATAL(
      {
        FileStack files;
        files.Push(name);
        CharPlex buffer(48);
        Line().Read(files, buffer);
      },
      1, test::FatalReport("Unexpected end of file " + name + " found"));
}

}  // namespace
}  // namespace fluvane
