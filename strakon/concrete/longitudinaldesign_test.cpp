/*
 * Tests the bending check and design on one beam, whose fixture sets materials and steel areas and
 * lays out the bars. The cases cover the report text in check mode, the growth of the tension face
 * with its upper limit, and the choice of axial forces from the envelope. Each case builds fresh
 * fixtures, because design changes the section it works on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// Beam 0.30 x 0.50 of HA-25 and B 500 S with 4.2 cm2 at the bottom and
// 1.26 cm2 at the top.
struct BeamFixture : SectionFixture {
  BeamFixture() : SectionFixture(4, 0.30, 0.50, 1)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
    design.length = 6.0;
    section.AsBot = 4.2e-4;
    section.AsTop = 1.26e-4;
    // The layout follows the areas, so it comes after both are set.
    section.ArrangeBars();
  }
};

TEST(LongitudinalDesign, CheckModeReportsAndKeepsTheSection)
{
  BeamFixture f;
  ScratchDir dir;
  double ratio;
  {
    // The inner block destroys the writer before the file is read back.
    FormatWriter report("", dir / "r", "");
    ratio = f.section.DesignBending(0.0, 50e3, 3.0, 0, report);
  }
  EXPECT_GT(ratio, 1.0);
  EXPECT_EQ(f.section.AsBot, 4.2e-4);
  EXPECT_EQ(ReadText(dir / "r.html"),
            "<p>No se considera la armadura de compresi&oacute;n para el c&aacute;lculo.</p>\n"
            "<p>A<sub>s,inf</sub>=4.2cm<sup>2</sup>&nbsp;&nbsp;A<sub>s,sup</sub>=1.26cm<sup>2</sup></p>\n"
            "<p>Posici&oacute;n x=3m;&nbsp;&nbsp;Axil=0kN&nbsp;&nbsp Momento=50kN&middot;m CUMPLE\n</p>\n");
}

TEST(LongitudinalDesign, DesignGrowsTheTensionFaceByTenPerCent)
{
  BeamFixture f;
  FormatWriter silent("", "", "");
  const double ratio = f.section.DesignBending(0.0, 200e3, 3.0, 1, silent);
  EXPECT_GT(ratio, 1.0 - 1e-7);
  // A positive moment leaves the top face untouched, hence the exact comparison.
  EXPECT_EQ(f.section.AsTop, 1.26e-4);
  // A whole number of steps means that each growth was by 1.1, with no step of 1.01 in between.
  const double steps = std::log(f.section.AsBot / 4.2e-4) / std::log(1.1);
  EXPECT_NEAR(steps, std::round(steps), 1e-9);
  EXPECT_GE(steps, 1.0);
  EXPECT_GE(f.section.bottom.Area(), f.section.AsBot);

  // More than a quarter of the section on a face: no bars, b h/4 per face.
  BeamFixture huge;
  EXPECT_LT(huge.section.DesignBending(0.0, 50000e3, 3.0, 1, silent), 1.0);
  EXPECT_EQ(huge.section.bottom.count, 0);
  EXPECT_EQ(huge.section.AsBot, 0.25 * 0.30 * 0.50);

  BeamFixture empty;
  empty.section.AsTop = 0.0;
  EXPECT_EQ(empty.section.DesignBending(0.0, 50e3, 3.0, 1, silent), -1.0);
}

TEST(LongitudinalDesign, CheckPositionTakesTheGoverningAxialForces)
{
  // Forces on both sides of zero are both checked, in this order; otherwise the negative one
  // farthest from zero, or else the largest positive one.
  const struct {
    double Nmin, Nmax;
    std::vector<double> checked;
  } cases[] = {{-500e3, 100e3, {-500e3, 100e3}}, {-500e3, -100e3, {-500e3}}, {50e3, 80e3, {80e3}}};
  for (const auto& c : cases) {
    BeamFixture f;
    f.design.resultPoints = 2;
    // The moment 50e3 comes with Nmin and 40e3 with Nmax, yet 50e3 is expected for both: the
    // envelope combines extremes of different cases.
    AddUltimateCase(f.design, [&](double, double r[6]) { r[0] = c.Nmin, r[5] = 50e3; });
    AddUltimateCase(f.design, [&](double, double r[6]) { r[0] = c.Nmax, r[5] = 40e3; });
    FormatWriter silent("", "", "");
    std::vector<ForcePair> points;
    const double ratio = f.section.CheckPosition(4, 3.0, &points, 0, silent);
    ASSERT_EQ(points.size(), c.checked.size());
    double smallest = 1e300;
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(points[i][0], c.checked[i]);
      EXPECT_EQ(points[i][1], 50e3);  // the largest moment for situation 4
      smallest = std::min(smallest, f.section.CalcSafetyAlongRay(points[i][0], points[i][1]));
    }
    // Check mode leaves the bars alone, so the recalculated ratios match exactly.
    EXPECT_EQ(ratio, smallest);
  }
}

}  // namespace
}  // namespace strakon
