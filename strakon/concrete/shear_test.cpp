#include <gtest/gtest.h>

#include <cmath>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// HA-25, B 500 S, stirrups of 6, 8 and 10 mm, separation 0.02; section b x h
// with covers 0.05 and the bottom area As.
struct ShearFixture : SectionFixture {
  ShearFixture(double b, double h, double As) : SectionFixture(4, b, h)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
    design.memberClass = 3;
    design.transverseDiameters = {6, 8, 10};
    section.topCover = section.bottomCover = 0.05;
    section.AsBot = As;
  }
};

const double FourPhi16 = 4 * M_PI * 0.008 * 0.008;

TEST(Shear, StirrupDesignByHand)
{
  ShearFixture f(0.30, 0.50, FourPhi16);
  ScratchDir dir;
  int result;
  {
    FormatWriter report("", dir / "r", "");
    result = f.design.CheckShearWithReinforcement(200e3, 0.5, 200e3, 0.5, 0, 1, report);
  }
  EXPECT_EQ(result, 1);
  const StirrupRecord& R = f.design.stirrups;
  // Scores 0.208 (6 mm), 0.455 (8 mm), 0.429 (10 mm): 2 legs of 8 mm at 0.10 m.
  EXPECT_EQ(R.legs, 2);
  EXPECT_EQ(R.stirrupDiameter, 8);
  EXPECT_NEAR(R.stirrupSpacing, 0.10, 1e-12);
  EXPECT_NEAR(R.requiredArea, 8.929e-4, 1e-7);
  EXPECT_NEAR(R.maxStirrupSpacing, 0.1811, 1e-4);  // crack control at 84.44 MPa
  EXPECT_NEAR(R.transverseSafety, (55.36 + 162.86) / 200.0, 1e-3);
  const std::string text = ReadText(dir / "r.html");
  for (const char* line : {
           "=0.30&middot;16666.7&middot;0.3&middot;0.45=675kN</p>",
           "<sup>1/3</sup>&middot;300&middot;450=55.3581 kN</p>",
           "=0.00100531&middot;4e+08&middot;0.9&middot;0.45=162.86 kN</p>",
           "<p>200 kN &lt; 218.218 kN CUMPLE</p>",
           "<p>1/5V<sub>u1</sub>&lt;V<sub>rd</sub>&lt;2/3V<sub>u1</sub></p>",
           "=84.4378 MPa</p>",
           "<p>s<sub>t</sub>=100 mm &lt; 181.124 mm CUMPLE</p>",
           "No se calcula por no haberse dimensionado la armadura longitudinal",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // In check mode the same layout passes again.
  FormatWriter silent("", "", "");
  EXPECT_EQ(f.design.CheckShearWithReinforcement(200e3, 0.5, 200e3, 0.5, 0, 0, silent), 0);
  EXPECT_EQ(f.design.CheckShearWithReinforcement(700e3, 0.5, 200e3, 0.5, 0, 0, silent), -1);  // beyond Vu1
}

TEST(Shear, SlabWithoutShearReinforcement)
{
  // b0 = 1 m, d = 0.20 m, 12 mm every 15 cm: rho1 = 0.00377, xi = 2.
  ShearFixture f(1.0, 0.25, M_PI * 0.006 * 0.006 / 0.15);
  f.design.resultPoints = 1;
  for (double N : {0.0, -250e3}) {
    double r[ConcreteDesign::Components] = {N};
    f.design.ultimateResults.assign(r, r + ConcreteDesign::Components);
    f.design.ultimateCount = 1;
    FormatWriter silent("", "", "");
    EXPECT_EQ(f.design.CheckShearWithoutReinforcement(50e3, 50e3, 0.1, 0, silent), 0);
    const double Vu2 = N == 0.0 ? 101.39e3 : 131.39e3;  // sigma_cd = -1 MPa adds 0.15 b0 d
    EXPECT_NEAR(f.design.stirrups.transverseSafety * 50e3, Vu2, 20.0) << N;
    EXPECT_EQ(f.design.CheckShearWithoutReinforcement(140e3, 140e3, 0.1, 0, silent), -1);
  }
}

TEST(Shear, WiderSpacingSearchOnALongBeamEndsUnchanged)
{
  // 60 m, h = 1.20, constant shear 400 kN: no wider spacing passes, and the
  // steps of 3 m jump over the central window of 2 m.
  ShearFixture f(0.30, 1.20, 4 * FourPhi16);
  ConcreteDesign& D = f.design;
  D.length = 60.0;
  D.resultPoints = 2;
  AddUltimateCase(D, [](double, double r[6]) { r[1] = 400e3; });
  D.sectionCount = 3;
  for (int i : {1, 2}) {
    ConcreteSection& s = D.sections[i];
    s.Init(i + 1, 5, 2, &D, i == 1 ? 0.0 : 60.0, 0.30, 1.20);
    s.topCover = s.bottomCover = 0.05;
    s.AsBot = f.section.AsBot;
  }
  FormatWriter silent("", "", "");
  ASSERT_EQ(D.CheckShear(1, silent), 0);
  const StirrupRecord designed = D.stirrups;
  ScratchDir dir;
  {
    FormatWriter report("", dir / "r", "");
    ASSERT_EQ(D.CheckShear(0, report), 0);
  }
  EXPECT_EQ(D.stirrups.spacingChange, 0);
  EXPECT_EQ(D.stirrups.stirrupSpacing, designed.stirrupSpacing);
  EXPECT_EQ(D.stirrups.stirrupDiameter, designed.stirrupDiameter);
  EXPECT_EQ(ReadText(dir / "r.html").find("Cambio separaci"), std::string::npos);
}

}  // namespace
}  // namespace strakon
