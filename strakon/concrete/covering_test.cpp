/*
 * Runs CalcCovering on small designs and compares return code, covering and report text. The
 * helper fills a design from a Case, checks the return code itself, and hands back the covering
 * and the written HTML for the tests to compare. The last test bypasses the helper because it
 * needs automatic covering switched off.
 */
#include <gtest/gtest.h>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// One input row with its expected outcome: fck in Pa, covering in m. Rows that should fail expect
// -1.0, the value the helper sets beforehand.
struct Case {
  const char* general;
  const char* specific;
  double fck;
  const char* execution;
  int use;
  int result;
  double covering;
};

// Runs the covering and gives the report it wrote.
std::string Covering(const Case& c, double& covering)
{
  // The directory is declared outside the inner block, so it outlives the writer, which is
  // destroyed before the file is read.
  ScratchDir dir;
  {
    FormatWriter report("", dir / "r", "");
    ConcreteDesign design;
    design.exposureClass = c.general;
    design.specificExposure = c.specific;
    design.fck = c.fck;
    design.execution = c.execution;
    design.elementUse = c.use;
    // An impossible value, so a failed calculation shows that it left the covering alone.
    design.covering = -1.0;
    EXPECT_EQ(design.CalcCovering(report), c.result) << c.general;
    covering = design.covering;
  }
  return ReadText(dir / "r.html");
}

TEST(Covering, ExposureTable)
{
  // In mm, minimum less reduction plus margin: IIa 25 + 10, IIIa with Qa 40 + 10, IIb from the
  // factory 30 - 5 + 0, IIIc as a shell 40 - 10 + 5, I 20 + 10.
  const Case cases[] = {
      {"IIa", "", 25e6, "normal", ConcreteDesign::Automatic, 0, 0.035},
      {"IIIa", "Qa", 25e6, "normal", ConcreteDesign::Automatic, 0, 0.050},
      {"IIb", "None", 40e6, "factory", ConcreteDesign::Automatic, 0, 0.025},
      {"IIIc", "", 45e6, "intense", ConcreteDesign::Shell, 0, 0.035},
      {"I", "", 30e6, "normal", ConcreteDesign::BeamAll, 0, 0.030},
      {"IV", "", 40e6, "normal", ConcreteDesign::Automatic, 0, 0.035 - 0.005 + 0.010},
      {"iia", "", 25e6, "normal", ConcreteDesign::Automatic, -1, -1.0},
      {"IIa", "Qb", 25e6, "normal", ConcreteDesign::Automatic, -1, -1.0},
  };
  for (const Case& c : cases) {
    double covering = 0.0;
    Covering(c, covering);
    EXPECT_NEAR(covering, c.covering, 1e-12) << c.general << " " << c.specific;
  }
}

TEST(Covering, ReportParagraph)
{
  double covering = 0.0;
  // Accented Latin-1 bytes come out as HTML entities and the sym tag as Symbol font markup. The
  // covering field of the row is not compared here.
  EXPECT_EQ(Covering({"IIa", "", 25e6, "normal", 0, 0, 0}, covering),
            "<h3>C&aacute;lculo de recubrimientos geom&eacute;tricos (EHE 37.2.4)</h3>\n"
            "<p>Tipo de exposici&oacute;n: IIa</p>\n"
            "<p>f<sub>ck</sub>=25N/mm<sup>2</sup></p>\n"
            "<p>Control normal de ejecuci&oacute;n</p>\n"
            "<p>r<sub>nom</sub>=r<sub>min</sub>+<tt><font face=\"Symbol\">D</font></tt>r=25+10=35mm</p>\n");
  // Qa leaves the 40 mm of IIIc as it is; the shell at 45 N/mm2 takes off 10, so 30 is reported as
  // the minimum.
  EXPECT_EQ(Covering({"IIIc", "Qa", 45e6, "intense", ConcreteDesign::Shell, 0, 0}, covering),
            "<h3>C&aacute;lculo de recubrimientos geom&eacute;tricos (EHE 37.2.4)</h3>\n"
            "<p>Tipo de exposici&oacute;n: IIIc Qa</p>\n"
            "<p>f<sub>ck</sub>=45N/mm<sup>2</sup></p>\n"
            "<p>Control intenso de ejecuci&oacute;n</p>\n"
            "<p>L&aacute;mina</p>\n"
            "<p>r<sub>nom</sub>=r<sub>min</sub>+<tt><font face=\"Symbol\">D</font></tt>r=30+5=35mm</p>\n");
  // A failed run writes its error heading and nothing else.
  EXPECT_EQ(Covering({"iia", "", 25e6, "normal", 0, -1, 0}, covering),
            "<h3>Error en el c&aacute;lculo de los recubrimientos. Ambiente desconocido: 'iia'</h3>\n");
  EXPECT_EQ(Covering({"IIa", "Qc", 25e6, "normal", 0, -1, 0}, covering),
            "<h3>Error: no es posible calcular el recubrimiento autom&aacute;tico para el tipo de "
            "exposici&oacute;n: 'Qc'</h3>\n");
}

TEST(Covering, GivenCoveringIsKept)
{
  FormatWriter report("", "", "");
  ConcreteDesign design;
  design.automaticCovering = 0;
  design.covering = 0.042;
  // This class would give -1 if it were looked up, so the 0 below proves the early return.
  design.exposureClass = "unknown";
  EXPECT_EQ(design.CalcCovering(report), 0);
  EXPECT_EQ(design.covering, 0.042);
}

}  // namespace
}  // namespace strakon
