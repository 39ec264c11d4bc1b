/*
 * Checks the extension of the bars from its parts to the whole: the choice of the bars that run
 * on, the anchorage length with its table limits, and one complete run on a beam. The expected
 * values are worked out by hand. The complete run also checks that the section gets its area and
 * safety back after the trial with reduced bars.
 */
#include <gtest/gtest.h>

#include "strakon/base/fatal_testing.h"
#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

TEST(Extension, ContinuingBars)
{
  SectionFixture f(4);
  f.section.bottom = {2, {20, 16}, {2, 4}};
  f.section.CalcContinuingBars();
  ASSERT_EQ(f.section.continuingBottom.count, 1);  // 6.28 cm2 > 14.32 / 3
  EXPECT_EQ(f.section.continuingBottom.diameter[0], 20);
  f.section.bottom = {2, {12, 20}, {2, 6}};
  f.section.CalcContinuingBars();
  ASSERT_EQ(f.section.continuingBottom.count, 2);  // 2.26, 5.40, 8.54 > 21.11 / 3
  EXPECT_EQ(f.section.continuingBottom.diameter[1], 20);
  EXPECT_EQ(f.section.continuingBottom.bars[1], 2.0);
  f.section.situation = 5;
  // With situation 5 the top face grows to a third and the bottom one falls back to its first
  // group, although its layout is unchanged.
  f.section.top = {2, {12, 20}, {2, 6}};
  f.section.CalcContinuingBars();
  EXPECT_EQ(f.section.continuingTop.count, 2);
  EXPECT_EQ(f.section.continuingBottom.count, 1);
}

TEST(Extension, AnchorageLengths)
{
  // 0.01 beta m phi^2 (phi in cm) against fyk/20 phi (position I) or fyk/14 phi.
  EXPECT_NEAR(AnchorageLength(30e6, 500e6, 16, 4), 0.40, 1e-12);          // 0.333 raised
  EXPECT_NEAR(AnchorageLength(30e6, 400e6, 16, 5), 4 * 1.6 / 14, 1e-12);  // 0.358 raised
  EXPECT_NEAR(AnchorageLength(25e6, 500e6, 20, 5), 0.84, 1e-12);          // above 0.714
  EXPECT_NEAR(AnchorageLength(20e6, 500e6, 20, 4), 0.60, 1e-12);          // HA-25 row
  // Both formulas meet here: 0.01 x 10 x 2.5^2 and 5 / 20 x 2.5 are both 0.625.
  EXPECT_NEAR(AnchorageLength(50e6, 500e6, 25, 4), 0.01 * 10 * 6.25, 1e-12);
}

TEST(ExtensionFatal, ConcreteOutsideTheAnchorageTable)
{
  const char* message = "error in CalcExtension: concrete strength outside the anchorage table\n";
  // One step of 5 MPa beyond the accepted range on each side. 20 MPa is still accepted, as shown
  // above.
  EXPECT_FATAL(AnchorageLength(55e6, 500e6, 16, 4), 2, FatalOutput(message));
  EXPECT_FATAL(AnchorageLength(15e6, 500e6, 16, 4), 2, FatalOutput(message));
}

TEST(Extension, FullReinforcementToBothEnds)
{
  // Beam of 6 m under 30 kN/m: the reduced face {2 x 12, 1 x 16} (about
  // 81 kN m) suffices from x = 0.9 and up to 5.1 m; shift and anchorage
  // then reach beyond 0.1 L from both ends.
  SectionFixture f(4, 0.30, 0.50, 2);
  f.design.fck = 25e6;
  f.design.fyk = 500e6;
  f.design.length = 6.0;
  f.design.resultPoints = 21;
  // Half the load times x (L - x): 135 kN m at mid-span, 86.4 at x = 1.2 and 68.9 at x = 0.9,
  // which is the first step below the 81 of the reduced bars.
  AddUltimateCase(f.design, [](double x, double r[6]) { r[5] = 15e3 * x * (6.0 - x); });
  f.section.x = 3.0;
  f.section.bottom = {2, {12, 16}, {2, 3}};
  f.section.top = {1, {12}, {2}};
  f.section.AsBot = f.section.bottom.Area();
  f.section.AsTop = f.section.top.Area();
  f.section.ComputeMechanicalCovers();
  f.section.longitudinalSafety = 1.5;
  std::vector<ForcePair> points, diagram;
  std::vector<std::string> labels;
  ScratchDir dir;
  {
    // The block closes the report before its text is read.
    FormatWriter report("", dir / "r", "");
    f.section.CalcExtension(&points, diagram, labels, report);
  }
  EXPECT_EQ(f.section.AsBot, f.section.bottom.Area());
  EXPECT_EQ(f.section.longitudinalSafety, 1.5);
  // From 0.9 m, a shift of about 0.41 and an anchorage of 0.40 leave about 0.09 m, less than 0.1 L
  // = 0.6, hence -1. The other end is symmetric.
  EXPECT_EQ(f.section.xPosMin, -1.0);
  EXPECT_EQ(f.section.xPosMax, -1.0);
  // One point for each position found, the left one first. The silent trial checks add none.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0][1], 15e3 * 0.9 * 5.1, 1e-3);
  EXPECT_EQ(diagram.size(), 40u);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[3], "Extensi\xF3n arm.");
  const std::string text = ReadText(dir / "r.html");
  EXPECT_NE(text.find("<b>Extensi&oacute;n de la armadura</b>"), std::string::npos);
  // A third of 8.29 cm2 is 2.76. The 2 x 12 give 2.26, so one 16 mm bar joins them.
  EXPECT_NE(text.find("<p>La armadura que se debe resistir despues de quitar barras es: 2<tt><font "
                      "face=\"Symbol\">f</font></tt>12,1<tt>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<p>Se extiende toda la armadura hasta ambos extremos</p>"), std::string::npos);
}

}  // namespace
}  // namespace strakon
