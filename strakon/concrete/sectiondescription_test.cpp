/*
 * Checks that descriptions such as "As=4D16" become bar groups, steel areas and stirrup values,
 * and that these can be written back as text. The reading tests build a fixture, pass a
 * description to ReadDescription and then examine the section, the design and in places the
 * written texts. Malformed descriptions must end in a fatal error with an exact message. The last
 * test sets a layout directly and checks only its formatting.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "strakon/base/fatal_testing.h"
#include "strakon/concrete/concrete_testing.h"

namespace strakon {
namespace {

constexpr double Pi = std::numbers::pi;

// Each pair is {bars, diameter in mm}. Bars are compared as doubles because spaced bars give
// fractional counts. On a wrong count ASSERT_EQ leaves only this helper, before groups is indexed
// out of range; the calling test goes on.
void ExpectLayout(const BarLayout& face, std::vector<std::pair<double, int>> groups)
{
  ASSERT_EQ(face.count, static_cast<int>(groups.size()));
  for (int g = 0; g < face.count; ++g) {
    EXPECT_NEAR(face.bars[g], groups[g].first, 1e-9) << g;
    EXPECT_EQ(face.diameter[g], groups[g].second) << g;
  }
}

TEST(SectionDescription, TensionFaceFollowsTheSituation)
{
  SectionFixture f(4);
  f.section.ReadDescription("As=4D16");
  // Four equal bars are split into a first group of two and a second group with the other two.
  ExpectLayout(f.section.bottom, {{2, 16}, {2, 16}});
  EXPECT_EQ(f.section.top.count, 0);
  EXPECT_NEAR(f.section.AsBot, 4 * Pi * 0.008 * 0.008, 1e-15);
  // The diameter in mm becomes a radius in metres: 4 * pi * 0.008^2 = 8.042e-4 m2.
  EXPECT_NEAR(f.section.AsBot, 8.042e-4, 1e-7);
  EXPECT_EQ(f.section.AsTop, 0.0);
  EXPECT_EQ(f.section.spacedLayout, 0);
  SectionFixture negative(5);
  negative.section.ReadDescription("As=4D16 A's=2D12");
  // Situation 5 exchanges the faces: As goes to the top and A's to the bottom. The two A's bars
  // fill the first group and leave a second group of zero.
  ExpectLayout(negative.section.top, {{2, 16}, {2, 16}});
  ExpectLayout(negative.section.bottom, {{2, 12}, {0, 12}});
}

TEST(SectionDescription, Symmetric)
{
  SectionFixture f(3, 0.3, 0.5, 1);
  f.section.ReadDescription("Symmetric As=2D20,2D16");
  // 2D20 takes the first two groups as 2 + 0, so 2D16 lands in the third, on both faces.
  ExpectLayout(f.section.top, {{2, 20}, {0, 20}, {2, 16}});
  ExpectLayout(f.section.bottom, {{2, 20}, {0, 20}, {2, 16}});
  EXPECT_EQ(f.section.arrangement, 3);
  EXPECT_EQ(f.design.bendingClass, 3);
  std::string text;
  f.section.WriteDescription(text);
  // The text shows the zero group and ends with a space, so it differs from the description that
  // was read.
  EXPECT_EQ(text, "Symmetric As=2D20,0D20,2D16 ");
  f.section.GiveLayoutText(text, 0);
  EXPECT_EQ(text, "2<sym>f</sym>20,0<sym>f</sym>20,2<sym>f</sym>16");
  f.section.GiveLayoutText(text, 1);
  // With 1 instead of 0, a space rather than a comma marks the change of diameter.
  EXPECT_EQ(text, "2<sym>f</sym>20,0<sym>f</sym>20 2<sym>f</sym>16");

  SectionFixture plain(3, 0.3, 0.5, 3);
  plain.section.ReadDescription("As=2D20");
  EXPECT_EQ(plain.section.arrangement, 1);
  EXPECT_EQ(plain.design.bendingClass, 1);
}

TEST(SectionDescription, SpacedBars)
{
  SectionFixture f(4, 1.0, 0.25);
  f.section.ReadDescription("As=1D12c/15cm");
  // A width of 1.0 m at 15 cm gives 100 / 15 = 6.67 bars: two in the first group and 4.67 in the
  // second, not rounded.
  ExpectLayout(f.section.bottom, {{2, 12}, {100.0 / 15 - 2, 12}});
  EXPECT_EQ(f.section.spacedLayout, 1);
  std::string text;
  f.section.WriteDescription(text);
  EXPECT_EQ(text, "As=1D12c/15cm ");
  f.section.GiveLayoutText(text, 1);
  EXPECT_EQ(text, "<sym>f</sym>12 a 15cm");
  f.section.GiveLayoutText(text, 0);
  EXPECT_EQ(text, "");
}

TEST(SectionDescription, StirrupsAndCompressionBars)
{
  SectionFixture f(4);
  // "AT" is read like "At", and the stirrups may come first; the written text below puts them
  // last.
  f.section.ReadDescription("AT=2D8c/15cm As=2D16 A's=2D12");
  EXPECT_EQ(f.design.stirrups.legs, 2);
  EXPECT_EQ(f.design.stirrups.stirrupDiameter, 8);
  EXPECT_DOUBLE_EQ(f.design.stirrups.stirrupSpacing, 0.15);
  // 0.15 <= 15 * 12 mm and 12 * 12 * 0.15 / 60000 <= 8: the bars count.
  EXPECT_EQ(f.section.compressionBarsCounted, 1);
  EXPECT_EQ(f.section.GiveSmallestCompressedDiameter(), 12);
  EXPECT_EQ(f.section.GiveLargestCompressedDiameter(), 12);
  std::string text;
  f.section.WriteDescription(text);
  EXPECT_EQ(text, "As=2D16,0D16 A's=2D12,0D12 At=2D8c/15cm");

  SectionFixture wide(4);
  wide.section.ReadDescription("At=2D8c/20cm As=2D16 A's=2D12");  // 0.20 > 0.18
  EXPECT_EQ(wide.section.compressionBarsCounted, 0);
  SectionFixture none(4);
  none.section.ReadDescription("As=2D16 A's=2D12");
  EXPECT_EQ(none.section.compressionBarsCounted, 0);
  // The diameter is still reported although the bars are not counted without stirrups; in
  // situation 2 the same bars give 0.
  EXPECT_EQ(none.section.GiveSmallestCompressedDiameter(), 12);
  none.section.situation = 2;
  EXPECT_EQ(none.section.GiveLargestCompressedDiameter(), 0);
}

TEST(SectionDescriptionFatal, MalformedTextIsFatal)
{
  // The messages quote the value after the equals sign, but the whole token for an unknown key
  // such as B=1.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"At=2d8c/15cm", "Could not decode Section description '2d8c/15cm'\n"},
      {"As=3D20,2D16,2D12",
       "error: when defining 3 different bars in the steel set, there must be exactly 2 steel bars in first steel "
       "set\n"},
      {"As=1D20", "error: there must be at least 2 steel bars in first steel set\n"},
      {"At=2D8", "Could not decode Section description '2D8'\n"},
      {"As=2D12c/15", "Could not decode Section description '2D12c/15'\n"},
      {"At=2D8c/0cm", "Could not decode Section description '2D8c/0cm'\n"},
      {"As=1D12c/0cm", "Could not decode Section description '1D12c/0cm'\n"},
      {"As=1D12c/-5cm", "Could not decode Section description '1D12c/-5cm'\n"},
      {"As=2D12 B=1", "Could not decode Section description 'B=1'\n"},
      {"As=2D12,2D16,2D20,2D25", "Could not decode Sectiondescription -3-\n"},
      {"A's=2D12,2D16,2D20,2D25", "Could not decode Sectiondescription -4-\n"},
      {"As=2 D12", "Could not decode Section description '2 D12'\n"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps a partly read description from affecting the next one.
    SectionFixture f(4);
    EXPECT_FATAL(f.section.ReadDescription(c.text), 2, FatalOutput(c.message)) << c.text;
  }
}

TEST(SectionDescription, LayoutTexts)
{
  SectionFixture f(4);
  // The initialisers run count, diameters, bars, the reverse of the pairs in ExpectLayout. Equal
  // diameters are added, so 2 + 2.5 bars print as 4, while different ones stay separate.
  const struct {
    BarLayout layout;
    const char* text;
  } cases[] = {
      {{1, {12}, {2}}, "2<sym>f</sym>12"},
      {{2, {16, 16}, {2, 2.5}}, "4<sym>f</sym>16"},
      {{2, {12, 16}, {2, 3}}, "2<sym>f</sym>12,3<sym>f</sym>16"},
      {{0, {}, {}}, ""},
  };
  std::string text;
  for (const auto& c : cases) {
    f.section.continuingTop = c.layout;
    f.section.GiveContinuingLayoutText(text, 0);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace strakon
