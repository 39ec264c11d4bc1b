// strakon's steel bar check run as a process on the steelframe example: the
// resistance factors in the Vistrel results against a hand calculation from
// the catalogue values of the profile, the ranges table, and the HTML report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

// The values of the first "Resistance_factor" block of the text results, by
// element, and the analysis name of the block.
std::map<int, double> ResistanceFactors(const fs::path& results, std::string& analysis)
{
  std::map<int, double> factors;
  for (const Block& b : ReadTextResults(results)) {
    if (b.name != "Resistance_factor")
      continue;
    analysis = b.analysis;
    for (const auto& [elem, v] : b.rows)
      factors[elem] = v.at(0);
    break;
  }
  return factors;
}

// The cells of the report's table row of an element.
std::vector<std::string> ReportRow(const std::string& report, int elem)
{
  const std::string start = "<tr><td>" + std::to_string(elem) + "<td>";
  const std::size_t at = report.find(start);
  if (at == std::string::npos)
    return {};
  const std::size_t from = at + start.size();
  const std::string row = report.substr(from, report.find("</tr>", at) - from);
  std::vector<std::string> cells;
  for (std::size_t p = 0, q; p != std::string::npos; p = q == std::string::npos ? q : q + 4) {
    q = row.find("<td>", p);
    cells.push_back(row.substr(p, q == std::string::npos ? q : q - p));
  }
  return cells;
}

int Count(const std::string& text, const std::string& what)
{
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

// Example: IPE-200 (A 0.00285 m2, Iy 1.94e-5 m4, Iz 1.42e-6 m4, widths 0.1 x
// 0.2 m with the centroid in the middle, Atz 0.00112 m2), grade A42 (fy
// 254.8 MPa); tip loads Fx 50 kN, Fy 1 kN, Fz -10 kN at x = 2 m; elements
// of 0.5 m. Each element governs at its end nearer the support, x = 0.5 (k - 1).
constexpr double A = 0.00285, Wy = 1.94e-5 / 0.1, Wz = 1.42e-6 / 0.05, Atz = 0.00112, Fy = 254.8e6;
constexpr double N = 50000.0, Py = 1000.0, Pz = 10000.0, L = 2.0;

double HandFactor(int elem, double scale = 1.0)
{
  const double x = 0.5 * (elem - 1);
  const double sx = scale * (N / A + Pz * (L - x) / Wy + Py * (L - x) / Wz);
  return std::max(sx, std::sqrt(3.0) * scale * Pz / Atz) / Fy;
}

TEST(StrakonSteel, ExampleFactorsAndReportFollowTheHandCalculation)
{
  const fs::path dir = ScratchDir("strakon_steel", "example");
  CopyExample("steelframe", dir, "steel.dat");
  ASSERT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
  const std::string results = ReadText(dir / "steel.moravel.res");
  EXPECT_NE(results.find("ResultRangesTable \"Resistance_factor\"\n"
                         " 0 - 0.9 : \"Very safe\"\n"
                         " 0.9 - 1 : \"Safe\"\n"
                         "1 - : \"NOT safe\"\n"
                         "End ResultRangesTable\n"
                         "Result \"Resistance_factor\" \"Max_Min\" 1 Scalar OnGaussPoints \"Beams1\"\n"
                         "ResultRangesTable \"Resistance_factor\"\n"
                         "ComponentNames \"Resistance_factor\"\n"),
            std::string::npos);
  // Full (the first case) governs over Half; the factor is Sx / fy.
  std::string analysis;
  const std::map<int, double> factors = ResistanceFactors(dir / "steel.moravel.res", analysis);
  EXPECT_EQ(analysis, "Max_Min");
  ASSERT_EQ(factors.size(), 4u);
  for (const auto& [elem, f] : factors)
    EXPECT_NEAR(f, HandFactor(elem), 1e-5 * f) << elem;
  EXPECT_NEAR(HandFactor(1), 0.74984, 1e-5);

  const std::string report = ReadText(dir / "steel_steel.html");
  EXPECT_EQ(report.rfind("<html>\n<head>\n<title>Comprobaci&oacute;n de las barras met&aacute;licas</title>\n"
                         "</head>\n<body bgcolor=\"#FFFFFF\">\n"
                         "<h1>Comprobaci&oacute;n de las barras met&aacute;licas</h1>\n"
                         "<table border=1 align=center>\n"
                         "<b><tr><td>Num<td>L(m)<td>Perfil<td>Acero<td>N(N)<td>My(N&middot;m)<td>Mz(N&middot;m)"
                         "<td>Qy(N)<td>Qz(N)<td>T(N&middot;m)<td>Von Misses(Pa)<td>FS</tr></b>\n",
                         0),
            0u);
  for (int elem = 1; elem <= 4; ++elem) {
    SCOPED_TRACE(elem);
    const std::vector<std::string> cells = ReportRow(report, elem);
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(cells[0], "0.5");
    EXPECT_EQ(cells[1], "IPE-200");
    EXPECT_EQ(cells[2], "A42");
    const double x = 0.5 * (elem - 1);
    // N, My, Mz, Qy, Qz, T by size, then the Von Mises stress ("%.4g") and
    // the factor ("%.3g").
    const double expected[] = {N, Pz * (L - x), Py * (L - x), Py, Pz, 0.0, HandFactor(elem) * Fy, HandFactor(elem)};
    for (int i = 0; i < 8; ++i)
      EXPECT_NEAR(std::fabs(std::stod(cells[3 + i])), expected[i], (i < 7 ? 5e-4 : 5e-3) * expected[i]) << i;
  }
  EXPECT_EQ(Count(report, " CUMPLE</p>\n"), 4);
  EXPECT_EQ(Count(report, "NO CUMPLE"), 0);
  EXPECT_NE(report.find("<h3>C&aacute;lculo de una barra. Elemento 1 Perfil IPE-200</h3>\n"
                        "<p>A=0.00285m<sup>2</sup></p>\n<p>Iy=1.94e-05m<sup>4</sup></p>\n"
                        "<p>Iz=1.42e-06m<sup>4</sup></p>\n"
                        "<p>Wy=Iy/Zg=1.94e-05/0.1=0.000194m<sup>3</sup></p>\n"
                        "<p>Wz=Iz/Yg=1.42e-06/0.05=2.84e-05m<sup>3</sup></p>\n"),
            std::string::npos);
  EXPECT_NE(report.find("=1.91e+08Pa &lt; 2.55e+08Pa CUMPLE</p>\n"), std::string::npos);
  EXPECT_NE(report.find("</table><br clear=all><h2>Comentarios</h2>\n<ul><li><font color=\"red\">No</font> se ha "
                        "considerado an&aacute;lisis P-DELTA."),
            std::string::npos);
  EXPECT_NE(report.find("<tr><td>A37<td>A42<td>A52</tr><tr><td>2.35e+08Pa<td>2.55e+08Pa<td>3.53e+08Pa"
                        "</tr></table></center></li>\n"
                        "<li>Un factor menor que 1.0 indica seguridad en la barra</li>\n</ul><h3>"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 16), "\n</body>\n</html>");
}

TEST(StrakonSteel, VariantsOfTheExample)
{
  const struct {
    const char* name;
    std::map<std::string, std::string> replace;
    const char* analysis;
    double scale;  // of the loads behind the kept factor; 0: not compared
    const char* inReport;
  } cases[] = {
      // Without active combined load cases the one case is "Estatic".
      {"single", {{"active", ""}}, "Estatic", 1.0, "<td>N(N)<td>"},
      // Half first, Full last: the kept point is still Full's.
      {"order", {{"1.0, Tip", "0.5, Tip"}, {"0.5, Tip", "1.0, Tip"}}, "Max_Min", 1.0, "<td>A42<td>"},
      {"pdelta",
       {{"WriteAsciiResults", "WriteAsciiResults\nConsiderPDelta"}},
       "Max_Min",
       0.0,
       "<ul><li>Se ha considerado an&aacute;lisis P-DELTA. Por tanto los efectos de segundo orden van incluidos en "
       "dicho an&aacute;lisis</li>\n"},
      // Results in kN and MPa: forces, stresses and yield stresses follow.
      {"units",
       {{"WriteAsciiResults", "WriteAsciiResults\nunits_names\nkNm kN m MPa 1000 1 1e6\nend\nunits_res kNm"}},
       "Max_Min",
       1.0,
       "<tr><td>1<td>0.5<td>IPE-200<td>A42<td>50<td>-20<td>2<td>-1<td>10<td>0<td>191.1<td>0.75</tr>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = ScratchDir("strakon_steel", c.name);
    CopyExample("steelframe", dir, "steel.dat", c.replace);
    ASSERT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
    std::string analysis;
    const std::map<int, double> factors = ResistanceFactors(dir / "steel.moravel.res", analysis);
    EXPECT_EQ(analysis, c.analysis);
    ASSERT_EQ(factors.size(), 4u);
    if (c.scale > 0.0) {
      EXPECT_NEAR(factors.at(1), HandFactor(1, c.scale), 1e-5);
    }
    EXPECT_NE(ReadText(dir / "steel_steel.html").find(c.inReport), std::string::npos);
  }
}

// The comments say once, beside the P-Delta remark, that the factor is a
// check of cross-section stresses and what it leaves out: with or without
// P-Delta, for bars that hold and for bars that do not.
TEST(StrakonSteel, ReportSaysItChecksCrossSectionStressesOnly)
{
  const std::string note =
      "<li><font color=\"red\">Solo</font> se comprueban las tensiones de la secci&oacute;n: el factor de "
      "resistencia <font color=\"red\">No</font> incluye el pandeo por flexi&oacute;n ni el pandeo lateral por "
      "torsi&oacute;n, ni la interacci&oacute;n del cortante con la flexi&oacute;n; los efectos de segundo orden "
      "solo entran con el an&aacute;lisis P-DELTA</li>\n";
  const struct {
    const char* name;
    Edits edits;
  } cases[] = {
      {"plain", {}},
      {"pdelta", {{"WriteAsciiResults", "WriteAsciiResults\nConsiderPDelta"}}},
      {"overloaded", {{"5 50000 1000 -10000 0 0 0 name=Tip", "5 50000 3000 -30000 0 0 0 name=Tip"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = ScratchDir("strakon_steel", std::string("note_") + c.name);
    CopyExample("steelframe", dir, "steel.dat", c.edits);
    ASSERT_EQ(RunStrakon(dir, "-e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
    const std::string report = ReadText(dir / "steel_steel.html");
    EXPECT_EQ(Count(report, note), 1);
    // The second comment, after the P-Delta one.
    const std::size_t first = report.find("</li>\n", report.find("<h2>Comentarios</h2>\n<ul><li>"));
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(report.find(note), first + 6);
  }
}

TEST(StrakonSteel, OverloadedBarIsNotSafe)
{
  // Three times the lateral loads: elements 1 to 3 exceed fy, element 4
  // still holds.
  const fs::path dir = ScratchDir("strakon_steel", "overload");
  CopyExample("steelframe", dir, "steel.dat",
              {{"5 50000 1000 -10000 0 0 0 name=Tip", "5 50000 3000 -30000 0 0 0 name=Tip"}});
  ASSERT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
  std::string analysis;
  const std::map<int, double> factors = ResistanceFactors(dir / "steel.moravel.res", analysis);
  ASSERT_EQ(factors.size(), 4u);
  const double sx1 = N / A + 3 * (Pz * L / Wy + Py * L / Wz);
  const double sx4 = N / A + 3 * (Pz * 0.5 / Wy + Py * 0.5 / Wz);
  EXPECT_NEAR(factors.at(1), sx1 / Fy, 1e-5 * sx1 / Fy);
  EXPECT_GT(factors.at(1), 1.0);
  EXPECT_NEAR(factors.at(4), sx4 / Fy, 1e-5);
  EXPECT_LT(factors.at(4), 0.9);
  const std::string report = ReadText(dir / "steel_steel.html");
  EXPECT_EQ(Count(report, "<font color=\"red\"><p><tt><font face=\"Symbol\">s</font></tt><sub>von misses,max</sub>="),
            3);
  EXPECT_EQ(Count(report, " NO CUMPLE</p></font>\n"), 3);
  EXPECT_EQ(Count(report, "Pa CUMPLE</p>\n"), 1);
}

TEST(StrakonSteel, ModelWithoutSteelProfilesHasNoCheck)
{
  const fs::path dir = ScratchDir("strakon_steel", "plain");
  CopyExample("steelframe", dir, "steel.dat",
              {{"1 Section=IPE-200 Steel=A42", "1 E=2.1e11 Iy=1.94e-5 Iz=1.42e-6 G=8.1e10 J=6.67e-8 A=0.00285"}});
  ASSERT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
  EXPECT_EQ(ReadText(dir / "steel.moravel.res").find("Resistance_factor"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "steel_steel.html"));
}

TEST(StrakonSteel, ReportThatCannotBeWrittenIsFatal)
{
  const fs::path dir = ScratchDir("strakon_steel", "blocked");
  CopyExample("steelframe", dir, "steel.dat");
  fs::create_directory(dir / "steel_steel.html");
  EXPECT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 2);
  EXPECT_EQ(ReadText(dir / "steel.err"), "Error: could not write file: steel_steel.html\n");
}

}  // namespace

// The report of the bundled example is kept beside it, byte for byte.
TEST(StrakonSteel, ExampleReportAsKept)
{
  const fs::path dir = ScratchDir("strakon_steel", "kept");
  CopyExample("steelframe", dir, "steelframe.dat");
  ASSERT_EQ(RunStrakon(dir, "steelframe.dat"), 0);
  EXPECT_EQ(ReadText(dir / "steelframe_steel.html"),
            ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "steelframe" / "steelframe_steel.html"));
}

// Two beam meshes of steel profiles (the second, elements 11 to 14, on the
// same nodes) write one report: the rows of both meshes, then the comments,
// then the calculation sections of both; each mesh keeps its own block,
// which reaches the detailed results too. The two meshes share the load.
TEST(StrakonSteel, OneReportForEveryMesh)
{
  const fs::path dir = ScratchDir("strakon_steel", "meshes");
  CopyExample("steelframe", dir, "steel.dat",
              {{"combined_load_cases",
                "mesh\nMESH dimension = 3 ElemType Linear Nnode = 2\nCoordinates\nend coordinates\nElements\n"
                "11 1 2 1\n12 2 3 1\n13 3 4 1\n14 4 5 1\nend elements\ndetailed_results\n1 support\nend\n"
                "combined_load_cases"}});
  ASSERT_EQ(RunStrakon(dir, "-e steel.err steel.dat"), 0) << ReadText(dir / "steel.err");
  const std::string report = ReadText(dir / "steel_steel.html");
  EXPECT_EQ(Count(report, "<html>"), 1);
  const std::size_t comments = report.find("Comentarios");
  ASSERT_NE(comments, std::string::npos);
  for (int elem : {1, 2, 3, 4, 11, 12, 13, 14}) {
    const std::size_t row = report.find("<tr><td>" + std::to_string(elem) + "<td>");
    const std::size_t section = report.find("Elemento " + std::to_string(elem) + " Perfil");
    EXPECT_LT(row, comments) << elem;
    EXPECT_NE(section, std::string::npos) << elem;
    EXPECT_GT(section, comments) << elem;
  }
  EXPECT_LT(report.find("<tr><td>4<td>"), report.find("<tr><td>11<td>"));
  int blocks = 0;
  for (const Block& b : ReadTextResults(dir / "steel.moravel.res"))
    blocks += b.name == "Resistance_factor";
  EXPECT_EQ(blocks, 2);
  const std::string xml = ReadText(dir / "steel.detailed.xml");
  EXPECT_EQ(Count(xml, "name=\"Resistance_factor\""), 2);
  char line[96];
  std::snprintf(line, sizeof line, "<node id=\"1\" name=\"support\">%g</node>", HandFactor(1, 0.5));
  EXPECT_NE(xml.find(std::string("name=\"Resistance_factor\" units=\"\" components=\"Resistance_factor\">\n") + line),
            std::string::npos);
}
