/*
 * Checks ChooseSections on bars whose forces are simple functions of x, so that the expected
 * classes and positions can be worked out by hand. Bar supplies the geometry, AddUltimateCase
 * samples a force function at the result points, and Choose runs the classification. The
 * assertions then read the fields left in the design and its sections. Load cases must be added
 * after Bar has set the length and the number of result points, since the sampling uses both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "strakon/base/fatal_testing.h"
#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// A bar of length 6 m with eleven result points and the widths given.
std::unique_ptr<ConcreteDesign> Bar(double wY, double wZ, int use = ConcreteDesign::Automatic)
{
  auto d = std::make_unique<ConcreteDesign>();
  d->length = 6.0;
  d->resultPoints = 11;
  d->widthY = wY;
  d->widthZ = wZ;
  d->elementUse = use;
  return d;
}

// Constant forces along the bar: N, M about Y' and M about Z'.
auto Constant(double N, double M4, double M5)
{
  // Components 1 to 3 are not assigned and keep the zeros that AddUltimateCase starts from.
  return [=](double, double r[6]) { r[0] = N, r[4] = M4, r[5] = M5; };
}

int Choose(ConcreteDesign& d)
{
  FormatWriter silent("", "", "");
  return d.ChooseSections(silent);
}

TEST(Classification, MainAxisAndMemberClass)
{
  auto pure = Bar(0.5, 0.3);
  // Without an axial force the eccentricity test is skipped and the member class is 3.
  AddUltimateCase(*pure, Constant(0.0, 0.0, 50.0));
  EXPECT_EQ(Choose(*pure), 0);
  EXPECT_EQ(pure->mainAxis, 0);
  EXPECT_EQ(pure->memberClass, 3);
  EXPECT_EQ(pure->bendingClass, 1);

  // (0.6 / 0.3) * 10 = 20 against MY.
  auto ratio = Bar(0.3, 0.6);
  // 20 exceeds 19.99 by more than the tolerance, so axis 0 is chosen; the equal moments below fail
  // that margin and give axis 1.
  AddUltimateCase(*ratio, Constant(0.0, 19.99, 10.0));
  Choose(*ratio);
  EXPECT_EQ(ratio->mainAxis, 0);
  auto equal = Bar(0.3, 0.6);
  AddUltimateCase(*equal, Constant(0.0, 20.0, 10.0));
  Choose(*equal);
  EXPECT_EQ(equal->mainAxis, 1);

  // Secondary moment exactly 10 % of the main one: uniaxial.
  auto tenth = Bar(0.5, 0.3);
  AddUltimateCase(*tenth, Constant(0.0, 5.0, 50.0));
  Choose(*tenth);
  EXPECT_EQ(tenth->bendingClass, 1);
}

TEST(Classification, AxiallyDominatedColumns)
{
  // Eccentricity 0.5 < 3 * 0.2.
  auto column = Bar(0.2, 0.3);
  // MZ is the main moment, so the depth is widthY = 0.2 and the limit 0.6. No tension occurs,
  // which leaves class 1.
  AddUltimateCase(*column, Constant(-1000.0, 0.0, 500.0));
  EXPECT_EQ(Choose(*column), 0);
  EXPECT_EQ(column->memberClass, 1);
  EXPECT_EQ(column->bendingClass, 3);
  EXPECT_EQ(column->sectionCount, 1);
  const ConcreteSection& s = column->sections[0];
  EXPECT_EQ(s.situation, 1);
  EXPECT_EQ(s.arrangement, 3);
  EXPECT_EQ(s.x, 0.0);
  EXPECT_EQ(s.b, 0.3);
  EXPECT_EQ(s.h, 0.2);
  EXPECT_EQ(column->maxAxial, 1000.0);

  // The case joins the first one, so N now ranges from -1000 to 200, and 200 is more than a tenth
  // of 1000.
  AddUltimateCase(*column, Constant(200.0, 0.0, 500.0));
  Choose(*column);
  EXPECT_EQ(column->memberClass, 2);

  auto support = Bar(0.2, 0.3, ConcreteDesign::Support);
  AddUltimateCase(*support, Constant(10.0, 0.0, 500.0));
  ScratchDir dir;
  {
    // The inner scope destroys the writer before the file is read back.
    FormatWriter report("", dir / "r", "");
    EXPECT_EQ(support->ChooseSections(report), -1);
  }
  EXPECT_EQ(ReadText(dir / "r.html"), "<h1>Error: un pilar no puede tener tracciones</h1>\n");
}

auto SimplySupported(double q)
{
  // The 6.0 must match the length set in Bar. The moment peaks at x = 3 with 4.5 q, or 135e3 for q
  // = 30e3.
  return [=](double x, double r[6]) {
    r[5] = q * x * (6.0 - x) / 2.0;
    r[1] = q * (3.0 - x);
  };
}

TEST(Classification, SimplySupportedBeamHasThreeSections)
{
  auto beam = Bar(0.5, 0.3);
  // The lighter case lies between zero and this one, so it changes neither extreme nor its
  // position.
  AddUltimateCase(*beam, SimplySupported(30e3));
  AddUltimateCase(*beam, SimplySupported(20e3));
  EXPECT_EQ(Choose(*beam), 0);
  ASSERT_EQ(beam->sectionCount, 3);
  const double xs[3] = {3.0, 0.0, 6.0};
  // The ends have zero moment, which is not above 0.0 and so takes situation 5.
  const int situations[3] = {4, 5, 5};
  for (int i = 0; i < 3; ++i) {
    // The middle position is a sum of ten steps of 0.3, hence the tolerance.
    EXPECT_NEAR(beam->sections[i].x, xs[i], 1e-9) << i;
    EXPECT_EQ(beam->sections[i].situation, situations[i]) << i;
    EXPECT_EQ(beam->sections[i].arrangement, 2) << i;
    EXPECT_EQ(beam->sections[i].number, i + 1);
  }
  EXPECT_EQ(beam->governingSection, 0);
  EXPECT_EQ(beam->sections[0].b, 0.3);
  EXPECT_EQ(beam->sections[0].h, 0.5);

  // The positive extreme is at midspan and the negative one stays at x = 0 with value 0, so the
  // nearer one is the positive.
  auto central = Bar(0.5, 0.3, ConcreteDesign::BeamCentral);
  AddUltimateCase(*central, SimplySupported(30e3));
  Choose(*central);
  ASSERT_EQ(central->sectionCount, 1);
  EXPECT_NEAR(central->sections[0].x, 3.0, 1e-9);
  EXPECT_EQ(central->sections[0].situation, 4);
  EXPECT_EQ(central->sections[0].arrangement, 1);
}

TEST(Classification, HoggingCantilever)
{
  auto cantilever = Bar(0.5, 0.3);
  // The moment runs from -180e3 at x = 0 to zero at x = 6. Both extremes lie outside the middle
  // 0.3 L to 0.7 L, so a single section is placed at the larger magnitude.
  AddUltimateCase(*cantilever, [](double x, double r[6]) { r[5] = -10e3 * (6.0 - x) * (6.0 - x) / 2.0; });
  Choose(*cantilever);
  ASSERT_EQ(cantilever->sectionCount, 1);
  EXPECT_EQ(cantilever->sections[0].x, 0.0);
  EXPECT_EQ(cantilever->sections[0].situation, 5);
}

TEST(ClassificationFatal, NeedsLoadsAndWidths)
{
  auto empty = Bar(0.5, 0.3);
  // Bar adds no load case, so ultimateCount is still 0.
  EXPECT_FATAL(Choose(*empty), 2, FatalOutput("error in ChooseSections\n"));
  auto flat = Bar(0.5, 0.0);
  // With a load case present, only the zero widthZ can cause the failure.
  AddUltimateCase(*flat, Constant(0, 0, 1));
  EXPECT_FATAL(Choose(*flat), 2, FatalOutput("error in ChooseSections\n"));
}

}  // namespace
}  // namespace strakon
