/*
 * Checks the diagrams and the two HTML tables of a concrete design by their finished output:
 * pixels of the image, the report text and the image files. The diagram tests paint into the
 * design's own imageWriter and read it back with the pixel helpers. The table tests go through a
 * fixture that ties a scratch directory, a design and a report writer together and returns the
 * text written. A derived fixture adds one fully filled section, and its tests change a few fields
 * before they look for the rows that must react.
 */
#include "strakon/concrete/elementtables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

bool Black(const ImageWriter& images, int x, int y)
{
  // Exact comparison with the image's black index, so a pixel of another colour, even a dark one,
  // counts as unlit.
  return gdImageGetPixel(images.Image(), x, y) == images.Black();
}

int BlackInRows(const ImageWriter& images, int y0, int y1, int x0, int x1)
{
  // Both ranges include their ends, and each true from Black adds 1. A result of 0 therefore
  // proves the whole rectangle free of black.
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x)
      n += Black(images, x, y);
  }
  return n;
}

// True when the label text drawn on white with the anchor "sc" at (x, y)
// appears in the image: the same lit pixels over its box.
bool HasLabel(const ImageWriter& images, int x, int y, const std::string& text)
{
  // The reference has the size of the tested image, so the same (x, y) addresses the same pixel in
  // both.
  ImageWriter reference;
  reference.CreateImage(gdImageSX(images.Image()), gdImageSY(images.Image()));
  reference.TextOnWhite(x, y, text, "sc");
  // DrawString gives back the width and height of the text in w and h, which set the box to
  // compare: centred on column x, with row y as its lowest row.
  int w = 0, h = 0;
  reference.DrawString(w, h, text, 0, 0);
  for (int j = y - h; j <= y; ++j) {
    for (int i = x - w / 2; i <= x - w / 2 + w; ++i) {
      // Differences count both ways: a missing pixel of the label fails, and so does a curve or
      // frame that crosses its box.
      if (Black(reference, i, j) != Black(images, i, j))
        return false;
    }
  }
  return true;
}

// Window of the diagrams (hand calculation): L = 24, R = 380, T = 15,
// B = 142.5 pixels; y = 0 on row 79, y = +1 on row 15, y = -1 on row 143.
TEST(StrengthDiagram, MainMomentBelowTheAxisWithItsPeakLabel)
{
  // The expected peaks agree with a 6 m simply supported beam under 30 kN/m: 30 x 36 / 8 = 135 kN
  // m at mid-span and 30 x 6 / 2 = 90 kN at the ends.
  ConcreteDesign design;
  LoadBeam(design);
  ASSERT_EQ(design.PaintStrengthDiagram(2), 0);
  const ImageWriter& images = design.imageWriter;
  EXPECT_EQ(gdImageSX(images.Image()), 400);
  EXPECT_EQ(gdImageSY(images.Image()), 150);
  // The axis is two pixels thick, rows 79 and 80, over columns 24 to 380 with both ends included.
  for (int x = 24; x <= 380; ++x) {
    EXPECT_TRUE(Black(images, x, 79)) << x;
    EXPECT_TRUE(Black(images, x, 80)) << x;
  }
  // One column further out on either side must be free, which pins the ends of the axis exactly.
  EXPECT_FALSE(Black(images, 23, 79));
  EXPECT_FALSE(Black(images, 381, 80));
  // Curve B reaches -Mmax/S = -1 at mid-span (column 202) with "135" above.
  EXPECT_TRUE(Black(images, 202, 143));
  // The label is anchored two rows above the point it names, 141 for a peak on row 143.
  EXPECT_TRUE(HasLabel(images, 202, 141, "135"));
  // Curve A stays on the axis: nothing between the title and the axis.
  EXPECT_EQ(BlackInRows(images, 20, 78, 1, 398), 0);
  // Frame.
  EXPECT_TRUE(Black(images, 0, 2) && Black(images, 399, 147));
}

TEST(StrengthDiagram, ShearAboveThenBelowWithEndLabels)
{
  // Kind 4 is the shear. It changes sign along the beam, so both extremes are labelled, each at
  // its own end and with its own sign.
  ConcreteDesign design;
  LoadBeam(design);
  // The extreme is in newtons, while the label below shows it in kilonewtons: 90e3 becomes "90".
  EXPECT_NEAR(design.GiveShearExtreme(), 90e3, 1e-6);
  ASSERT_EQ(design.PaintStrengthDiagram(4), 0);
  const ImageWriter& images = design.imageWriter;
  // The positive end touches the top of the window, y = +1 on row 15, and the negative end the
  // bottom, y = -1 on row 143. Each label again sits two rows higher.
  EXPECT_TRUE(Black(images, 24, 15));
  EXPECT_TRUE(HasLabel(images, 24, 13, "90"));
  EXPECT_TRUE(Black(images, 380, 143));
  EXPECT_TRUE(HasLabel(images, 380, 141, "-90"));
}

TEST(StrengthDiagram, AxialTensionIsClippedOffCurveA)
{
  // A constant axial force of 50 kN is its own maximum, so the scaled curve is a level line at y =
  // -1, row 143, over the full width.
  ConcreteDesign design;
  LoadBeam(design, 50e3);
  ASSERT_EQ(design.PaintStrengthDiagram(1), 0);
  const ImageWriter& images = design.imageWriter;
  // Rows 20 to 78 lie between the title and the axis. Black there would mean that the tension had
  // also been drawn on the upper side.
  EXPECT_EQ(BlackInRows(images, 20, 78, 1, 398), 0);
  for (int x = 24; x <= 380; ++x)
    EXPECT_TRUE(Black(images, x, 143)) << x;
  // With all points equal the label goes to the first one, column 24, not to mid-span.
  EXPECT_TRUE(HasLabel(images, 24, 141, "50"));
}

TEST(StrengthDiagram, ZeroQuantitiesAndUnknownKindsGiveNoImage)
{
  // Kinds 1 and 3 are the axial force and the secondary moment, both zero in this beam. Kinds 0
  // and 5 lie on either side of the range 1 to 4. Either reason gives the return value 1 and
  // leaves no image behind.
  ConcreteDesign design;
  LoadBeam(design);
  for (int kind : {0, 1, 3, 5}) {
    EXPECT_EQ(design.PaintStrengthDiagram(kind), 1) << kind;
    EXPECT_EQ(design.imageWriter.Image(), nullptr);
  }
}

// Fixture for the tables. The scratch directory is declared before the design, so it is
// constructed first and destroyed last and exists as long as the design may use it.
struct Report {
  ScratchDir dir;
  ConcreteDesign design;

  // Images and report share the base path "run": the pictures are then found in "timages" beside
  // run.html, which is how the report's relative links name them.
  Report() { EXPECT_EQ(design.imageWriter.SetImagesDirectory(dir / "run"), 0); }

  // The report text that f writes.
  template <typename Write>
  std::string Text(Write f)
  {
    {
      // The inner block destroys the writer before the file is read back, so nothing it still
      // holds at the end of f is missed.
      FormatWriter writer("", dir / "run", "");
      f(writer);
    }
    return ReadText(dir / "run.html");
  }
};

TEST(ForcesTable, SeveralResultPointsGetDiagramsForTheNonZeroForces)
{
  // A force that varies along the bar has no single value to print, so its cell refers to the
  // diagram ("ver graf."), while a zero force prints 0.0 and gets no picture.
  Report r;
  LoadBeam(r.design);
  const std::string text = r.Text([&](FormatWriter& w) { EXPECT_EQ(r.design.WriteForcesTable(w), 0); });
  // The comparison covers the whole text, so a changed line break or the order of the images fails
  // too. The image numbers count the pictures made: main moment and shear are kinds 2 and 4 but
  // files 1 and 2.
  EXPECT_EQ(text,
            "<p align=\"center\"><strong>Esfuerzos sobre la secci&oacute;n</strong></p>\n"
            "<table border=1 align=left>\n"
            "<tr><td>Esfuerzo axil<td>Momento principal(Mz')<td>Momento secundario(My')<td>Cortante</tr>"
            "<tr><td>0.0<td>ver graf.<td>0.0<td>ver graf.</tr>"
            "</table>\n<br clear=all>"
            "<img src=\"timages/section1.jpg\" align=\"center\">"
            "<img src=\"timages/section2.jpg\" align=\"center\">");
  for (const char* name : {"section1.jpg", "section2.jpg"})
    EXPECT_EQ(JpegSize(r.dir / "timages/" + name), std::make_pair(400, 150)) << name;
  // The two zero forces must not use up a number or leave a file.
  EXPECT_FALSE(std::filesystem::exists(r.dir / "timages/section3.jpg"));
}

TEST(ForcesTable, OneResultPointAndShells)
{
  // With a single result point the values themselves go into the cells, with sign and unit, and no
  // diagram is made.
  Report r;
  r.design.length = 2.0;
  // Main axis 1 makes My' the main moment, so v[4] lands in the main column and v[5] in the
  // secondary one. The titles of the two columns change places with them.
  r.design.mainAxis = 1;
  AddUltimateCase(r.design, [](double, double v[6]) {
    v[0] = -100e3;
    v[4] = 50e3;
    v[5] = -2.5e3;
    v[2] = 20e3;
  });
  std::string text = r.Text([&](FormatWriter& w) { EXPECT_EQ(r.design.WriteForcesTable(w), 0); });
  EXPECT_NE(text.find("<tr><td>Esfuerzo axil<td>Momento principal(My')<td>Momento secundario(Mz')<td>Cortante</tr>"
                      "<tr><td>-100kN<td>50kN&middot;m<td>-2.5kN&middot;m<td>20kN</tr>"),
            std::string::npos)
      << text;
  // Shell mode on the same forces: the units become per metre and the column of the secondary
  // moment disappears, so the -2.5 is no longer shown.
  r.design.shellMode = 1;
  text = r.Text([&](FormatWriter& w) { r.design.WriteForcesTable(w); });
  EXPECT_NE(text.find("<tr><td>Esfuerzo axil<td>Momento (Mx')<td>Cortante</tr>"
                      "<tr><td>-100kN/m<td>50kN&middot;m/m<td>20kN/m</tr>"),
            std::string::npos)
      << text;
  EXPECT_FALSE(std::filesystem::exists(r.dir / "timages/section1.jpg"));
}

TEST(ForcesTable, NoImagesWithoutAReportAndNoneAfterAFailure)
{
  // Two ways to end without pictures: a writer that is switched off, which still returns 0, and an
  // images directory that is gone, which returns -1.
  Report r;
  LoadBeam(r.design);
  r.Text([&](FormatWriter& w) {
    // DeActivate and PopActive go in pairs. The second restores the state from before the first.
    w.DeActivate();
    EXPECT_EQ(r.design.WriteForcesTable(w), 0);
    w.PopActive();
  });
  // is_empty throws when the directory does not exist, so this also shows that it was created
  // although nothing was stored in it.
  EXPECT_TRUE(std::filesystem::is_empty(r.dir / "timages"));

  // remove deletes only an empty directory, which the check above has just established. The next
  // image then has no place to go, and the report must not link to it.
  std::filesystem::remove(r.dir / "timages");
  const std::string text = r.Text([&](FormatWriter& w) { EXPECT_EQ(r.design.WriteForcesTable(w), -1); });
  EXPECT_EQ(text.find("<img"), std::string::npos);
}

// One check section 0.30 x 0.50 of a 6 m bar: bottom 2 x 12 + 3 x 16
// (8.29 cm2), top 2 x 12 (2.26 cm2), each as designed, 2 8 mm legs at
// 10 cm, and the given coefficients.
struct Tables : Report {
  // Short name for the section under test, bound to the design of the base, which is complete by
  // the time this member is initialised.
  ConcreteSection& s = design.sections[0];

  Tables()
  {
    // Lengths are in metres and areas in m2, while the tables print centimetres: 0.035 appears as
    // 3.5cm and a required area of 2.0e-4 as 2cm2/m. Diameters are in millimetres.
    design.length = 6.0;
    design.covering = 0.035;
    design.sectionCount = 1;
    design.memberClass = 3;
    design.bendingClass = 1;
    s.Init(1, 4, 1, &design, 3.0, 0.30, 0.50);
    // A layout is the number of groups, then the diameters, then the bars of each group: here two
    // groups, 2 of 12 mm and 3 of 16 mm.
    s.bottom = {2, {12, 16}, {2.0, 3.0}};
    s.top = {1, {12}, {2.0}};
    // The required areas equal those of the bars, so neither face falls short. A test that wants a
    // shortfall raises AsBot afterwards.
    s.AsBot = s.bottom.Area();
    s.AsTop = s.top.Area();
    s.bottomCover = 0.0425;
    s.topCover = 0.041;
    // The four coefficients differ, so the table shows which one ends up as the global
    // coefficient: the smallest, 1.5. The 10.0 also exercises the ">10.00" form.
    s.minimumSafety = 1.5;
    s.longitudinalSafety = 10.0;
    s.crackingSafety = 3.25;
    design.stirrups.legs = 2;
    design.stirrups.stirrupDiameter = 8;
    design.stirrups.stirrupSpacing = 0.10;
    design.stirrups.maxStirrupSpacing = 0.30;
    design.stirrups.requiredArea = 2.0e-4;
    design.stirrups.transverseSafety = 2.0;
  }

  std::string Text()
  {
    // This Text hides the template of the base, so the call must be qualified. Unqualified, lookup
    // would find only the version without parameters.
    return Report::Text([&](FormatWriter& w) { EXPECT_EQ(design.WritePropertiesTable(w), 0); });
  }
};

// HTML for the diameter sign in the report: the letter f in the Symbol font shows as phi.
const char Phi[] = "<tt><font face=\"Symbol\">f</font></tt>";

TEST(PropertiesTable, WholeTablesOfOneSection)
{
  // Pins the complete output for the untouched fixture, both inner tables and the frame around
  // them. The tests after it need to look only at the rows they influence.
  Tables t;
  const std::string f = Phi;
  EXPECT_EQ(t.Text(),
            "<table border=0>\n<tr><td>"
            "<p align=\"center\"><strong>Propiedades del elemento</strong></p>\n"
            "<table border=1 align=left>\n"
            "<tr><td>Longitud<td>6m</tr>\n"
            "<tr><td>Recubrimiento geom.<td>3.5cm</tr>\n"
            "<tr><td>A<sub>s,inf</sub><td>8.29cm<sup>2</sup><td>2" +
                f + "12,3" + f +
                "16</tr>\n"
                "<tr><td>A<sub>s,sup</sub><td>2.26cm<sup>2</sup><td>2" +
                f +
                "12</tr>\n"
                "<tr><td>Recubrimiento mec.<td>d'<sub>inf</sub>=4.25cm <td>d'<sub>sup</sub>=4.1cm</tr>\n"
                "<tr><td>Tipo de armado<td>A flexi&oacute;n<td width=110>No se considera arm. "
                "compresi&oacute;n</tr>\n"
                "<tr><td colspan=3><strong>Armadura transversal</strong></tr>\n"
                "<tr><td rowspan=2>A<sub>t</sub><td>A<sub>t,min</sub>=2cm<sup>2</sup>/m"
                "<td rowspan=2>1e2r" +
                f +
                "8c/10cm\n</tr>"
                "<tr><td>Sep. max: 30cm</tr>\n"
                "</table>\n<td>\n<table border=1 align=left>\n"
                "<tr><td colspan=2><strong>Coeficientes adicionales de seguridad</strong></tr>\n"
                "<tr><td>Armadura m&iacute;nima longitudinal<td>1.50</tr>\n"
                "<tr><td>Armadura longitudinal<td>&gt;10.00</tr>\n"
                "<tr><td>Comprobaci&oacute;n fisuraci&oacute;n<td>3.25</tr>\n"
                "<tr><td>Armadura transversal<td>2.00</tr>\n"
                "<tr><td><strong>Coeficiente global<td>1.50</strong></tr>\n"
                "<tr><td colspan=2><strong>Nota:</strong>Coeficiente mayor o igual a 1.0 indica seguridad en la "
                "estructura</tr>\n"
                "</table>\n</table>\n");
}

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

TEST(PropertiesTable, RedRowsAndMissingCracking)
{
  // Minimum safety 0.99 falls below 1.0 and turns its row red. The cracking value -1 stands for no
  // service forces, so its row shows a text in place of a number.
  Tables t;
  t.s.minimumSafety = 0.99;
  t.s.crackingSafety = -1.0;
  t.s.compressionBarsCounted = 1;
  t.design.elementUse = ConcreteDesign::Support;
  const std::string text = t.Text();
  EXPECT_TRUE(Contains(text, "<font color=\"red\"><tr><td>Armadura m&iacute;nima longitudinal<td>0.99</tr>\n</font>"));
  EXPECT_TRUE(Contains(text,
                       "<font color=\"red\"><tr><td>Comprobaci&oacute;n fisuraci&oacute;n<td>N/A (no hay esf. "
                       "serv.)</tr>\n</font>"));
  // The cracking -1 stays out: the global coefficient is the 0.99.
  EXPECT_TRUE(Contains(text, "<font color=\"red\"><tr><td><strong>Coeficiente global<td>0.99</strong></tr>\n</font>"));
  EXPECT_TRUE(Contains(text, "<td>Pilar arm. sim&eacute;trica<td width=110>Se considera arm. compresi&oacute;n</tr>"));
  // Both faces have bars that cover their areas and the global coefficient is not above 0.99, so
  // there is no ground for the message about missing reinforcement.
  EXPECT_FALSE(Contains(text, "No se ha podido"));
}

TEST(PropertiesTable, ShortFallRowsAndMissingAreas)
{
  Tables t;
  // One cm2 more than the bars provide: 8.29 becomes 9.29. The area is still printed, but the bars
  // that no longer cover it give way to N/A and the row turns red.
  t.s.AsBot += 1e-4;
  // Diameter 0 means that no stirrups were found. Their cell shows a plain N/A while the
  // transverse coefficient is 2.0, and a red one further down, where it is 0.5.
  t.design.stirrups.stirrupDiameter = 0;
  std::string text = t.Text();
  EXPECT_TRUE(Contains(text,
                       "<font color=\"red\"><tr><td>A<sub>s,inf</sub><td>9.29cm<sup>2</sup><td><font "
                       "color=\"red\">N/A</font></tr></font>\n"));
  EXPECT_TRUE(
      Contains(text, "<font color=\"red\"><tr><td colspan=2>No se ha podido calcular la armadura</tr>\n</font>"));
  EXPECT_TRUE(Contains(text, "<td rowspan=2>N/A\n</tr>"));

  // An area of zero replaces the area itself by N/A, not only the bars. The shortfall of the
  // bottom face remains, so the message can disappear only because the coefficients of 0.5 pull
  // the global one down.
  t.s.AsTop = 0.0;
  t.s.longitudinalSafety = 0.5;
  t.design.stirrups.transverseSafety = 0.5;
  text = t.Text();
  EXPECT_TRUE(Contains(text,
                       "<tr><td>A<sub>s,sup</sub><td><font color=\"red\">N/A</font><td><font "
                       "color=\"red\">N/A</font></tr>\n"));
  EXPECT_TRUE(Contains(text, "<td rowspan=2><font color=\"red\">N/A</font>\n</tr>"));
  // Only while the global coefficient is above 0.99.
  EXPECT_FALSE(Contains(text, "No se ha podido"));
}

TEST(PropertiesTable, SectionsSymmetricBarsAndColumns)
{
  Tables t;
  // With more than one section each gets a heading, in the properties table over three columns and
  // in the table of coefficients over two.
  t.design.sectionCount = 2;
  t.design.memberClass = 2;
  t.design.bendingClass = 3;
  ConcreteSection& second = t.design.sections[1];
  // Starts from the first section, so the two differ only in what the lines below set.
  second = t.s;
  second.arrangement = 3;
  second.top = {2, {12, 16}, {2.0, 2.0}};
  second.AsTop = second.top.Area();
  const std::string text = t.Text();
  EXPECT_TRUE(Contains(text, "<tr><td colspan=3><strong>Secci&oacute;n: 1</strong></tr>\n"));
  EXPECT_TRUE(Contains(text, "<tr><td colspan=3><strong>Secci&oacute;n: 2</strong></tr>\n"));
  EXPECT_TRUE(Contains(text, "<tr><td colspan=2><strong>Secci&oacute;n: 2</strong></tr>\n"));
  // 2 x 2 x 16: 8.04 cm2 along the sides.
  EXPECT_TRUE(Contains(text, "<tr><td>A<sub>s,med</sub><td>8.04cm<sup>2</sup><td>Sim&eacute;trica</tr>\n"));
  EXPECT_TRUE(Contains(text, "<tr><td>Tipo de armado<td>Sim&eacute;trico</tr>\n"));
}

TEST(PropertiesTable, KindsOfReinforcement)
{
  // The names are Latin-1 bytes, \xF3 for o with acute and \xE9 for e with acute. The report
  // writer turns them into the entities seen in the tables above.
  EXPECT_STREQ(ReinforcementKind(0, 1), "A flexi\xF3n");
  EXPECT_STREQ(ReinforcementKind(0, 2), "A flexi\xF3n");
  EXPECT_STREQ(ReinforcementKind(0, 3), "Sim\xE9trico");
  EXPECT_STREQ(ReinforcementKind(1, 1), "Pilar arm. sim\xE9trica");
  EXPECT_STREQ(ReinforcementKind(3, 0), "Viga sec. extremos");
  EXPECT_STREQ(ReinforcementKind(6, 0), "L\xE1mina");
  EXPECT_STREQ(ReinforcementKind(7, 0), "Muro");
}

}  // namespace
}  // namespace strakon
