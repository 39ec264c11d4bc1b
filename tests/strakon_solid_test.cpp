// strakon on solids: a unit cube of hexahedra or tetrahedra pressed by a
// prescribed shortening between rollers is in uniaxial stress, the same at
// every Gauss point and, smoothed, at every node; a face pressure gives the
// same; the smoothing by materials splits the nodes on a material border.
// Temperature strains, given or received from a couplingpeer playing the
// flow solver: a free cube expands without stress, a restrained bar is
// compressed, combinations add their loads, a free body under a strain
// that varies takes no reaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/peerprocess_testing.h"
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

// Six times the signed volume of the tetrahedron with corners a, b, c, d.
double SixVolume(const double* a, const double* b, const double* c, const double* d)
{
  double m[3][3];
  for (int k = 0; k < 3; ++k) {
    m[0][k] = b[k] - a[k];
    m[1][k] = c[k] - a[k];
    m[2][k] = d[k] - a[k];
  }
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

std::array<double, 3> Point(int n)
{
  return {Coordinate(n, 0), Coordinate(n, 1), Coordinate(n, 2)};
}

// Statically determinate supports: the origin held in x, y and z, a node
// on the y axis in x and z, one on the z axis in x.
std::string DeterminateSupports(int origin, int onY, int onZ)
{
  return "constraints\n" + std::to_string(origin) + " 111 0 0 0\n" + std::to_string(onY) + " 101 0 0 0\n" +
         std::to_string(onZ) + " 100 0 0 0\nend\n";
}

// How the cube is held: rollers on the faces x = 0, y = 0 and z = 0 in
// their normal direction, the same and rollers on x = 1, or the
// statically determinate supports.
enum class CubeSupports { Rollers, RollersBothEnds, Determinate };

// The cube as hexahedra of 8 nodes or as six tetrahedra per cell, each
// with its nodes in the order of a positive volume.
std::string Cube(bool tetras, const std::string& options, const std::string& loads,
                 CubeSupports supports = CubeSupports::Rollers)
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
          if (SixVolume(Point(v[0]).data(), Point(v[1]).data(), Point(v[2]).data(), Point(v[3]).data()) < 0)
            std::swap(v[1], v[2]);
          t += std::to_string(++e) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
               std::to_string(v[2]) + " " + std::to_string(v[3]) + " 1\n";
        }
      }
  t += "end elements\nmaterials\n1 E=" + Num(E) + " nu=0.3\nend\n";
  if (supports == CubeSupports::Determinate)
    return t + DeterminateSupports(Id(0, 0, 0), Id(0, Cells, 0), Id(0, 0, Cells)) + loads;
  const bool holdX = supports == CubeSupports::RollersBothEnds;
  t += "constraints\n";
  for (int n = 1; n <= Id(Cells, Cells, Cells); ++n) {
    std::string f = "000";  // three degrees of freedom per node in a model with solids
    double w = 0.0;
    if (Coordinate(n, 0) == 0.0 || (holdX && Coordinate(n, 0) == 1.0))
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

// Natural positions of the 27-noded hexahedron's nodes; the 20-noded one
// uses the first 20.
constexpr int HexaNodes[27][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
    {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {1, 0, 1},
    {0, 1, 1},    {-1, 0, 1},  {0, 0, -1},  {0, -1, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, 0}};

TEST(StrakonSolid, QuadraticHexahedraInUniaxialStress)
{
  // One unit cube of 20 or 27 nodes on rollers, shortened along z.
  for (const int n : {20, 27}) {
    for (const char* smoothing : {"NoDoSmoothing\n", ""}) {
      std::string t = std::string("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n") + smoothing +
                      "mesh\nMESH dimension = 3 ElemType Hexahedra Nnode = " + std::to_string(n) + "\nCoordinates\n";
      std::string element = "1", constraints = "constraints\n";
      for (int k = 0; k < n; ++k) {
        const int* p = HexaNodes[k];
        t += std::to_string(k + 1) + " " + Num(0.5 * (p[0] + 1)) + " " + Num(0.5 * (p[1] + 1)) + " " +
             Num(0.5 * (p[2] + 1)) + "\n";
        element += " " + std::to_string(k + 1);
        std::string f = "000";
        for (int c = 0; c < 3; ++c)
          if (p[c] == -1 || (c == 2 && p[c] == 1))
            f[static_cast<std::size_t>(c)] = '1';
        if (f != "000")
          constraints += std::to_string(k + 1) + " " + f + " 0 0 " + Num(p[2] == 1 ? -Shortening : 0.0) + "\n";
      }
      t += "end coordinates\nElements\n" + element + " 1\nend elements\nmaterials\n1 E=" + Num(E) + " nu=0.3\nend\n" +
           constraints + "end\nnodal_point_loads\n1 0 0 1\nend\n";
      int code = 0;
      const std::string what = std::to_string(n) + " " + smoothing;
      const std::vector<Block> blocks =
          RunModel("strakon_solid", "hexa" + std::to_string(n) + (*smoothing ? "_gauss" : "_nodes"), t, code);
      ASSERT_EQ(code, 0) << what;
      const Block* s = FindBlock(blocks, "Stresses");
      const Block* u = FindBlock(blocks, "Displacements");
      const Block* vm = FindBlock(blocks, "Von_Misses");
      ASSERT_TRUE(s && u && vm) << what;
      EXPECT_EQ(s->rows.size(), static_cast<std::size_t>(*smoothing ? 27 : n)) << what;  // 27 points
      ASSERT_EQ(vm->rows.size(), s->rows.size()) << what;
      for (const auto& [point, v] : s->rows) {
        EXPECT_NEAR(v[2], -E * Shortening, 1e-5 * E * Shortening) << what << " " << point;
        for (int c : {0, 1, 3, 4, 5})
          EXPECT_NEAR(v[c], 0.0, 1e-5 * E * Shortening) << what << " " << point << " " << c;
      }
      for (const auto& [point, v] : vm->rows)
        EXPECT_NEAR(v[0], E * Shortening, 1e-5 * E * Shortening) << what << " " << point;
      // The lateral strain -nu e.
      for (const auto& [node, x] : u->rows) {
        const int* p = HexaNodes[node - 1];
        EXPECT_NEAR(x[0], 0.3 * Shortening * 0.5 * (p[0] + 1), 1e-6 * Shortening) << what << " " << node;
      }
    }
  }
}

// Mid-side nodes of the 10-noded tetrahedron: edges 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
constexpr int Tetra10Edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};

TEST(StrakonSolid, QuadraticTetrahedraInUniaxialTension)
{
  // The unit cube as one cell of six 10-noded tetrahedra: corners and
  // mid-side nodes all lie on the grid of the two-cell cube, whose 27 nodes
  // it uses. Rollers on x = 0, y = 0 and z = 0; the face z = 1 pulled up.
  const double stretch = Shortening;
  std::string elements;
  int e = 0;
  static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& a : axes) {
    int p[3] = {0, 0, 0};
    std::vector<std::array<int, 3>> v = {{0, 0, 0}};
    for (int s = 0; s < 3; ++s) {
      p[a[s]] = Cells;
      v.push_back({p[0], p[1], p[2]});
    }
    const auto node = [](const std::array<int, 3>& g) { return Id(g[0], g[1], g[2]); };
    if (SixVolume(Point(node(v[0])).data(), Point(node(v[1])).data(), Point(node(v[2])).data(),
                  Point(node(v[3])).data()) < 0)
      std::swap(v[1], v[2]);
    elements += std::to_string(++e);
    for (const auto& g : v)
      elements += " " + std::to_string(node(g));
    for (const auto& edge : Tetra10Edges) {
      const auto& x = v[static_cast<std::size_t>(edge[0])];
      const auto& y = v[static_cast<std::size_t>(edge[1])];
      elements += " " + std::to_string(node({(x[0] + y[0]) / 2, (x[1] + y[1]) / 2, (x[2] + y[2]) / 2}));
    }
    elements += " 1\n";
  }
  for (const char* smoothing : {"NoDoSmoothing\n", ""}) {
    std::string t = std::string("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n") + smoothing +
                    "mesh\nMESH dimension = 3 ElemType Tetrahedra Nnode = 10\nCoordinates\n";
    std::string constraints = "constraints\n";
    for (int n = 1; n <= Id(Cells, Cells, Cells); ++n) {
      t += std::to_string(n) + " " + Num(Coordinate(n, 0)) + " " + Num(Coordinate(n, 1)) + " " + Num(Coordinate(n, 2)) +
           "\n";
      std::string f = "000";
      for (int c = 0; c < 3; ++c)
        if (Coordinate(n, c) == 0.0 || (c == 2 && Coordinate(n, c) == 1.0))
          f[static_cast<std::size_t>(c)] = '1';
      if (f != "000")
        constraints += std::to_string(n) + " " + f + " 0 0 " + Num(Coordinate(n, 2) == 1.0 ? stretch : 0.0) + "\n";
    }
    t += "end coordinates\nElements\n" + elements + "end elements\nmaterials\n1 E=" + Num(E) + " nu=0.3\nend\n" +
         constraints + "end\nnodal_point_loads\n1 0 0 1\nend\n";
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_solid", std::string("tetra10") + (*smoothing ? "_gauss" : "_nodes"), t, code);
    ASSERT_EQ(code, 0) << smoothing;
    const Block* s = FindBlock(blocks, "Stresses");
    const Block* u = FindBlock(blocks, "Displacements");
    const Block* vm = FindBlock(blocks, "Von_Misses");
    ASSERT_TRUE(s && u && vm) << smoothing;
    EXPECT_EQ(s->gaussSet, *smoothing ? "Tetras" : "");
    EXPECT_EQ(s->rows.size(), *smoothing ? 24u : 27u) << smoothing;  // 4 points per element, or the nodes
    ASSERT_EQ(vm->rows.size(), s->rows.size());
    for (const auto& [point, v] : s->rows) {
      EXPECT_NEAR(v[2], E * stretch, 1e-5 * E * stretch) << smoothing << " " << point;
      for (int c : {0, 1, 3, 4, 5})
        EXPECT_NEAR(v[c], 0.0, 1e-5 * E * stretch) << smoothing << " " << point << " " << c;
    }
    for (const auto& [point, v] : vm->rows)
      EXPECT_NEAR(v[0], E * stretch, 1e-5 * E * stretch) << smoothing << " " << point;
    // Elongation e L on top, lateral strain -nu e.
    for (const auto& [node, x] : u->rows) {
      EXPECT_NEAR(x[0], -0.3 * stretch * Coordinate(node, 0), 1e-6 * stretch) << smoothing << " " << node;
      EXPECT_NEAR(x[1], -0.3 * stretch * Coordinate(node, 1), 1e-6 * stretch) << smoothing << " " << node;
      EXPECT_NEAR(x[2], stretch * Coordinate(node, 2), 1e-6 * stretch) << smoothing << " " << node;
    }
  }
}

int ElementCount(bool tetras)
{
  return Cells * Cells * Cells * (tetras ? 6 : 1);
}

TEST(StrakonSolid, SelfWeightReactionsEqualTheWeight)
{
  for (const bool tetras : {false, true}) {
    std::string loads = "static_load\nself_weight_loads\n";
    for (int e = 1; e <= ElementCount(tetras); ++e)
      loads += std::to_string(e) + "\n";
    std::string model = Cube(tetras, "GravityDirection 0 0 -9.81\n", loads + "end\nend\n");
    model.replace(model.find(" nu=0.3"), 7, " nu=0.3 Weight=78500");
    int code = 0;
    const std::vector<Block> blocks = RunModel("strakon_solid", tetras ? "weight_tetras" : "weight_hexas", model, code);
    ASSERT_EQ(code, 0) << tetras;
    double sum = 0.0;
    for (const auto& row : FindBlock(blocks, "Reactions")->rows)
      sum += row.second[2];
    EXPECT_NEAR(sum, 78500.0, 1e-5 * 78500.0) << tetras;  // the unit cube's weight
  }
}

TEST(StrakonSolid, BadTetrahedraAreRefusedOrStraightened)
{
  const std::string header =
      "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nmesh\nMESH dimension = 3 "
      "ElemType Tetrahedra Nnode = ";
  const std::string rest =
      "materials\n1 E=1e6 nu=0.3\nend\nconstraints\n1 111 0 0 0\n2 011 0 0 0\n3 001 0 0 "
      "0\nend\nnodal_point_loads\n4 0 0 1\nend\n";
  // Nodes 2 and 3 exchanged: a negative volume.
  const fs::path dir = ScratchDir("strakon_solid", "swapped");
  WriteText(dir / "model.dat", header +
                                   "4\nCoordinates\n1 0 0 0\n2 0 1 0\n3 1 0 0\n4 0 0 1\nend coordinates\nElements\n1 1 "
                                   "2 3 4 1\nend elements\n" +
                                   rest);
  EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat"), 2);
  EXPECT_NE(ReadText(dir / "model.err").find(" has jacobian <=0 (-1)"), std::string::npos)
      << ReadText(dir / "model.err");
  // A 10-noded tetrahedron whose mid-side node 5 lies past the opposite
  // corner runs with the node moved back to its edge, as the mesh file shows.
  const fs::path bent = ScratchDir("strakon_solid", "bent");
  WriteText(bent / "model.dat", header +
                                    "10\nCoordinates\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 -1.5 0 0\n6 0.5 0.5 0\n7 0 "
                                    "0.5 0\n8 0 0 0.5\n9 0.5 0 0.5\n10 0 0.5 0.5\nend coordinates\nElements\n1 1 2 3 4 "
                                    "5 6 7 8 9 10 1\nend elements\n" +
                                    rest);
  ASSERT_EQ(RunStrakon(bent, "-p -e model.err model.dat"), 0) << ReadText(bent / "model.err");
  const std::string mesh = ReadText(bent / "model.moravel.msh");
  std::istringstream lines(mesh.substr(mesh.find("Coordinates")));
  std::string line;
  std::getline(lines, line);
  double x[3] = {};
  for (int n = 0; std::getline(lines, line);) {
    std::istringstream row(line);
    if (row >> n >> x[0] >> x[1] >> x[2] && n == 5)
      break;
  }
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 0.0);
  EXPECT_DOUBLE_EQ(x[2], 0.0);
}

// The classical patch: an inner distorted hexahedron joined to the unit
// cube's faces by six more; the corners take u = 1e-3 (2x + y + z)/2,
// v = 1e-3 (x + 2y + z)/2, w = 1e-3 (x + y + 2z)/2, so that with E = 1e6
// and nu = 0.25 the normal stresses are 2000 and the shear stresses 400.
constexpr double PatchPoints[16][3] = {{0, 0, 0},
                                       {1, 0, 0},
                                       {1, 1, 0},
                                       {0, 1, 0},
                                       {0, 0, 1},
                                       {1, 0, 1},
                                       {1, 1, 1},
                                       {0, 1, 1},
                                       {0.249, 0.342, 0.192},
                                       {0.826, 0.288, 0.288},
                                       {0.850, 0.649, 0.263},
                                       {0.273, 0.750, 0.230},
                                       {0.320, 0.186, 0.643},
                                       {0.677, 0.305, 0.683},
                                       {0.788, 0.693, 0.644},
                                       {0.165, 0.745, 0.702}};

// Faces of a hexahedron by local node, each cyclic.
constexpr int HexaFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};

const double* PatchPoint(int n)
{
  return PatchPoints[n - 1];
}

// The seven hexahedra, node 1's edges to nodes 2, 4 and 5 a right-handed
// triple.
std::vector<std::array<int, 8>> PatchHexahedra()
{
  std::vector<std::array<int, 8>> elements = {{9, 10, 11, 12, 13, 14, 15, 16}};
  for (const auto& f : HexaFaces)
    elements.push_back({f[0] + 1, f[1] + 1, f[2] + 1, f[3] + 1, f[0] + 9, f[1] + 9, f[2] + 9, f[3] + 9});
  for (std::array<int, 8>& v : elements)
    if (SixVolume(PatchPoint(v[0]), PatchPoint(v[1]), PatchPoint(v[3]), PatchPoint(v[4])) < 0)
      std::rotate(v.begin(), v.begin() + 4, v.end());
  return elements;
}

// The patch model with the given element lines.
std::string PatchModel(const std::string& type, int nnode, const std::string& elements)
{
  std::string t =
      "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nNoDoSmoothing\nmesh\nMESH dimension = "
      "3 ElemType " +
      type + " Nnode = " + std::to_string(nnode) + "\nCoordinates\n";
  for (int n = 1; n <= 16; ++n)
    t += std::to_string(n) + " " + Num(PatchPoint(n)[0]) + " " + Num(PatchPoint(n)[1]) + " " + Num(PatchPoint(n)[2]) +
         "\n";
  t += "end coordinates\nElements\n" + elements + "end elements\nmaterials\n1 E=1e6 nu=0.25\nend\nconstraints\n";
  for (int n = 1; n <= 8; ++n) {
    const double x = PatchPoint(n)[0], y = PatchPoint(n)[1], z = PatchPoint(n)[2];
    t += std::to_string(n) + " 111 " + Num(1e-3 * (2 * x + y + z) / 2) + " " + Num(1e-3 * (x + 2 * y + z) / 2) + " " +
         Num(1e-3 * (x + y + 2 * z) / 2) + "\n";
  }
  return t + "end\nnodal_point_loads\n1 0 0 1\nend\n";
}

void ExpectPatchStresses(const std::string& name, const std::string& model, std::size_t points)
{
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_solid", name, model, code);
  ASSERT_EQ(code, 0) << name;
  const Block* s = FindBlock(blocks, "Stresses");
  ASSERT_TRUE(s) << name;
  EXPECT_EQ(s->rows.size(), points) << name;
  for (std::size_t r = 0; r < s->rows.size(); ++r) {
    for (int c = 0; c < 6; ++c)
      EXPECT_NEAR(s->rows[r].second[static_cast<std::size_t>(c)], c < 3 ? 2000.0 : 400.0, 1e-4)
          << name << " " << r << " " << c;
  }
}

TEST(StrakonSolid, DistortedPatchOfSevenHexahedraHasConstantStress)
{
  std::string elements;
  int e = 0;
  for (const std::array<int, 8>& v : PatchHexahedra()) {
    elements += std::to_string(++e);
    for (int n : v)
      elements += " " + std::to_string(n);
    elements += " 1\n";
  }
  ExpectPatchStresses("patch", PatchModel("Hexahedra", 8, elements), 7u * 8u);
}

TEST(StrakonSolid, DistortedPatchOfTetrahedraHasConstantStress)
{
  // Each hexahedron of the patch cut into six tetrahedra from its lowest
  // numbered node, every face it does not touch split along the diagonal
  // from that face's lowest node, so that neighbours share their triangles.
  std::string elements;
  int e = 0;
  for (const std::array<int, 8>& v : PatchHexahedra()) {
    const int apex = *std::min_element(v.begin(), v.end());
    for (const auto& f : HexaFaces) {
      std::array<int, 4> q = {v[f[0]], v[f[1]], v[f[2]], v[f[3]]};
      if (std::find(q.begin(), q.end(), apex) != q.end())
        continue;
      std::rotate(q.begin(), std::min_element(q.begin(), q.end()), q.end());
      for (const auto& tri : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
        std::array<int, 4> t = {apex, tri[0], tri[1], tri[2]};
        if (SixVolume(PatchPoint(t[0]), PatchPoint(t[1]), PatchPoint(t[2]), PatchPoint(t[3])) < 0)
          std::swap(t[1], t[2]);
        elements += std::to_string(++e);
        for (int n : t)
          elements += " " + std::to_string(n);
        elements += " 1\n";
      }
    }
  }
  ASSERT_EQ(e, 7 * 6);
  ExpectPatchStresses("patch_tetras", PatchModel("Tetrahedra", 4, elements), 7u * 6u);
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

TEST(StrakonSolid, TheThreeSolversAgree)
{
  // A thermal strain on the cube of tetrahedra held on three faces, and a
  // pressure on the top faces.
  std::string loads = "static_load\nface_loads\n";
  for (int e = 1; e <= 48; ++e)
    loads += std::to_string(e) + " 1 0 0 -100\n";
  loads += "end\nend\nstatic_load\ntemperature_loads\n";
  for (int e = 1; e <= 48; ++e)
    loads += std::to_string(e) + " 1 " + Num(1e-4 * e / 48) + "\n";
  loads += "end\nend\n";
  std::vector<std::vector<std::pair<int, std::vector<double>>>> runs;
  for (const char* solver : {"SkyLine", "Sparse 1e-12 1e-10 1000", "SparseKelt 1e-12 1e-10 1000"}) {
    int code = 0;
    const std::vector<Block> blocks = RunModel("strakon_solid", std::string("solver_") + solver[0] + solver[1],
                                               Cube(true, std::string("Solver ") + solver + "\n", loads), code);
    ASSERT_EQ(code, 0) << solver;
    runs.push_back(FindBlock(blocks, "Displacements")->rows);
  }
  double largest = 0.0;
  for (const auto& row : runs[0])
    for (double v : row.second)
      largest = std::max(largest, std::fabs(v));
  ASSERT_GT(largest, 0.0);
  for (std::size_t r = 1; r < runs.size(); ++r) {
    ASSERT_EQ(runs[r].size(), runs[0].size());
    for (std::size_t k = 0; k < runs[0].size(); ++k)
      for (std::size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(runs[r][k].second[c], runs[0][k].second[c], 1e-6 * largest) << r << " " << k;
  }
}

// The elements of the cube's upper layer of cells (the last quarter of
// them) take material 2, of twice the modulus.
void GiveUpperLayerMaterialTwo(std::string& model, bool tetras)
{
  for (int e = ElementCount(tetras) / Cells + 1; e <= ElementCount(tetras); ++e) {
    const std::size_t at = model.find("\n" + std::to_string(e) + " ", model.find("Elements\n"));
    const std::size_t end = model.find('\n', at + 1);
    model.replace(end - 1, 1, "2");
  }
  model.replace(model.find("end\nconstraints"), 0, "2 E=" + Num(2 * E) + " nu=0.3\n");
}

// Turns the static model into a direct integration of two steps of 0.01 s.
void MakeDirectIntegration(std::string& model)
{
  model.replace(model.find("analysis_type Static\n"), 21,
                "analysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat 0.01\ntotal_time "
                "0.02\ngamma 0.5\nbeta 0.25\nmatrix_storage Lumped\ndamping_type Rayleigh_Damping\nalpha_m "
                "0\nalpha_k 0\nresult_compression 1_step/1_DeltaT\nintial_conditions None\n");
}

TEST(StrakonSolid, SmoothingByMaterialsSplitsTheNodesOnceForEveryCase)
{
  // The upper layer of cells of another material: its nine nodes on the
  // plane z = 1/2 are copied once, and every case writes the copies.
  std::string model = Cube(false, "DoSmoothingMaterials\n", "");
  GiveUpperLayerMaterialTwo(model, false);
  model +=
      "combined_load_cases\nactive\ncombined_load name=One\nallone\nend\ncombined_load name=Two\nallone\nend\nend\n";
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_solid", "materials", model, code);
  ASSERT_EQ(code, 0);
  std::vector<std::vector<int>> nodes;
  for (const char* name : {"One", "Two"}) {
    const Block* s = FindBlock(blocks, "Stresses", name);
    ASSERT_TRUE(s) << name;
    std::vector<int> numbers;
    for (const auto& row : s->rows)
      numbers.push_back(row.first);
    nodes.push_back(numbers);
  }
  EXPECT_EQ(nodes[0].size(), 27u + 9u);
  EXPECT_EQ(nodes[0], nodes[1]);
  EXPECT_EQ(nodes[0].back(), 27 + 9);
}

TEST(StrakonSolid, SmoothingByMaterialsAtEveryWrittenStep)
{
  // The cube of tetrahedra with its upper layer of another material, under
  // a step load of a direct integration: every written step smooths with
  // the same split nodes.
  std::string model = Cube(true, "DoSmoothingMaterials\n",
                           "dynamic_loads\ndynamics_nodal_point_loads\n27 0 0 -100 function=armonic freq=0 "
                           "phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n");
  GiveUpperLayerMaterialTwo(model, true);
  MakeDirectIntegration(model);
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_solid", "materials_history", model, code);
  ASSERT_EQ(code, 0);
  std::vector<std::vector<int>> steps;
  for (const Block& b : blocks) {
    if (b.name.rfind("Stresses", 0) != 0)
      continue;
    std::vector<int> numbers;
    for (const auto& row : b.rows) {
      numbers.push_back(row.first);
      for (double v : row.second)
        EXPECT_TRUE(std::isfinite(v)) << b.step << " " << row.first;
    }
    steps.push_back(numbers);
  }
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].size(), 27u + 9u);
  EXPECT_EQ(steps[0].back(), 27 + 9);
  EXPECT_EQ(steps[1], steps[0]);
  EXPECT_EQ(steps[2], steps[0]);
}

constexpr double Strain = 1e-3;

// A static_load block of temperature loads on elements 1 to count:
// "temperature_loads" with the numbers, or "fluvane_temperature_loads".
std::string TemperatureLines(int count, const std::string& numbers, const std::string& keys = "")
{
  std::string t = numbers.empty() ? "static_load\nfluvane_temperature_loads\n" : "static_load\ntemperature_loads\n";
  for (int e = 1; e <= count; ++e)
    t += std::to_string(e) + " " + numbers + keys + "\n";
  return t + "end\nend\n";
}

// The same on every element of the cube.
std::string TemperatureBlock(bool tetras, const std::string& numbers, const std::string& keys = "")
{
  return TemperatureLines(ElementCount(tetras), numbers, keys);
}

// Displacements e x at every node and no stress anywhere.
void ExpectFreeExpansion(const std::vector<Block>& blocks, double e, const std::string& analysis,
                         const std::string& what)
{
  const Block* u = FindBlock(blocks, "Displacements", analysis);
  const Block* s = FindBlock(blocks, "Stresses", analysis);
  ASSERT_TRUE(u && s) << what;
  EXPECT_EQ(u->rows.size(), 27u) << what;
  for (const auto& [node, v] : u->rows) {
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(v[c], e * Coordinate(node, c), 1e-9 + 1e-6 * std::fabs(e)) << what << " node " << node;
  }
  for (const auto& [point, v] : s->rows) {
    for (int c = 0; c < 6; ++c)
      EXPECT_NEAR(v[c], 0.0, 1e-6 * E * Strain) << what << " " << point << " " << c;
  }
}

TEST(StrakonTemperature, FreeCubeExpandsWithoutStress)
{
  for (const bool tetras : {false, true}) {
    for (const char* smoothing : {"NoDoSmoothing\n", ""}) {
      const std::string what = std::string(tetras ? "tetras " : "hexas ") + smoothing;
      int code = 0;
      const std::vector<Block> blocks =
          RunModel("strakon_temperature", tetras ? "free_tetras" : "free_hexas",
                   Cube(tetras, smoothing, (TemperatureBlock(tetras, "1 " + Num(Strain)))), code);
      ASSERT_EQ(code, 0) << what;
      ExpectFreeExpansion(blocks, Strain, "Estatic", what);
    }
  }
}

TEST(StrakonTemperature, RestrainedBarIsCompressed)
{
  // Hexahedra held at x = 0 and x = 1: sigma x = -E e, the sides free.
  int code = 0;
  std::vector<Block> blocks = RunModel(
      "strakon_temperature", "bar_hexas",
      Cube(false, "NoDoSmoothing\n", (TemperatureBlock(false, "2 " + Num(Strain / 2))), CubeSupports::RollersBothEnds),
      code);
  ASSERT_EQ(code, 0);
  const Block* s = FindBlock(blocks, "Stresses");
  ASSERT_TRUE(s);
  for (const auto& [point, v] : s->rows) {
    EXPECT_NEAR(v[0], -E * Strain, 1e-6 * E * Strain) << point;
    for (int c = 1; c < 6; ++c)
      EXPECT_NEAR(v[c], 0.0, 1e-6 * E * Strain) << point << " " << c;
  }
  // A beam held at both ends in x.
  const double EA = 2e11 * 5e-3;
  const std::string beam =
      "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nmesh\nMESH dimension = 3 ElemType Linear Nnode = "
      "2\nCoordinates\n1 0 0 0\n2 2 0 0\nend coordinates\nElements\n1 1 2 1\nend elements\nmaterials\n1 E=2e11 "
      "Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\nconstraints\n1 111111 0 0 0 0 0 0\n2 100000 0 0 0 0 0 "
      "0\nend\nstatic_load\ntemperature_loads\n1 1 " +
      Num(Strain) + "\nend\nend\n";
  blocks = RunModel("strakon_temperature", "bar_beam", beam, code);
  ASSERT_EQ(code, 0);
  const Block* n = FindBlock(blocks, "B_Axial_Force");
  ASSERT_TRUE(n);
  for (const auto& [point, v] : n->rows)
    EXPECT_NEAR(v[1], -EA * Strain, 1e-9 * EA * Strain) << point;  // drawn along the local y axis
}

TEST(StrakonTemperature, CombinationsAddTheirLoadsAndAZeroIsNoStrain)
{
  const std::string cases =
      "combined_load_cases\nactive\ncombined_load name=Both\n1.0, A, 1.0, B\nend\ncombined_load name=OnlyA\n1.0, "
      "A\nend\ncombined_load name=Zero\n1.0, Z\nend\nend\n";
  const std::string loads =
      (TemperatureBlock(false, "1 " + Num(Strain), " name=A") + TemperatureBlock(false, "2 " + Num(Strain), " name=B") +
       TemperatureBlock(false, "0 " + Num(Strain), " name=Z"));
  int code = 0;
  const std::vector<Block> blocks =
      RunModel("strakon_temperature", "combinations", Cube(false, "NoDoSmoothing\n", cases + loads), code);
  ASSERT_EQ(code, 0);
  ExpectFreeExpansion(blocks, 3 * Strain, "Both", "Both");
  ExpectFreeExpansion(blocks, Strain, "OnlyA", "OnlyA");
  // The first number 0 reads nothing from a flow solver: this run has none.
  ExpectFreeExpansion(blocks, 0.0, "Zero", "Zero");
}

// strakon coupled to a couplingpeer that plays the flow solver with the
// given script; the information file in info, the peer's exit code in
// peerCode when given.
int RunCoupled(const std::string& name, const std::string& input, const fluvane::couplingtest::Lines& script,
               std::vector<Block>& blocks, std::string& info, std::string& error, int* peerCode = nullptr)
{
  const fs::path dir = ScratchDir("strakon_temperature", name);
  WriteText(dir / "model.dat", input);
  const int port = fluvane::couplingtest::FreePort();
  fluvane::couplingtest::PeerProcess peer(
      fluvane::couplingtest::PeerArgs({"tcp", std::to_string(port), "20000"}, script));
  const int code =
      RunStrakon(dir, "-fluvanecoupling " + std::to_string(port) + " 20000 -i model.inf -e model.err model.dat");
  const int peerExit = peer.Finish();
  if (peerCode)
    *peerCode = peerExit;
  info = ReadText(dir / "model.inf");
  error = fs::exists(dir / "model.err") ? ReadText(dir / "model.err") : "";
  blocks = fs::exists(dir / "model.moravel.res") ? ReadTextResults(dir / "model.moravel.res") : std::vector<Block>{};
  return code;
}

std::string Send(int kind, double time, int count, double value)
{
  return "sendconst:" + std::to_string(kind) + ":" + Num(time) + ":" + std::to_string(count) + ":" + Num(value);
}

TEST(StrakonTemperature, StrainsReceivedFromTheFlowSolver)
{
  // Cases A and B read one message each, at their first need; C reads none.
  // A table of coupling functions (kind 5) before the strains is skipped;
  // the two sent after the last strains are read and confirmed at the end,
  // so that every send of the peer completes.
  const std::string cases =
      "combined_load_cases\nactive\ncombined_load name=A_fluvanestep_0\n1.0, F\nend\ncombined_load "
      "name=B_fluvanestep_1\n2.0, F\nend\ncombined_load name=C_fluvanestep_2\n1.0, T\nend\nend\n";
  const std::string loads =
      (TemperatureBlock(false, "", " name=F") + TemperatureBlock(false, "1 " + Num(Strain), " name=T"));
  std::vector<Block> blocks;
  std::string info, error;
  int peerCode = -1;
  const int code = RunCoupled("coupled", Cube(false, "NoDoSmoothing\n", cases + loads),
                              {Send(5, 0.0, 3, 7.0), Send(2, 3.5, 27, Strain), Send(2, -1.0, 27, 2 * Strain),
                               Send(5, 4.0, 3, 7.0), Send(5, 4.0, 3, 8.0)},
                              blocks, info, error, &peerCode);
  ASSERT_EQ(code, 0) << error;
  EXPECT_EQ(peerCode, 0);
  EXPECT_TRUE(
      info.ends_with("Reading what fluvane still sends...\nSkipped a message of kind 5 from fluvane\n"
                     "Skipped a message of kind 5 from fluvane\nfluvane closed the connection\n"))
      << info;
  ExpectFreeExpansion(blocks, Strain, "A", "A");
  ExpectFreeExpansion(blocks, 4 * Strain, "B", "B");
  ExpectFreeExpansion(blocks, Strain, "C", "C");
  EXPECT_EQ(FindBlock(blocks, "Displacements", "A")->step, 3.5);
  EXPECT_EQ(FindBlock(blocks, "Displacements", "B")->step, 1.0);  // a negative time
  EXPECT_EQ(FindBlock(blocks, "Displacements", "C")->step, 0.0);  // no third time received
  std::size_t retrieving = 0, ok = 0;
  for (std::size_t at = info.find("Retrieving data from fluvane...\n"); at != std::string::npos;
       at = info.find("Retrieving data from fluvane...\n", at + 1))
    ++retrieving;
  for (std::size_t at = info.find("Retrieved data from fluvane OK\n"); at != std::string::npos;
       at = info.find("Retrieved data from fluvane OK\n", at + 1))
    ++ok;
  EXPECT_EQ(retrieving, 2u);
  EXPECT_EQ(ok, 2u);
  EXPECT_NE(info.find("kind 5"), std::string::npos) << info;
}

TEST(StrakonTemperature, TimeHistoriesUseTheStrainsTheirCaseReceived)
{
  // Two cases of a direct integration, each with its own message: every
  // written step of a case has the stress of the strains its static
  // solution received, and no case reads a second message.
  const std::string cases =
      "combined_load_cases\nactive\ncombined_load name=A\n1.0, F, 1.0, D\nend\ncombined_load "
      "name=B\n2.0, F, 1.0, D\nend\nend\n";
  const std::string loads = TemperatureBlock(true, "", " name=F") +
                            "dynamic_loads\ndynamics_nodal_point_loads\n27 0 0 0 function=armonic freq=0 "
                            "phi=1.5707963267948966 ti=0 tf=1000 name=D\nend\nend\n";
  std::string model = Cube(true, "NoDoSmoothing\n", cases + loads, CubeSupports::RollersBothEnds);
  MakeDirectIntegration(model);
  std::vector<Block> blocks;
  std::string info, error;
  const int code =
      RunCoupled("history", model, {Send(2, 1.0, 27, Strain), Send(2, 2.0, 27, 2 * Strain)}, blocks, info, error);
  ASSERT_EQ(code, 0) << error;
  std::map<char, int> written;
  for (const Block& b : blocks) {
    if (b.name.rfind("Stresses", 0) != 0)
      continue;
    const double e = b.analysis[0] == 'A' ? Strain : 4 * Strain;
    ++written[b.analysis[0]];
    for (const auto& [point, v] : b.rows) {
      EXPECT_NEAR(v[0], -E * e, 1e-6 * E * Strain) << b.analysis << " " << b.step << " " << point;
      for (int c = 1; c < 6; ++c)
        EXPECT_NEAR(v[c], 0.0, 1e-6 * E * Strain) << b.analysis << " " << point << " " << c;
    }
  }
  EXPECT_EQ(written['A'], 3);
  EXPECT_EQ(written['B'], 3);
  std::size_t retrieving = 0;
  for (std::size_t at = info.find("Retrieving data from fluvane...\n"); at != std::string::npos;
       at = info.find("Retrieving data from fluvane...\n", at + 1))
    ++retrieving;
  EXPECT_EQ(retrieving, 2u);
}

TEST(StrakonTemperature, BadMessagesAndUncoupledRunsEndTheRun)
{
  const std::string model = Cube(false, "", (TemperatureBlock(false, "")));
  const struct {
    const char* name;
    fluvane::couplingtest::Lines script;
    const char* message;
  } cases[] = {
      {"count0", {Send(2, 1.0, 0, Strain)}, "error retrieving data from Fluvane (message of 0 values)\n"},
      {"short", {Send(2, 1.0, 5, Strain)}, "Error: there is no value from Fluvane for node: "},
      {"nan",
       {"sendconst:2:1:27:nan"},
       "error retrieving data from Fluvane (strain of node 1 is not a finite number)\n"},
      {"infinite",
       {"sendconst:2:1:27:-inf"},
       "error retrieving data from Fluvane (strain of node 1 is not a finite number)\n"},
  };
  for (const auto& c : cases) {
    std::vector<Block> blocks;
    std::string info, error;
    EXPECT_EQ(RunCoupled(c.name, model, c.script, blocks, info, error), 2) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  const fs::path dir = ScratchDir("strakon_temperature", "uncoupled");
  WriteText(dir / "model.dat", model);
  EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat"), 2);
  EXPECT_NE(ReadText(dir / "model.err").find("error retrieving data from Fluvane ("), std::string::npos);
}

TEST(StrakonTemperature, SolidAndCoupledExamples)
{
  // The block carries the top pressure, 1000 Pa on 2 x 0.5 m, and no net
  // force from the thermal strain.
  const std::string solid = ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "solid" / "solid.dat");
  int code = 0;
  const std::vector<Block> given = RunModel("strakon_temperature", "example_solid", solid, code);
  ASSERT_EQ(code, 0);
  double sum[3] = {};
  for (const auto& [node, v] : FindBlock(given, "Reactions")->rows) {
    for (int c = 0; c < 3; ++c)
      sum[c] += v[c];
  }
  EXPECT_NEAR(sum[0], 0.0, 1e-3);
  EXPECT_NEAR(sum[1], 0.0, 1e-3);
  EXPECT_NEAR(sum[2], 1000.0, 1e-3);
  // The same strain received from the flow solver for its 20 nodes.
  std::vector<Block> received;
  std::string info, error;
  ASSERT_EQ(RunCoupled("example_coupled", ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "coupled" / "coupled.dat"),
                       {Send(2, 0.5, 20, 1e-4)}, received, info, error),
            0)
      << error;
  const Block* a = FindBlock(given, "Displacements");
  const Block* b = FindBlock(received, "Displacements");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rows, b->rows);
}

// A free body on the statically determinate supports under the thermal
// strain e = E0 + (E1 - E0) x / L received node by node. A temperature
// linear in the coordinates leaves a free body without stress (Boley and
// Weiner 1960, sec. 9.10), so the supports take no force, and the axis
// y = z = 0 stretches by the integral of e, L (E0 + E1) / 2. The nodal
// forces of the strain interpolated at the Gauss points balance on any
// mesh; the quadratic families hold the exact displacements, free of stress.
struct FreeBody {
  std::string name;
  std::string model;
  std::vector<double> x;  // by node number - 1
  int origin = 0, end = 0;
  double L = 0.0, A = 0.0;
  bool quadratic = false;
};

FreeBody FreeCube(bool tetras)
{
  FreeBody b{tetras ? "cube_tetras4" : "cube_hexas8", "", {}, Id(0, 0, 0), Id(Cells, 0, 0), 1.0, 1.0, false};
  b.model = Cube(tetras, "NoDoSmoothing\n", TemperatureBlock(tetras, ""), CubeSupports::Determinate);
  for (int n = 1; n <= Id(Cells, Cells, Cells); ++n)
    b.x.push_back(Coordinate(n, 0));
  return b;
}

FreeBody FreeBeam(const std::string& kind)
{
  const int nx = 4;
  const double L = 2.0, h = 0.5;
  const SolidBeam beam(kind, nx, 1, L, h);
  const auto node = [&](int i, int j, int k) { return beam.number.at({i, j, k}); };
  FreeBody b{"bar_" + kind, "",  std::vector<double>(beam.number.size()), node(0, 0, 0), node(2 * nx, 0, 0), L,
             h * h,         true};
  for (const auto& [p, k] : beam.number)
    b.x[static_cast<std::size_t>(k - 1)] = p[0] * L / (2 * nx);
  b.model = "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nNoDoSmoothing\n" + beam.MeshText() +
            "materials\n1 E=" + Num(E) + " nu=0.3\nend\n" +
            DeterminateSupports(node(0, 0, 0), node(0, 2, 0), node(0, 0, 2)) +
            TemperatureLines(static_cast<int>(beam.elements.size()), "");
  return b;
}

TEST(StrakonTemperature, LinearStrainLeavesAFreeBodyWithoutReactions)
{
  constexpr double E0 = 2e-4, E1 = 1.2e-3;
  for (const FreeBody& b : {FreeCube(false), FreeCube(true), FreeBeam("H20"), FreeBeam("T10")}) {
    SCOPED_TRACE(b.name);
    std::string values = "sendvalues:2:1:";
    for (double x : b.x)
      values.append(Num(E0 + (E1 - E0) * x / b.L)).push_back(',');
    values.pop_back();
    std::vector<Block> blocks;
    std::string info, error;
    ASSERT_EQ(RunCoupled(b.name, b.model, {values}, blocks, info, error), 0) << error;
    const Block* r = FindBlock(blocks, "Reactions");
    const Block* u = FindBlock(blocks, "Displacements");
    const Block* s = FindBlock(blocks, "Stresses");
    ASSERT_TRUE(r && u && s);
    const double force = E * (E1 - E0) * b.A;
    for (const auto& [node, v] : r->rows) {
      for (int c = 0; c < 3; ++c)
        EXPECT_LT(std::fabs(v[c]), 1e-9 * force) << node << " " << c;
    }
    const double stretch = b.L * (E0 + E1) / 2;
    std::map<int, double> ux;
    for (const auto& [node, v] : u->rows)
      ux[node] = v[0];
    EXPECT_NEAR(ux[b.end] - ux[b.origin], stretch, (b.quadratic ? 1e-9 : 0.03) * stretch);
    if (!b.quadratic)
      continue;
    for (const auto& [point, v] : s->rows) {
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(v[c], 0.0, 1e-9 * E * E1) << point << " " << c;
    }
  }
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
