/*
 * Checks the design moments of a slender column and the biaxial ratio built on them against
 * hand-worked values. ColumnFixture gives a square section whose slenderness depends only on the
 * length passed in, so each test selects its buckling range through that number. Report exposes
 * the eccentricity step alone, while the later tests go through DesignBiaxial and the envelope
 * search.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// Column 0.30 x 0.30 of HA-25 and B 500 S with 4 x 16 per face.
struct ColumnFixture : SectionFixture {
  // With alpha = 1 the buckling length equals alphaL, and the slenderness is alphaL / 0.0866: 11.5
  // for 1, 46.19 for 4.
  explicit ColumnFixture(double alphaL = 1.0) : SectionFixture(1, 0.30, 0.30, 3)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
    design.length = alphaL;
    design.alpha = 1.0;
    section.top = section.bottom = {2, {16, 16}, {2, 2}};
    // The areas are needed besides the bars, since DesignBiaxial returns -1.0 for a face without
    // area.
    section.AsTop = section.AsBot = 4 * BarArea(16);
    section.compressionBarsCounted = 1;
    section.ComputeMechanicalCovers();
  }
};

// M1 and M2 are changed in place; the returned text is read after the writer has been destroyed.
std::string Report(ColumnFixture& f, double N, double& M1, double& M2, int& result)
{
  ScratchDir dir;
  {
    FormatWriter report("", dir / "r", "");
    result = f.section.CalcDesignMoments(N, M1, M2, report);
  }
  return ReadText(dir / "r.html");
}

TEST(CompressedMember, MinimumEccentricity)
{
  // e1 = -0.01 m becomes -0.015 (h/20) and then -0.02 (2 cm).
  ColumnFixture f;
  double M1 = 10e3, M2 = 0.0;
  int result;
  const std::string text = Report(f, -1000e3, M1, M2, result);
  EXPECT_EQ(result, 0);
  // -0.02 * -1000e3: the moment doubles and keeps its sign.
  EXPECT_NEAR(M1, 20e3, 1e-6);
  EXPECT_EQ(M2, 0.0);
  EXPECT_NE(text.find("<p>e=2cm &gt; h/20=1.5cm</p>"), std::string::npos) << text;
  // Slenderness 11.5 in both directions.
  std::size_t first = text.find("No hace falta realizar la comprobaci&oacute;n");
  // Must stop the test here, because npos + 1 wraps to 0 and the next search would start at the
  // beginning again.
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.find("No hace falta realizar la comprobaci&oacute;n", first + 1), std::string::npos);
}

TEST(CompressedMember, BucklingEccentricity)
{
  // h = 0.30, l0 = 4.0: ic = 0.08660, lambda = 46.19; ee = 0.02 gives
  // ea = 1.18 (0.0021739 + 0.004)(0.30 + 0.4)/(0.30 + 0.2) 16/(50 ic) = 0.03769.
  FormatWriter silent("", "", "");
  const double ic = std::sqrt(0.09 / 12), ey = 500e6 / 1.15 / 2e11;
  EXPECT_NEAR(ic, 0.08660, 1e-5);
  EXPECT_NEAR(4.0 / ic, 46.19, 0.01);
  const double total = CalcBucklingEccentricity(0.02, 0.30, 4.0, ic, ey, silent);
  EXPECT_NEAR(total - 0.02, 0.03769, 1e-5);
  EXPECT_NEAR(total, 0.05769, 1e-5);

  ColumnFixture slender(4.0);
  double M1 = 10e3, M2 = 0.0;
  int result;
  // e1 = -0.01 is first raised to -0.02, the magnitude passed to the formula above. M2 does not
  // stay zero: its added eccentricity of 0.0269 makes it about -26.9e3.
  Report(slender, -1000e3, M1, M2, result);
  EXPECT_NEAR(M1, -1000e3 * -total, 1e-6);

  // The slenderness is 462, so the main direction already fails and M2 is not reached.
  ColumnFixture tooSlender(40.0);
  M1 = 10e3;
  const std::string text = Report(tooSlender, -1000e3, M1, M2, result);
  EXPECT_EQ(result, -1);
  EXPECT_NE(text.find("<font color=\"red\"><b>Este programa no puede dimensionar a pandeo para esbelteces mayores que "
                      "100</b></font>"),
            std::string::npos);
  EXPECT_EQ(tooSlender.section.DesignBiaxial(-1000e3, 10e3, 0.0, 0.0, 0, silent), -1.0);
  // DesignBiaxial clears the steel on this failure; CalcDesignMoments alone leaves it in place.
  EXPECT_EQ(tooSlender.section.AsTop, 0.0);
  EXPECT_EQ(tooSlender.section.top.count, 0);
}

TEST(CompressedMember, InteractionSum)
{
  FormatWriter silent("", "", "");
  // At this length there is no amplification, and the eccentricity of 0.1 exceeds both minima, so
  // M1 enters the ratio unchanged.
  ColumnFixture f;
  // M2 = 0: I = 1/r1 + 0.1.
  const double r1 = f.section.CalcSafetyAtAxial(-500e3, 50e3);
  EXPECT_NEAR(f.section.DesignBiaxial(-500e3, 50e3, 0.0, 0.0, 0, silent), 1.0 / (1.0 / r1 + 0.1), 1e-12);
  // No axial force: the moments stay as they act.
  const double a = f.section.CalcSafetyAtAxial(0.0, 40e3), b = f.section.CalcSafetyAtAxial(0.0, 30e3);
  const double ratio = f.section.DesignBiaxial(0.0, 40e3, 30e3, 0.0, 0, silent);
  // With N = 0 the eccentricity step returns before it divides by N.
  EXPECT_TRUE(std::isfinite(ratio));
  EXPECT_NEAR(ratio, 1.0 / (1.0 / a + 1.0 / b), 1e-12);
}

TEST(CompressedMember, EnvelopeKeepsTheWorstCombination)
{
  // The slenderness is 34.64, just under 35, so buckling adds nothing.
  ColumnFixture f(3.0);
  // The forces are linear in x, so two result points reproduce them exactly.
  f.design.resultPoints = 2;
  AddUltimateCase(f.design, [](double x, double r[6]) { r[0] = -800e3, r[5] = 20e3 * x, r[4] = 5e3; });
  AddUltimateCase(f.design, [](double x, double r[6]) { r[0] = -400e3, r[5] = -10e3 * x, r[4] = 2e3; });
  FormatWriter silent("", "", "");
  std::vector<ForcePair> points;
  int pairs = 0;
  // At x = 3 the main moment ranges from -30e3 to 60e3 and N from -800e3 to -400e3; the extremes
  // are combined freely, across load cases.
  const double ratio = f.section.CheckCompressedMember(&points, pairs, 0, silent);
  EXPECT_EQ(pairs, 1);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0][0], points[1][0]);
  EXPECT_EQ(points[1][1], 2e3);         // the smaller secondary moment
  EXPECT_NEAR(f.section.x, 3.0, 1e-9);  // the largest moments at the end
  EXPECT_GT(ratio, 0.0);
}

}  // namespace
}  // namespace strakon
