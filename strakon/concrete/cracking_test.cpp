/*
 * Checks crack control of a reinforced section against figures worked out by hand, then with steel
 * to be added and with no service forces. The fixture holds one section and one service case, and
 * a test changes what it is about. Run writes a report into a scratch directory and returns its
 * HTML, so the printed steps can be compared as well as the return code and crackingSafety.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// The section 0.30 x 0.50 with 4 bars of 16 mm at the bottom (two groups of
// two), covers 0.05, covering 0.035, HA-25, under the service moment 100 kN m.
struct CrackingFixture : SectionFixture {
  CrackingFixture() : SectionFixture(4)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
    // The formula of DesignFileReader::Complete with fck + 8 = 33 MPa, set by hand because no
    // input is read here.
    design.Ec = 8.5e9 * std::cbrt(33.0);
    section.topCover = section.bottomCover = 0.05;
    section.topCoverGiven = section.bottomCoverGiven = 1;
    section.bottom.count = 2;
    section.bottom.diameter[0] = section.bottom.diameter[1] = 16;
    section.bottom.bars[0] = section.bottom.bars[1] = 2;
    section.AsBot = 4 * M_PI * 0.008 * 0.008;
    double r[ConcreteDesign::Components] = {0, 0, 0, 0, 0, 100e3};
    design.serviceResults.assign(r, r + ConcreteDesign::Components);
    design.serviceCount = 1;
  }

  int Run(const char* exposure, std::string& text)
  {
    design.exposureClass = exposure;
    ScratchDir dir;
    int result;
    {
      // The writer is destroyed at the end of this block, before ReadText opens the file it wrote.
      FormatWriter report("", dir / "r", "");
      result = section.CalcCracking(report);
    }
    text = ReadText(dir / "r.html");
    return result;
  }
};

TEST(Cracking, CrackWidthByHand)
{
  CrackingFixture f;
  std::string text;
  ASSERT_EQ(f.Run("I", text), 0);
  // Compression 18.6/14.10 = 1.319 is not the smaller ratio; the crack width
  // 0.4/0.314 = 1.273 is.
  EXPECT_NEAR(f.section.crackingSafety, 1.273, 1e-3);
  for (const char* line : {
           "<p>f<sub>ck,120</sub>=1.24&middot;f<sub>ck</sub>=1.24&middot;25=31MPa</p>",
           "MPa &lt; 0.60&middot;31=18.6MPa CUMPLE</p>",
           "<p>M<sub>fis</sub>=b&middot;h<sup>2</sup>/6&middot;f<sub>ct,m</sub>=32.062kN&middot;m</p>",
           "=32062/(0.8&middot;0.45&middot;0.000804248)=110.739Mpa</p>",
           "=(0.00173522+0)/(8&middot;0.00173522)=0.125</p>",
           "<p>A<sub>c,eficaz</sub>=465cm<sup>2</sup></p>",
           "=2&middot;35+0.2&middot;75+0.4&middot;0.125&middot;16&middot;465/8.04248=131.254mm</p>",
           "=0.00140846 &gt; 0.4",
           "<p>Clase de exposici&oacute;n I w<sub>max</sub>=0.4mm</p>",
           "<p>0.314mm &lt; 0.4mm CUMPLE</p>",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

  // The width stays the same and the limit drops: 0.3/0.314 = 0.955 is below 1, so the check
  // fails.
  EXPECT_EQ(f.Run("IIa", text), -1);
  EXPECT_NEAR(f.section.crackingSafety, 0.955, 1e-3);
  EXPECT_NE(text.find("0.314mm &lt; 0.3mm NO CUMPLE"), std::string::npos);
  EXPECT_EQ(f.Run("V", text), -1);
  EXPECT_NE(text.find("Ambiente desconocido: 'V'"), std::string::npos);
}

TEST(Cracking, DesignGrowsTheTensionFace)
{
  CrackingFixture f;
  f.design.exposureClass = "IIa";
  f.section.AsTop = 2 * M_PI * 0.006 * 0.006;
  FormatWriter silent("", "", "");
  const double before = f.section.AsBot;
  // The starting steel fails under IIa, so success here depends on the first argument letting the
  // check enlarge AsBot.
  EXPECT_EQ(f.section.CheckCracking(1, silent), 0);
  EXPECT_GT(f.section.AsBot, before);
  EXPECT_EQ(f.section.CalcCracking(silent), 0);
  EXPECT_GE(f.section.crackingSafety, 1.0);
}

TEST(Cracking, NoServiceForces)
{
  CrackingFixture f;
  // The forces stay in serviceResults; the zero count alone makes them unavailable.
  f.design.serviceCount = 0;
  std::string text;
  EXPECT_EQ(f.Run("I", text), -4);
  // ReadAndDesign prints this negative value as N/A and leaves it out of the global safety.
  EXPECT_EQ(f.section.crackingSafety, -1.0);
  EXPECT_NE(text.find("<font color=\"red\"><h3>No se calcula la fisuraci&oacute;n por no disponer de esfuerzos en "
                      "servicio</h3>"),
            std::string::npos)
      << text;
  FormatWriter silent("", "", "");
  f.section.AsTop = 0.0;
  EXPECT_EQ(f.section.CheckCracking(0, silent), -1);
}

}  // namespace
}  // namespace strakon
