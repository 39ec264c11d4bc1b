/*
 * Compares the minimum longitudinal steel of a section with limits worked by hand: shares per use,
 * bending, compression and tension. Each test builds a section of fixed materials and runs the
 * calculation with a report in a scratch folder. A result of -1 goes with a failed check, 0 with a
 * passed one and 1 with a design that set the areas. The areas stay in the section between runs,
 * so a check can follow the design that filled them.
 */
#include <gtest/gtest.h>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// HA-25 and B 500 S: fcd = 16.667 MPa, fyd = 434.78 MPa.
struct MinimumFixture : SectionFixture {
  MinimumFixture(int situation, double b, double h, int arrangement, int use)
      : SectionFixture(situation, b, h, arrangement)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
    design.elementUse = use;
  }

  // Runs the check with a report and gives its result and its text.
  int Run(double Nd, int designMode, std::string& text)
  {
    ScratchDir dir;
    int result;
    {
      // The inner block ends the writer's life before the file is read back, and dir outlives
      // both.
      FormatWriter report("", dir / "r", "");
      result = section.CalcMinimumLongitudinal(Nd, designMode, report);
    }
    text = ReadText(dir / "r.html");
    return result;
  }
};

bool Has(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

TEST(MinimumReinforcement, ColumnNeedsFourPerMille)
{
  // 0.004 * 0.09 m2 = 3.6 cm2 against 4 x 10 mm = 3.14 cm2.
  MinimumFixture f(1, 0.30, 0.30, 3, ConcreteDesign::Support);
  f.section.top = {1, {10}, {2}};
  f.section.bottom = {1, {10}, {2}};
  f.section.AsTop = f.section.AsBot = 2 * BarArea(10);
  std::string text;
  EXPECT_EQ(f.Run(0.0, 0, text), -1);
  // The safety is the area present over the area needed, 3.1416 / 3.6 = 0.873, so anything below 1
  // fails.
  EXPECT_NEAR(f.section.minimumSafety, 4 * BarArea(10) / 3.6e-4, 1e-12);
  EXPECT_NEAR(f.section.minimumSafety, 0.873, 5e-4);
  // The relation printed is the one required, so it reads > although 3.14 is below 3.6; the
  // verdict is the paragraph after it.
  EXPECT_TRUE(Has(text,
                  "<p>Comprobaci&oacute;n para pilares.</p>\n<p>A<sub>s</sub> = 3.14159cm<sup>2</sup> &gt; "
                  "0.004A<sub>c</sub>=3.6cm<sup>2</sup></p>\n<font color=\"red\"><p>NO CUMPLE</p>\n</font>"))
      << text;

  // Design with 6 mm bars only: 0.90, 1.08 and 1.26 cm2 per face; the last
  // gives 5 bars per face and 3 on each side, 16 x 6 mm = 4.52 cm2.
  MinimumFixture d(1, 0.30, 0.30, 3, ConcreteDesign::Support);
  d.design.longitudinalDiameters = {6};
  EXPECT_EQ(d.Run(0.0, 1, text), 1);
  // AsTop keeps the area asked of the face, 1.26 cm2, while its five bars give 5 x 0.283 = 1.41
  // cm2; the bars themselves are counted separately.
  EXPECT_NEAR(d.section.AsTop, 1.26e-4, 1e-12);
  EXPECT_NEAR(d.section.top.Area() + d.section.bottom.Area() + d.section.SideBarArea(), 16 * BarArea(6), 1e-12);
}

TEST(MinimumReinforcement, BeamSharesAndBendingMinimum)
{
  MinimumFixture f(4, 0.30, 0.50, 1, ConcreteDesign::BeamCentral);
  std::string text;
  EXPECT_EQ(f.Run(0.0, 1, text), 1);
  // The bottom takes the whole 0.0028 * 0.15 m2 = 4.2 cm2, the top 30 % of it.
  EXPECT_NEAR(f.section.AsBot, 4.2e-4, 1e-12);
  EXPECT_NEAR(f.section.AsTop, 1.26e-4, 1e-12);
  // Checks the areas the design has just left. They equal their limits, so equality has to pass.
  EXPECT_EQ(f.Run(0.0, 0, text), 0);
  EXPECT_TRUE(Has(text,
                  "<p>Comprobaci&oacute;n para vigas.</p>\n"
                  "<p>A<sub>s,inf</sub> = 4.2cm<sup>2</sup> &gt; 100%&middot;2.8/1000&middot;A<sub>c</sub>="
                  "4.2cm<sup>2</sup></p>\n"
                  "<p>A<sub>s,sup</sub> = 1.26cm<sup>2</sup> &gt; 30%&middot;2.8/1000&middot;A<sub>c</sub>="
                  "1.26cm<sup>2</sup></p>\n<p>CUMPLE</p>\n"))
      << text;
  // Bending: 0.25 (W/h) fcd/fyd with W = 0.0125 m3 is 2.396 cm2.
  EXPECT_TRUE(Has(text,
                  "<h3>Limitaci&oacute;n flexi&oacute;n (EHE 42.3.2)</h3>\n"
                  "<p>A<sub>s,inf</sub>&middot;f<sub>yd</sub> &gt; 0.25&middot;W/h&middot;f<sub>cd</sub></p>\n"
                  "<p>0.00042&middot;434.783 &gt; 0.25&middot;0.0125/0.5&middot;16.6667</p>\n"
                  "<p>182.609kN &gt; 104.167kN</p>\n<p>CUMPLE</p>\n"))
      << text;
  // The lowest ratio counts: the face limits give 1.0, bending 182.609 / 104.167 = 1.75.
  EXPECT_NEAR(f.section.minimumSafety, 1.0, 1e-12);

  MinimumFixture negative(5, 0.30, 0.50, 1, ConcreteDesign::BeamCentral);
  // In situation 5 the faces change places: the full share goes to the top.
  EXPECT_EQ(negative.Run(0.0, 1, text), 1);
  EXPECT_NEAR(negative.section.AsBot, 1.26e-4, 1e-12);
  EXPECT_NEAR(negative.section.AsTop, 4.2e-4, 1e-12);

  // A plate needs 0.5 * 1.8 per mille per face, 1.35 cm2: only bending fails.
  MinimumFixture bending(3, 0.30, 0.50, 1, ConcreteDesign::Plate);
  bending.section.AsTop = bending.section.AsBot = 2.3e-4;
  // Two 20 mm bars give 6.28 cm2 per face, yet the ratio expected is 2.3 / 2.396 = 0.96: the
  // bending check goes by the stored areas, not by the bars.
  bending.section.top = bending.section.bottom = {1, {20}, {2}};
  EXPECT_EQ(bending.Run(0.0, 0, text), -1);
  const double R = 0.25 * (0.0125 / 0.5) * (25e6 / 1.5) / (500e6 / 1.15);
  EXPECT_NEAR(R, 2.396e-4, 1e-7);
  EXPECT_NEAR(bending.section.minimumSafety, 2.3e-4 / R, 1e-12);
}

TEST(MinimumReinforcement, CompressionAndTensionLimits)
{
  // N = 1000 kN: fycd is limited to 400 MPa, Amin = 1.25 cm2, Amax = 18.75 cm2.
  MinimumFixture f(1, 0.30, 0.30, 3, ConcreteDesign::Automatic);
  f.section.top = f.section.bottom = {2, {16, 16}, {2, 2}};
  f.section.AsTop = f.section.AsBot = 1.0e-4;
  std::string text;
  // Compression is negative. Each face needs 0.05 * 1000 kN / 400 MPa = 1.25 cm2, so 1.0 cm2 gives
  // 0.8.
  EXPECT_EQ(f.Run(-1000e3, 0, text), -1);
  EXPECT_NEAR(f.section.minimumSafety, 0.8, 1e-12);
  EXPECT_TRUE(Has(text, "<p>0.0001&middot;4e+08 >= 0.05&middot;1e+06</p>\n<p>40kN &gt; 50kN</p>\n")) << text;
  f.section.AsTop = f.section.AsBot = 20e-4;
  EXPECT_EQ(f.Run(-1000e3, 0, text), -1);
  // For an upper limit the ratio is turned over, limit by area, so that too much steel also falls
  // below 1: 18.75 / 20 = 0.94.
  EXPECT_NEAR(f.section.minimumSafety, 18.75 / 20, 1e-12);

  // Tension: 0.2 fcd Ac/fyd = 6.90 cm2 on both faces together.
  MinimumFixture t(2, 0.30, 0.30, 1, ConcreteDesign::BeamAll);
  EXPECT_EQ(t.Run(200e3, 1, text), 1);
  // The 200 kN do not enter this limit, only the concrete area and the strengths; each face gets
  // half, 3.45 cm2.
  const double R = 0.2 * (25e6 / 1.5) * 0.09 / (500e6 / 1.15);
  EXPECT_NEAR(R, 6.90e-4, 1e-6);
  EXPECT_NEAR(t.section.AsTop, R / 2, 1e-12);
  EXPECT_NEAR(t.section.AsBot, R / 2, 1e-12);
}

TEST(MinimumReinforcement, EmptyFaceInCheckMode)
{
  MinimumFixture f(4, 0.30, 0.50, 1, ConcreteDesign::BeamAll);
  f.section.AsBot = 4e-4;
  std::string text;
  // A face without steel ends the check before anything is written, so the report stays empty.
  EXPECT_EQ(f.Run(0.0, 0, text), -1);
  EXPECT_EQ(f.section.minimumSafety, 0.0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace strakon
