// The concrete design's DXF drawing read back by an independent DXF reader
// (ezdxf, Debian python3-ezdxf, run with the system interpreter).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/dxfwriter.h"
#include "strakon/concrete/report/report_testing.h"
#include "tests/e2erun.h"

namespace {

constexpr char Python[] = "/usr/bin/python3";

std::string Output(const std::string& command)
{
  std::string text;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p)
    return text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p))
    text += buffer;
  pclose(p);
  return text;
}

bool HaveEzdxf()
{
  return std::system((std::string(Python) + " -c 'import ezdxf' 2>/dev/null").c_str()) == 0;
}

// The listing of tests/dxfread.py.
std::string ReadBack(const std::string& path)
{
  return Output(std::string(Python) + " " EXAMPLES_DIR "/../tests/dxfread.py '" + path + "'");
}

TEST(ConcreteDxf, ReadByEzdxf)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const e2e::fs::path dir = e2e::ScratchDir("concrete", "dxf");
  const std::string path = (dir / "tmp_concrete.dxf").string();
  {
    strakon::DxfWriter dxf(std::fopen(path.c_str(), "w"));
    ASSERT_TRUE(dxf.IsOpen());
    dxf.WriteHeader();
    dxf.WriteLine(0.0, 0.0, 1.0, 2.0, 0);
    dxf.WriteCircle(0.5, 0.5, 0.25, 1);
    dxf.WriteArc(0.0, 0.0, 1.0, std::numbers::pi / 2, std::numbers::pi, 2);
    dxf.WriteMText("%%c12", 0.1, 0.2, 0.04, 1, 5);
    dxf.WriteObjects();
  }
  EXPECT_EQ(ReadBack(path),
            "LINE grosor2 (0.0, 0.0, 0.0) (1.0, 2.0, 0.0)\n"
            "CIRCLE grosor1 (0.5, 0.5, 0.0) 0.25\n"
            "ARC grosor2 (0.0, 0.0, 0.0) 1.0 90.0 180.0\n"
            "MTEXT 0 (0.1, 0.2, 0.0) 0.04 1 {\\fTimes New Roman|b0|i0|c0|p18;%%c12}\n"
            "layers 0 discontinua grosor2 grosor1\n"
            "errors 0\n");
}

// One entity line of the listing: kind, layer, the numbers in order, text.
struct Listed {
  std::string kind, layer;
  std::vector<double> v;
  std::string line;
};

std::vector<Listed> Entities(const std::string& listing)
{
  std::vector<Listed> out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    Listed e;
    e.line = line;
    std::string numbers = line;
    for (char& c : numbers) {
      if (c == '(' || c == ')' || c == ',')
        c = ' ';
    }
    std::istringstream s(numbers);
    s >> e.kind >> e.layer;
    if (e.kind != "LINE" && e.kind != "CIRCLE" && e.kind != "ARC")
      continue;
    for (double x; s >> x;)
      e.v.push_back(x);
    out.push_back(e);
  }
  return out;
}

// Bars per diameter (mm) of each of the three sections.
using SectionBars = std::array<std::map<int, int>, 3>;

// Reads one element's drawings from the listing: the elevation of a 6 m bar
// at x = 0 (its axes and their arrow heads stand 30 to 33 pixels, 0.62 m, to
// its left), then three sections 0.30 wide at x = 9.0, 9.45 and 9.90.
// Expects every line of the elevation and every circle and arc of a section
// within its drawing, four stirrup corners per section on "grosor2" (the
// top-left one first, from 90 to 180 degrees) and the bars on "grosor1";
// gives the circles per diameter (radius = d/2000) of each section.
SectionBars ExpectElementDrawings(const std::string& listing)
{
  SectionBars circles;
  int arcs[3] = {};
  for (const Listed& e : Entities(listing)) {
    if (e.kind == "LINE" && e.v[0] < 7.0) {
      EXPECT_GE(std::min(e.v[0], e.v[3]), -0.62) << e.line;
      EXPECT_LE(std::max(e.v[0], e.v[3]), 6.5) << e.line;
    }
    if (e.kind != "CIRCLE" && e.kind != "ARC")
      continue;
    const int i = static_cast<int>((e.v[0] - 9.0) / 0.45);
    if (i < 0 || i > 2) {
      ADD_FAILURE() << e.line;
      continue;
    }
    const double left = 9.0 + 0.45 * i;
    EXPECT_GT(e.v[0] - e.v[3], left) << e.line;
    EXPECT_LT(e.v[0] + e.v[3], left + 0.30) << e.line;
    if (e.kind == "CIRCLE") {
      EXPECT_EQ(e.layer, "grosor1");
      ++circles[i][static_cast<int>(std::lround(e.v[3] * 2000))];
    } else {
      EXPECT_EQ(e.layer, "grosor2");
      if (arcs[i]++ == 0) {
        EXPECT_EQ(std::vector<double>(e.v.begin() + 4, e.v.end()), (std::vector<double>{90.0, 180.0})) << e.line;
      }
    }
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(arcs[i], 4) << "section " << i + 1;
  return circles;
}

// The example beam (6 m, 0.30 x 0.50, 30 and 20 kN/m ULS) designed in three
// sections, with 2 8 mm stirrup legs at 10 cm, drawn as the element report
// draws it: strength diagrams, elevation, then the sections.
TEST(ConcreteDxf, BeamDrawingsReadByEzdxf)
{
  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const e2e::fs::path dir = e2e::ScratchDir("concrete", "beam_dxf");
  SectionBars bars;
  {
    strakon::ConcreteDesign design;
    strakon::LoadBeam(design);
    design.fck = 25e6;
    design.fyk = 500e6;
    design.longitudinalDiameters = {12, 16, 20, 25};
    ASSERT_EQ(design.imageWriter.SetImagesDirectory((dir / "beam").string()), 0);
    strakon::FormatWriter report("", (dir / "beam").string(), "");
    report.DeActivate();
    ASSERT_EQ(design.ChooseSections(report), 0);
    ASSERT_EQ(design.sectionCount, 3);
    for (int i = 0; i < 3; ++i) {
      strakon::ConcreteSection& s = design.sections[i];
      s.CalcMinimumLongitudinal(design.maxAxial, 1, report);
      s.CheckNormalForces(1, report);
      s.UpdateAreas();
      for (const strakon::BarLayout* face : {&s.top, &s.bottom}) {
        for (int g = 0; g < face->count; ++g)
          bars[i][face->diameter[g]] += strakon::WholeBars(face->bars[g]);
      }
    }
    report.PopActive();
    design.stirrups.legs = 2;
    design.stirrups.stirrupDiameter = 8;
    design.stirrups.stirrupSpacing = 0.10;
    ASSERT_EQ(design.WriteForcesTable(report), 0);
    ASSERT_EQ(design.DrawElevation(report, "center"), 0);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(design.sections[i].DrawSection(report, "center"), 0);
  }
  // Moment and shear diagrams (N and the secondary moment are zero), the
  // elevation, the three sections.
  const std::string html = e2e::ReadText(dir / "beam.html");
  std::size_t at = 0;
  for (int n = 1; n <= 6; ++n) {
    at = html.find("<img src=\"timages/section" + std::to_string(n) + ".jpg\" align=\"center\">", at);
    EXPECT_NE(at, std::string::npos) << n;
  }
  EXPECT_FALSE(e2e::fs::exists(dir / "timages/section7.jpg"));

  const std::string listing = ReadBack((dir / "tmp_concrete.dxf").string());
  EXPECT_NE(listing.find("{\\fTimes New Roman|b0|i0|c0|p18;1e2r%%c8c/10cm}"), std::string::npos);
  EXPECT_NE(listing.find("errors 0\n"), std::string::npos);
  const SectionBars circles = ExpectElementDrawings(listing);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(bars[i].empty()) << "section " << i + 1;
    EXPECT_EQ(circles[i], bars[i]) << "section " << i + 1;
  }
}

}  // namespace

namespace {

// Bars per diameter of a results line "SectionN As=nDd,... A's=nDd,... At=...".
std::map<int, int> ResultBars(const std::string& line)
{
  std::map<int, int> bars;
  std::string faces = line.substr(0, line.find(" At="));
  for (char& c : faces) {
    if (c == ',' || c == '=')
      c = ' ';
  }
  std::istringstream groups(faces);
  for (std::string g; groups >> g;) {
    int n = 0, d = 0;
    if (std::sscanf(g.c_str(), "%dD%d", &n, &d) == 2)
      bars[d] += n;
  }
  return bars;
}

// strakon -c on the bundled beam: the images in report order with their
// sizes, and the DXF drawing beside the report read back with ezdxf.
TEST(ConcreteDxf, BundledBeamEndToEnd)
{
  const e2e::fs::path beam = EXAMPLES_DIR "/strakon/concrete/beam.dat";
  const e2e::fs::path dir = e2e::ScratchDir("concrete", "beam_run");
  e2e::fs::copy_file(beam, dir / "beam.dat");
  ASSERT_EQ(e2e::RunIn(dir, "'" BIN_DIR "/strakon' -c beam.dat >stdout.txt 2>stderr.txt"), 0);

  const std::string html = e2e::ReadText(dir / "beam.html");
  EXPECT_EQ(html.find("no disponibles"), std::string::npos);
  const std::pair<const char*, std::pair<int, int>> images[] = {
      {"section1", {400, 150}},   {"section2", {400, 150}},   {"section3", {400, 200}},
      {"section4", {300, 300}},   {"section5", {300, 300}},   {"section6", {300, 300}},
      {"iterdiagr1", {420, 300}}, {"iterdiagr2", {420, 300}}, {"iterdiagr3", {420, 300}}};
  std::size_t at = 0;
  for (const auto& [name, size] : images) {
    at = html.find(std::string("<img src=\"timages/") + name + ".jpg\"", at);
    EXPECT_NE(at, std::string::npos) << name;
    EXPECT_EQ(strakon::JpegSize((dir / "timages" / (std::string(name) + ".jpg")).string()), size) << name;
  }
  EXPECT_FALSE(e2e::fs::exists(dir / "timages/section7.jpg"));

  if (!HaveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  SectionBars bars;
  int n = 0;
  std::string stirrups;
  std::istringstream results(e2e::ReadText(dir / "beam.res"));
  for (std::string line; std::getline(results, line);) {
    if (line.rfind("Section", 0) != 0 || n == 3)
      continue;
    bars[n++] = ResultBars(line);
    int legs = 0, d = 0, spacing = 0;
    const std::size_t at = line.find("At=");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "At=%dD%dc/%dcm", &legs, &d, &spacing), 3) << line;
    stirrups = "1e" + std::to_string(legs) + "r%%c" + std::to_string(d) + "c/" + std::to_string(spacing) + "cm";
  }
  ASSERT_EQ(n, 3);
  const std::string listing = ReadBack((dir / "tmp_concrete.dxf").string());
  EXPECT_NE(listing.find("{\\fTimes New Roman|b0|i0|c0|p18;" + stirrups + "}"), std::string::npos) << stirrups;
  EXPECT_EQ(ExpectElementDrawings(listing), bars);
}

}  // namespace
