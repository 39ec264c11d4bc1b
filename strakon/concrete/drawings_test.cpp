#include "strakon/concrete/drawings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/concrete/concrete_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// One DXF entity: its kind, layer and the values of its group codes.
struct Entity {
  std::string kind;
  std::string layer;
  std::map<int, std::string> codes;

  double operator[](int code) const { return std::stod(codes.at(code)); }
};

// The entities of a DXF file read as pairs of group code and value.
std::vector<Entity> ReadEntities(const std::string& path)
{
  std::istringstream in(ReadText(path));
  std::vector<Entity> out;
  std::string code, value;
  bool inside = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (c == 2 && value == "ENTITIES")
      inside = true;
    if (!inside)
      continue;
    if (c == 0) {
      if (value == "ENDSEC")
        break;
      out.push_back({value, "", {}});
    } else if (!out.empty()) {
      if (c == 8)
        out.back().layer = value;
      out.back().codes[c] = value;
    }
  }
  return out;
}

std::vector<Entity> Select(const std::vector<Entity>& all, const std::string& kind, const std::string& layer = "")
{
  std::vector<Entity> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out),
               [&](const Entity& e) { return e.kind == kind && (layer.empty() || e.layer == layer); });
  return out;
}

std::string MText(const std::string& text)
{
  return "{\\fTimes New Roman|b0|i0|c0|p18;" + text + "}";
}

bool HasMText(const std::vector<Entity>& all, const std::string& text)
{
  const std::vector<Entity> texts = Select(all, "MTEXT");
  return std::any_of(texts.begin(), texts.end(), [&](const Entity& e) { return e.codes.at(1) == MText(text); });
}

// Expects the entities' values of the codes, in order, within 1e-6 (the
// DXF's six decimals).
void ExpectValues(const std::vector<Entity>& entities, const std::vector<int>& codes,
                  const std::vector<std::vector<double>>& expected)
{
  ASSERT_EQ(entities.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (std::size_t j = 0; j < codes.size(); ++j)
      EXPECT_NEAR(entities[i][codes[j]], expected[i][j], 1e-6) << "entity " << i << " code " << codes[j];
  }
}

// Draws a section 0.30 x 0.50 with the cover 0.035: bottom 2 x 12 + 3 x 16,
// top 2 bars of topDiameter, each area as designed, and 2 8 mm stirrup legs
// at 10 cm, changed by adjust, into a report in dir; the DXF entities.
template <typename Adjust>
std::vector<Entity> DrawnSection(const ScratchDir& dir, int topDiameter, Adjust adjust)
{
  {
    SectionFixture f(4);
    f.section.bottom = {2, {12, 16}, {2.0, 3.0}};
    f.section.top = {1, {topDiameter}, {2.0}};
    f.section.AsBot = f.section.bottom.Area();
    f.section.AsTop = f.section.top.Area();
    f.design.stirrups.legs = 2;
    f.design.stirrups.stirrupDiameter = 8;
    f.design.stirrups.stirrupSpacing = 0.10;
    adjust(f);
    EXPECT_EQ(f.design.imageWriter.SetImagesDirectory(dir / "run"), 0);
    FormatWriter report("", dir / "run", "");
    EXPECT_EQ(f.section.DrawSection(report, "center"), 0);
    EXPECT_NEAR(f.design.imageWriter.dxfOffsetX, 0.45, 1e-12);  // 1.5 b
  }
  return ReadEntities(dir / "tmp_concrete.dxf");
}

void Unchanged(SectionFixture&) {}

TEST(Drawings, SectionWithBarsAndStirrup)
{
  ScratchDir dir;
  const std::vector<Entity> all = DrawnSection(dir, 12, Unchanged);
  EXPECT_EQ(JpegSize(dir / "timages/section1.jpg"), std::make_pair(300, 300));
  EXPECT_NE(ReadText(dir / "run.html").find("<img src=\"timages/section1.jpg\" align=\"center\">"), std::string::npos);

  // The bars where the placement rule puts them: the top row at
  // h - c - 0.006, the bottom row as in the placement example.
  ExpectValues(Select(all, "CIRCLE", "grosor1"), {10, 20, 40},
               {{0.041, 0.459, 0.006},
                {0.259, 0.459, 0.006},
                {0.041, 0.043, 0.006},
                {0.259, 0.043, 0.006},
                {0.0945, 0.043, 0.008},
                {0.2055, 0.043, 0.008},
                {0.150, 0.043, 0.008}});
  // Corner arcs on the cover line, Rt = Rb = 0.006: (c + R, h - c - R) etc.
  ExpectValues(Select(all, "ARC", "grosor2"), {10, 20, 40, 50, 51},
               {{0.041, 0.459, 0.006, 90, 180},
                {0.259, 0.459, 0.006, 0, 90},
                {0.041, 0.041, 0.006, 180, 270},
                {0.259, 0.041, 0.006, 270, 360}});
  // Four sides and the two lines of the hook; the hook's first line starts
  // at C + R (sin 30, cos 30) and runs 3R at -30 degrees.
  const std::vector<Entity> thick = Select(all, "LINE", "grosor2");
  ASSERT_EQ(thick.size(), 6u);
  ExpectValues({thick[0]}, {10, 20, 11, 21}, {{0.041, 0.035, 0.259, 0.035}});
  ExpectValues({thick[4]}, {10, 20, 11, 21},
               {{0.041 + 0.003, 0.459 + 0.006 * 0.8660254, 0.044 + 0.018 * 0.8660254, 0.459 + 0.0051962 - 0.009}});
  ExpectValues(Select(all, "LINE", "grosor1"), {10, 20, 11, 21},
               {{0, 0, 0, 0.5}, {0, 0.5, 0.3, 0.5}, {0.3, 0.5, 0.3, 0}, {0.3, 0, 0, 0}});
  for (const char* text : {"Secci\xF3n 1", "30cm", "50cm", "Z'", "Y'", "2%%c12", "2%%c12,3%%c16"})
    EXPECT_TRUE(HasMText(all, text)) << text;
}

TEST(Drawings, FourLegsAddTwoInnerLegs)
{
  ScratchDir dir;
  const std::vector<Entity> all = DrawnSection(dir, 20, [](SectionFixture& f) { f.design.stirrups.legs = 4; });
  const std::vector<Entity> thick = Select(all, "LINE", "grosor2");
  ASSERT_EQ(thick.size(), 8u);
  // AsTop <= AsBot: rho = Rt = 0.01; x = 0.045 + 0.21 j/3, moved out by rho.
  ExpectValues({thick[6], thick[7]}, {10, 20, 11, 21}, {{0.105, 0.041, 0.105, 0.455}, {0.195, 0.041, 0.195, 0.455}});
}

TEST(Drawings, SectionShortOfItsAreasShowsNoBars)
{
  ScratchDir dir;
  const std::vector<Entity> all = DrawnSection(dir, 12, [](SectionFixture& f) { f.section.AsBot += 1e-4; });
  EXPECT_TRUE(Select(all, "CIRCLE").empty());
  EXPECT_TRUE(Select(all, "ARC").empty());
  EXPECT_TRUE(Select(all, "LINE", "grosor2").empty());
  EXPECT_EQ(Select(all, "LINE", "grosor1").size(), 4u);
  EXPECT_TRUE(HasMText(all, "Secci\xF3n 1"));
  EXPECT_FALSE(HasMText(all, "2%%c12"));
}

// Draws the example beam (6 m, 0.50 deep) with three check sections at 3, 0 and
// 6 m: bottom bars governing at mid-span over 1..5 m, top bars at the
// supports from the start to 1.5 m and from 4.5 m to the end; 2 8 mm legs at
// stirrupSpacing. The DXF entities.
std::vector<Entity> DrawnBeam(const ScratchDir& dir, double stirrupSpacing)
{
  {
    ConcreteDesign design;
    LoadBeam(design);
    design.sectionCount = 3;
    const double xs[] = {3.0, 0.0, 6.0}, from[] = {1.0, -1.0, 4.5}, to[] = {5.0, 1.5, -1.0};
    for (int i = 0; i < 3; ++i) {
      ConcreteSection& s = design.sections[i];
      s.Init(i + 1, i == 0 ? 4 : 5, 2, &design, xs[i], 0.30, 0.50);
      s.top = {1, {12}, {2.0}};
      s.bottom = {1, {16}, {3.0}};
      s.AsTop = s.top.Area() * (i == 0 ? 1 : 3);
      s.AsBot = s.bottom.Area();
      s.xPosMin = from[i];
      s.xPosMax = to[i];
    }
    design.stirrups.legs = 2;
    design.stirrups.stirrupDiameter = 8;
    design.stirrups.stirrupSpacing = stirrupSpacing;
    EXPECT_EQ(design.imageWriter.SetImagesDirectory(dir / "run"), 0);
    FormatWriter report("", dir / "run", "");
    EXPECT_EQ(design.DrawElevation(report, "center"), 0);
    EXPECT_NEAR(design.imageWriter.dxfOffsetX, 9.0, 1e-12);  // 1.5 L
  }
  return ReadEntities(dir / "tmp_concrete.dxf");
}

TEST(Drawings, ElevationZonesHooksStirrupsAndMarks)
{
  ScratchDir dir;
  const std::vector<Entity> all = DrawnBeam(dir, 0.10);
  EXPECT_EQ(JpegSize(dir / "timages/section1.jpg"), std::make_pair(400, 200));

  const double c = 0.035, h = 0.5;
  // Thick: the mid-span zone 1..5 without hooks; the zone of section 2 from
  // the start (a' = c) with the left hook, ending at 1.5 without one; that
  // of section 3 to the end (e' = L - c) with the right hook.
  ExpectValues(Select(all, "LINE", "grosor2"), {10, 20, 11, 21},
               {{1.0, c, 5.0, c},
                {c, h - c, 1.5, h - c},
                {c, h - c, c, 0.6 * h},
                {4.5, h - c, 6.0 - c, h - c},
                {6.0 - c, h - c, 6.0 - c, 0.6 * h}});
  // Stirrups at 0.1, 0.2, ... 5.9 m from c - d to h - c + d.
  std::vector<Entity> stirrups;
  for (const Entity& e : Select(all, "LINE", "grosor1")) {
    if (std::abs(e[20] - (c - 0.008)) < 1e-6)
      stirrups.push_back(e);
  }
  ASSERT_EQ(stirrups.size(), 59u);
  EXPECT_NEAR(stirrups.front()[10], 0.1, 1e-6);
  EXPECT_NEAR(stirrups.back()[10], 5.9, 1e-6);
  EXPECT_NEAR(stirrups.back()[21], h - c + 0.008, 1e-6);
  for (const char* text : {"1e2r%%c8c/10cm", "Sec 1", "Sec 2", "Sec 3", "6m", "0.5m", "Y'", "X'"})
    EXPECT_TRUE(HasMText(all, text)) << text;
  // The bar's own lines lie on it; the axes stand 30 pixels to its left and
  // the last mark's leader 25 pixels past its end.
  for (const Entity& e : Select(all, "LINE", "grosor1")) {
    EXPECT_GE(std::min(e[10], e[11]), 0.0);
    EXPECT_LE(std::max(e[10], e[11]), 6.0);
  }
}

TEST(Drawings, ElevationWithZeroStirrupSpacingEnds)
{
  ScratchDir dir;
  const std::vector<Entity> all = DrawnBeam(dir, 0.0);
  EXPECT_FALSE(HasMText(all, "1e2r%%c8c/0cm"));
  for (const Entity& e : Select(all, "LINE", "grosor1"))
    EXPECT_GT(std::abs(e[20] - (0.035 - 0.008)), 1e-6);
  EXPECT_EQ(JpegSize(dir / "timages/section1.jpg"), std::make_pair(400, 200));
}

}  // namespace
}  // namespace strakon
