#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

constexpr double fcd = 25e6 / 1.5, fyd = 500e6 / 1.15;

// The example beam in HA-25 and B 500 S.
struct BeamDesign {
  ConcreteDesign design;

  explicit BeamDesign(int use)
  {
    LoadBeam(design);
    design.fck = 25e6;
    design.fyk = 500e6;
    design.longitudinalDiameters = {12, 16, 20, 25};
    design.elementUse = use;
  }

  // Minimum and normal forces in design mode silently, then the normal
  // forces in check mode with the report.
  void Run(FormatWriter& report)
  {
    ASSERT_EQ(design.ChooseSections(report), 0);
    report.DeActivate();
    for (int i = 0; i < design.sectionCount; ++i) {
      design.sections[i].CalcMinimumLongitudinal(design.maxAxial, 1, report);
      design.sections[i].CheckNormalForces(1, report);
    }
    report.PopActive();
    for (int i = 0; i < design.sectionCount; ++i)
      design.sections[i].CheckNormalForces(0, report);
  }
};

// The bottom area that a moment M needs with the block 0.68 fcd b x at depth d.
double HandArea(double M, double b, double d)
{
  const double a = 0.4 / (0.68 * fcd * b);
  const double T = (d - std::sqrt(d * d - 4 * a * M)) / (2 * a);
  return T / fyd;
}

TEST(NormalForces, SimplySupportedBeamWithItsDiagrams)
{
  ScratchDir dir;
  BeamDesign beam(ConcreteDesign::Automatic);
  ASSERT_EQ(beam.design.imageWriter.SetImagesDirectory(dir / "run"), 0);
  {
    FormatWriter report("", dir / "run", "");
    beam.Run(report);
  }
  ASSERT_EQ(beam.design.sectionCount, 3);
  const ConcreteSection& mid = beam.design.sections[0];
  EXPECT_GE(mid.longitudinalSafety, 1.0 - 1e-7);
  const double hand = HandArea(135e3, 0.30, 0.50 - mid.bottomCover);
  EXPECT_GE(mid.AsBot, hand);
  EXPECT_LE(mid.AsBot, 1.1 * hand);
  const std::string text = ReadText(dir / "run.html");
  for (const char* name : {"iterdiagr1.jpg", "iterdiagr2.jpg", "iterdiagr3.jpg"}) {
    EXPECT_NE(text.find(std::string("<img src=\"timages/") + name + "\" align=\"right\">"), std::string::npos) << name;
    std::FILE* f = std::fopen((dir / "timages/" + name).c_str(), "rb");
    ASSERT_NE(f, nullptr) << name;
    gdImagePtr image = gdImageCreateFromJpeg(f);
    std::fclose(f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdImageSX(image), 420);
    EXPECT_EQ(gdImageSY(image), 300);
    gdImageDestroy(image);
  }
  EXPECT_NE(text.find("<h3>Agotamiento frente a solicitaciones normales (EHE 42.1)</h3>"), std::string::npos);
}

TEST(NormalForces, OneSectionEnvelope)
{
  ScratchDir dir;
  BeamDesign beam(ConcreteDesign::BeamCentral);
  ASSERT_EQ(beam.design.imageWriter.SetImagesDirectory(dir / "run"), 0);
  {
    FormatWriter report("", dir / "run", "");
    beam.Run(report);
  }
  ASSERT_EQ(beam.design.sectionCount, 1);
  const ConcreteSection& s = beam.design.sections[0];
  EXPECT_EQ(s.arrangement, 1);
  EXPECT_GE(s.longitudinalSafety, 1.0 - 1e-7);
  EXPECT_NEAR(s.x, 3.0, 1e-9);
  EXPECT_TRUE(std::filesystem::exists(dir / "timages/iterdiagr1.jpg"));

  SectionFixture empty(4);
  FormatWriter silent("", "", "");
  EXPECT_EQ(empty.section.CheckNormalForces(0, silent), -1);
  EXPECT_EQ(empty.section.longitudinalSafety, 0.0);
}

// A one-section beam (Beam central) under two ULS cases whose moments grow
// along the bar, N = -10 and +10 kN: the worst pair is the fourth
// combination (Nmax, Mmax) at the last of the 21 positions, x = L.
TEST(NormalForces, EnvelopeReachesLastPositionAndCombination)
{
  BeamDesign beam(ConcreteDesign::BeamCentral);
  ConcreteDesign& d = beam.design;
  d.ultimateResults.clear();
  d.ultimateCount = 0;
  for (double s : {-1.0, 1.0}) {
    AddUltimateCase(d, [s](double x, double r[6]) {
      r[0] = s * 10e3;
      r[5] = (s < 0 ? 100e3 : 50e3) * x / 6.0;
    });
  }
  FormatWriter silent("", "", "");
  beam.Run(silent);
  ASSERT_EQ(d.sectionCount, 1);
  ConcreteSection& s = d.sections[0];
  ASSERT_EQ(s.situation, 4);
  EXPECT_NEAR(s.x, 6.0, 1e-9);
  const double worst = s.DesignBending(10e3, 100e3, 6.0, 0, silent);
  EXPECT_NEAR(s.longitudinalSafety, worst, 1e-9);
  EXPECT_LT(worst, s.DesignBending(-10e3, 100e3, 6.0, 0, silent));
  EXPECT_LT(worst, s.DesignBending(10e3, 100e3 * 0.95, 5.7, 0, silent));
}

// Pixels of colour c in the box [x0, x1] x [y0, y1].
int CountColour(ImageWriter& images, int c, int x0, int x1, int y0, int y1)
{
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      n += gdImageGetPixel(images.Image(), x, y) == c;
  }
  return n;
}

TEST(NormalForces, DiagramLegendAndTickLabels)
{
  SectionFixture f(4);
  // N from 0 to 120 kN drawn as -N from -120 to 0; M from 0 to 59 kN m.
  const std::vector<ForcePair> diagram = {{0.0, 0.0}, {60e3, 59e3}, {120e3, 0.0}};
  f.section.PaintInteractionDiagram(diagram, 0, {{60e3, 30e3}}, 1, {"A B", "pairs", "", ""});
  ImageWriter& images = f.design.imageWriter;
  const int black = images.Black(), red = images.Red();
  // Legend: the section label on two lines (50, 64), the pairs at 78, no
  // square-marker row (the box closes at 92).
  for (int y : {50, 64, 78})
    EXPECT_GT(CountColour(images, black, 20, 98, y - 4, y + 4), 0) << y;
  EXPECT_EQ(CountColour(images, black, 20, 98, 93, 110), 0);
  const int y0 = static_cast<int>(std::floor(images.OffsetY() + 0.5));
  const int x0 = static_cast<int>(std::floor(images.OffsetX() + 0.5));
  // N labels below the axis every 20 kN, none at 0; no M labels (59 kN m).
  for (double v : {-120e3, -100e3, -80e3, -60e3, -40e3, -20e3})
    EXPECT_GT(CountColour(images, red, images.PixelX(v) - 6, images.PixelX(v) + 6, y0 + 3, y0 + 14), 0) << v;
  EXPECT_EQ(CountColour(images, red, images.PixelX(-30e3) - 2, images.PixelX(-30e3) + 2, y0 + 3, y0 + 14), 0);
  EXPECT_EQ(CountColour(images, red, x0 - 2, x0 + 8, y0 + 3, y0 + 14), 0);
  // (the axis name "N (kN)" ends right of the origin, 5 pixels above the axis)
  EXPECT_EQ(CountColour(images, red, x0 - 30, x0 - 4, images.PixelY(59e3), y0 - 16), 0);
}

// Red pixels of the row y between the columns x0 and x1.
int RedInRow(ImageWriter& images, int y, int x0, int x1)
{
  int n = 0;
  for (int x = x0; x <= x1; ++x)
    n += gdImageGetPixel(images.Image(), x, y) == images.Red();
  return n;
}

TEST(NormalForces, DiagramTicks)
{
  SectionFixture f(4);
  const std::vector<std::string> labels = {"A B", "pairs", "", ""};
  // N from -59 kN to 0 (no ticks), M from 0 to 120 kN m (ticks every 20).
  const std::vector<ForcePair> diagram = {{0.0, 0.0}, {59e3, 60e3}, {0.0, 120e3}};
  f.section.PaintInteractionDiagram(diagram, 0, {}, 0, labels);
  ImageWriter& images = f.design.imageWriter;
  const int y0 = static_cast<int>(std::floor(images.OffsetY() + 0.5));
  const int x0 = static_cast<int>(std::floor(images.OffsetX() + 0.5));
  EXPECT_EQ(RedInRow(images, y0 + 2, images.PixelX(-59e3), images.PixelX(0.0)), 0);  // drawn as -N
  // Major M ticks reach 2 pixels left of the axis at 20, 40, ... kN m.
  for (double v : {20e3, 60e3, 100e3})
    EXPECT_EQ(gdImageGetPixel(images.Image(), x0 - 2, images.PixelY(v)), images.Red()) << v;
  EXPECT_NE(gdImageGetPixel(images.Image(), x0 - 2, images.PixelY(30e3)), images.Red());
  EXPECT_EQ(gdImageGetPixel(images.Image(), x0 + 2, images.PixelY(24e3)), images.Red());  // minor tick
  FormatWriter silent("", "", "");
  EXPECT_EQ(images.CloseImage(ImageWriter::DiagramImage, silent, "right"), -1);  // no images directory
}

}  // namespace
}  // namespace strakon
