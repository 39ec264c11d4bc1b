#include <gtest/gtest.h>

#include "strakon/concrete/concrete_testing.h"

namespace strakon {
namespace {

// By hand: corner bars 2 x 12 (2.26 cm2 >= 1.26 cm2); 5.74 cm2 remain at the
// bottom with W1 = 0.206 m and W2 = 0.218 m. 6 x 12 leave 19.1 mm gaps
// (rejected), 3 x 16 cost 1.051, 2 x 20 1.095 and 2 x 25 1.711.
TEST(ArrangeBars, HandExample)
{
  SectionFixture f(4, 0.30, 0.50, 1);
  f.section.AsBot = 8.0e-4;
  f.section.AsTop = 1.26e-4;
  ASSERT_EQ(f.section.ArrangeBars(), 0);
  EXPECT_EQ(f.section.bottom.count, 2);
  EXPECT_EQ(f.section.bottom.diameter[0], 12);
  EXPECT_EQ(f.section.bottom.bars[0], 2.0);
  EXPECT_EQ(f.section.bottom.diameter[1], 16);
  EXPECT_EQ(f.section.bottom.bars[1], 3.0);
  EXPECT_NEAR(f.section.bottom.Area(), 8.29e-4, 1e-6);
  EXPECT_EQ(f.section.top.count, 1);
  EXPECT_EQ(f.section.top.diameter[0], 12);
  EXPECT_EQ(f.section.AsBot, 8.0e-4);  // the areas stay as they were
  std::string text;
  f.section.GiveLayoutText(text, 1);
  EXPECT_EQ(text, "2<sym>f</sym>12,3<sym>f</sym>16");
  // Area-weighted depths 0.041 (12 mm) and 0.043 (16 mm).
  EXPECT_NEAR(f.section.bottomCover, 0.04245, 1e-5);
  EXPECT_NEAR(f.section.topCover, 0.041, 1e-12);
}

TEST(ArrangeBars, CornerBarsAloneAndFailures)
{
  SectionFixture empty(4, 0.30, 0.50, 1);
  ASSERT_EQ(empty.section.ArrangeBars(), 0);
  EXPECT_EQ(empty.section.top.count, 1);
  EXPECT_EQ(empty.section.top.diameter[0], 12);
  EXPECT_EQ(empty.section.bottom.diameter[0], 12);

  SectionFixture carried(4, 0.30, 0.50, 1);
  carried.section.carriedBottom = {1, {20}, {2}};
  ASSERT_EQ(carried.section.ArrangeBars(), 0);
  EXPECT_EQ(carried.section.bottom.diameter[0], 20);
  EXPECT_EQ(carried.section.top.diameter[0], 12);

  // No diameter fits 60 cm2 in a 0.2 m face.
  SectionFixture crowded(4, 0.20, 0.30, 1);
  crowded.section.AsBot = 60e-4;
  EXPECT_EQ(crowded.section.ArrangeBars(), -1);
  EXPECT_EQ(crowded.section.bottom.count, 1);

  SectionFixture noDiameters(4, 0.30, 0.50, 1);
  noDiameters.design.longitudinalDiameters.clear();
  EXPECT_EQ(noDiameters.section.ArrangeBars(), -1);
}

TEST(ArrangeBars, SymmetricFacesGetTheSameBars)
{
  SectionFixture f(4, 0.40, 0.40, 3);
  f.section.AsBot = 12e-4;
  f.section.AsTop = 2e-4;
  ASSERT_EQ(f.section.ArrangeBars(), 0);
  ASSERT_EQ(f.section.top.count, 2);
  EXPECT_EQ(f.section.top.diameter[1], f.section.bottom.diameter[1]);
  EXPECT_EQ(f.section.top.bars[1], f.section.bottom.bars[1]);
  EXPECT_GE(f.section.bottom.Area(), 12e-4);
  EXPECT_EQ(f.section.topCover, f.section.bottomCover);
}

TEST(ArrangeBars, WideFaceReducesTheCornerReference)
{
  // b = 0.70: the corner bars take two thirds of min(AsTop, AsBot).
  SectionFixture f(4, 0.70, 0.50, 1);
  f.section.AsTop = f.section.AsBot = 3 * 2.0 * BarArea(16) / 2.0 - 1e-9;
  ASSERT_EQ(f.section.ArrangeBars(), 0);
  EXPECT_EQ(f.section.top.diameter[0], 16);
  SectionFixture narrow(4, 0.40, 0.50, 1);
  narrow.section.AsTop = narrow.section.AsBot = 2.0 * BarArea(16) + 1e-9;
  ASSERT_EQ(narrow.section.ArrangeBars(), 0);
  EXPECT_EQ(narrow.section.top.diameter[0], 20);
}

}  // namespace
}  // namespace strakon
