// strakon on solids: a unit cube of hexahedra or tetrahedra pressed by a
// prescribed shortening between rollers is in uniaxial stress, the same at
// every Gauss point and, smoothed, at every node; a face pressure gives the
// same; the smoothing by materials is refused until the split is built.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr int Cells = 2;
constexpr double E = 1e6, Shortening = 1e-3;

int Id(int i, int j, int k)
{
  return (k * (Cells + 1) + j) * (Cells + 1) + i + 1;
}

// Corner (a, b, c) of cell (i, j, k).
int Corner(int i, int j, int k, int a, int b, int c)
{
  return Id(i + a, j + b, k + c);
}

double Coordinate(int n, int axis)
{
  const int i = (n - 1) % (Cells + 1), j = (n - 1) / (Cells + 1) % (Cells + 1),
            k = (n - 1) / ((Cells + 1) * (Cells + 1));
  return static_cast<double>(axis == 0 ? i : axis == 1 ? j : k) / Cells;
}

// The cube as hexahedra of 8 nodes or as six tetrahedra per cell, each
// with its nodes in the order of a positive volume.
std::string Cube(bool tetras, const std::string& options, const std::string& loads)
{
  std::string t = "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n" + options +
                  "mesh\nMESH dimension = 3 ElemType " + (tetras ? "Tetrahedra" : "Hexahedra") +
                  " Nnode = " + (tetras ? "4" : "8") + "\nCoordinates\n";
  for (int n = 1; n <= Id(Cells, Cells, Cells); ++n)
    t += std::to_string(n) + " " + Num(Coordinate(n, 0)) + " " + Num(Coordinate(n, 1)) + " " + Num(Coordinate(n, 2)) +
         "\n";
  t += "end coordinates\nElements\n";
  int e = 0;
  for (int k = 0; k < Cells; ++k)
    for (int j = 0; j < Cells; ++j)
      for (int i = 0; i < Cells; ++i) {
        if (!tetras) {
          const int c[8] = {Corner(i, j, k, 0, 0, 0), Corner(i, j, k, 1, 0, 0), Corner(i, j, k, 1, 1, 0),
                            Corner(i, j, k, 0, 1, 0), Corner(i, j, k, 0, 0, 1), Corner(i, j, k, 1, 0, 1),
                            Corner(i, j, k, 1, 1, 1), Corner(i, j, k, 0, 1, 1)};
          t += std::to_string(++e);
          for (int v : c)
            t += " " + std::to_string(v);
          t += " 1\n";
          continue;
        }
        // The six tetrahedra along the paths from corner 000 to corner 111.
        static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const auto& a : axes) {
          int p[3] = {0, 0, 0};
          std::vector<int> v = {Corner(i, j, k, 0, 0, 0)};
          for (int s = 0; s < 3; ++s) {
            p[a[s]] = 1;
            v.push_back(Corner(i, j, k, p[0], p[1], p[2]));
          }
          double d[3][3];
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
              d[r][c] = Coordinate(v[r + 1], c) - Coordinate(v[0], c);
          const double det = d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) -
                             d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
                             d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
          if (det < 0)
            std::swap(v[1], v[2]);
          t += std::to_string(++e) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
               std::to_string(v[2]) + " " + std::to_string(v[3]) + " 1\n";
        }
      }
  t += "end elements\nmaterials\n1 E=" + Num(E) + " nu=0.3\nend\nconstraints\n";
  for (int n = 1; n <= Id(Cells, Cells, Cells); ++n) {
    std::string f = "000";  // three degrees of freedom per node in a model with solids
    double w = 0.0;
    if (Coordinate(n, 0) == 0.0)
      f[0] = '1';
    if (Coordinate(n, 1) == 0.0)
      f[1] = '1';
    if (Coordinate(n, 2) == 0.0 || (loads.empty() && Coordinate(n, 2) == 1.0))
      f[2] = '1', w = Coordinate(n, 2) == 1.0 ? -Shortening : 0.0;
    if (f != "000")
      t += std::to_string(n) + " " + f + " 0 0 " + Num(w) + "\n";
  }
  t += "end\n";
  if (loads.empty())
    t += "nodal_point_loads\n1 0 0 1\nend\n";  // a load, so that the case is solved
  return t + loads;
}

TEST(StrakonSolid, UniaxialStressAtEveryGaussPoint)
{
  for (const bool tetras : {false, true}) {
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_solid", tetras ? "tetras" : "hexas", Cube(tetras, "NoDoSmoothing\n", ""), code);
    ASSERT_EQ(code, 0) << tetras;
    const Block* s = FindBlock(blocks, "Stresses");
    const Block* v = FindBlock(blocks, "Von_Misses");
    ASSERT_TRUE(s && v);
    EXPECT_EQ(s->gaussSet, tetras ? "Tetras" : "Hexas");
    EXPECT_EQ(s->rows.size(), tetras ? 48u : 64u);  // 8 cells: 6 tetrahedra of 1 point, or 8 points each
    for (std::size_t r = 0; r < s->rows.size(); ++r) {
      const std::vector<double>& x = s->rows[r].second;
      EXPECT_NEAR(x[2], -E * Shortening, 1e-5 * E * Shortening) << tetras << " " << r;
      for (int c : {0, 1, 3, 4, 5})
        EXPECT_NEAR(x[c], 0.0, 1e-5 * E * Shortening) << tetras << " " << r << " " << c;
      EXPECT_NEAR(v->rows[r].second[0], E * Shortening, 1e-5 * E * Shortening);
    }
  }
}

TEST(StrakonSolid, FacePressureOnHexahedra)
{
  // Face 5 of each top hexahedron (its z = 1 face) pressed by 100 Pa.
  std::string loads = "static_load\nface_loads\n";
  for (int e = Cells * Cells * (Cells - 1) + 1; e <= Cells * Cells * Cells; ++e)
    loads += std::to_string(e) + " 5 0 0 -100\n";
  int code = 0;
  const std::vector<Block> blocks =
      RunModel("strakon_solid", "pressure", Cube(false, "NoDoSmoothing\n", loads + "end\nend\n"), code);
  ASSERT_EQ(code, 0);
  for (const auto& row : FindBlock(blocks, "Stresses")->rows)
    EXPECT_NEAR(row.second[2], -100.0, 1e-4);
}

TEST(StrakonSolid, SmoothedStressesAtTheNodes)
{
  // Solids smooth by default: the nodal averages of a uniform stress.
  for (const bool tetras : {false, true}) {
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_solid", tetras ? "smooth_tetras" : "smooth_hexas", Cube(tetras, "", ""), code);
    ASSERT_EQ(code, 0) << tetras;
    const Block* s = FindBlock(blocks, "Stresses");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->gaussSet, "");
    EXPECT_EQ(s->rows.size(), 27u);  // one per node
    for (const auto& row : s->rows)
      EXPECT_NEAR(row.second[2], -E * Shortening, 1e-5 * E * Shortening) << tetras << " " << row.first;
  }
}

TEST(StrakonSolid, SmoothingByMaterialsIsRefusedBeforeAnyFile)
{
  const fs::path dir = ScratchDir("strakon_solid", "materials");
  WriteText(dir / "model.dat", Cube(false, "DoSmoothingMaterials\n", ""));
  EXPECT_EQ(RunStrakon(dir, "-p -e model.err model.dat"), 2);
  EXPECT_NE(ReadText(dir / "model.err").find("DoSmoothingMaterials"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "model.moravel.res"));
}

}  // namespace

// Twelve combined cases without smoothing register the solid Gauss-point
// set of the detailed results at every case; the run completes and the
// requested corner and centre nodes get the uniform stress of a pressure
// on the top faces.
TEST(StrakonSolid, DetailedResultsOverTwelveCases)
{
  std::string extra = "combined_load_cases\nactive\n";
  for (int c = 1; c <= 12; ++c)
    extra += "combined_load name=C" + std::to_string(c) + "\n1.0, Top\nend\n";
  extra += "end\nstatic_load\nface_loads\n";
  for (int e = Cells * Cells * (Cells - 1) + 1; e <= Cells * Cells * Cells; ++e)
    extra += std::to_string(e) + " 5 0 0 -100 name=Top\n";
  extra += "end\nend\ndetailed_results\n27 corner\n14 centre\nend\n";
  const fs::path dir = ScratchDir("strakon_solid", "detailed");
  WriteText(dir / "model.dat", Cube(false, "NoDoSmoothing\n", extra));
  ASSERT_EQ(RunStrakon(dir, "-e model.err model.dat"), 0) << ReadText(dir / "model.err");
  const std::string xml = ReadText(dir / "model.detailed.xml");
  const std::size_t at = xml.find("<result loadcase=\"C12\" step=\"1\" name=\"Stresses\"");
  ASSERT_NE(at, std::string::npos);
  for (const std::string node : {"<node id=\"27\" name=\"corner\">", "<node id=\"14\" name=\"centre\">"}) {
    const std::size_t line = xml.find(node, at);
    ASSERT_NE(line, std::string::npos) << node;
    std::istringstream is(xml.substr(line + node.size()));
    double s[6];
    for (double& v : s)
      is >> v;
    EXPECT_NEAR(s[2], -100.0, 1e-4) << node;
    EXPECT_NEAR(s[0], 0.0, 1e-4) << node;
  }
}
