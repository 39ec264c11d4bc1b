// strakon on shells and plates: a simply supported square plate under
// uniform pressure against the series solutions, pure bending and twist
// against the face-stress formulas, the result blocks of each option, self
// weight, and the refusals of what this version does not analyse.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double E = 1e6, Nu = 0.3;

std::string Header(const std::string& options = "")
{
  return "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + options;
}

std::string Material(double t, const std::string& extra = "")
{
  return "materials\n1 E=" + Num(E) + " nu=" + Num(Nu) + " t=" + Num(t) + extra + "\nend\n";
}

// Centre deflection over q a^4 / D of the simply supported plate (q = 1).
double CentreDeflection(const std::string& kind, int n, double t, const std::string& options = "")
{
  const PlateMesh mesh(kind, n);
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_shell", kind + std::to_string(n) + "_" + Num(t),
                                             Header() + mesh.MeshText() + Material(t) + mesh.SimpleSupports() +
                                                 mesh.ElementLines("global_pressure_loads", "0 0 -1"),
                                             code, options);
  EXPECT_EQ(code, 0) << kind << n;
  const Block* d = FindBlock(blocks, "Displacements");
  if (!d)
    return 0.0;
  const double D = E * t * t * t / (12 * (1 - Nu * Nu));
  for (const auto& [node, v] : d->rows) {
    if (node == mesh.Centre())
      return -v[2] * D;
  }
  return 0.0;
}

// Series solution of the thin plate (Timoshenko: 0.00406) and its
// thick-plate shear term 0.0737 q a^2 / (kappa G t) with kappa = 5/6, over
// q a^4 / D; both series summed to more digits than the tables give.
constexpr double Thin = 0.00406235;
double Thick(double t)
{
  const double D = E * t * t * t / (12 * (1 - Nu * Nu));
  const double G = E / (2 * (1 + Nu));
  return Thin + 0.0736713 / (5.0 / 6.0 * G * t) * D;
}

// The 4-noded element at a / t = 10, 100 and 1000: its tied shear strains
// keep it from locking in the thin plate.
TEST(StrakonShell, SimplySupportedPlateConvergesForEveryFamily)
{
  const double thin = Thin;
  const auto thick = Thick;
  const struct {
    const char* kind;
    double t, exact;
  } cases[] = {{"T3", 0.01, thin},          {"T6", 0.1, thick(0.1)}, {"Q4", 0.1, thick(0.1)}, {"Q4", 0.01, thick(0.01)},
               {"Q4", 0.001, thick(0.001)}, {"Q8", 0.1, thick(0.1)}, {"Q9", 0.1, thick(0.1)}};
  for (const auto& c : cases) {
    double previous = 1.0;
    for (int n : {4, 8, 16}) {
      const double error = std::fabs(CentreDeflection(c.kind, n, c.t) / c.exact - 1.0);
      EXPECT_LT(error, previous) << c.kind << " " << n << " " << c.t;
      previous = error;
    }
    EXPECT_LT(previous, 0.01) << c.kind << " " << c.t;
  }
}

// Past the size at which the automatic choice names conjugate gradients
// (3 x 73^2 node degrees), the plate is solved by the sparse direct factors
// and meets the series within the fine mesh's discretisation error.
TEST(StrakonShell, LargePlateSolvesByDefaultWithTheDirectFactors)
{
  const int n = 72;
  const double t = 0.01;
  const double w = CentreDeflection("Q4", n, t, "-i model.info");
  EXPECT_NEAR(w / Thick(t), 1.0, 2e-3);
  const fs::path info = fs::path(SCRATCH_DIR) / "strakon_shell" /
                        ("Q4" + std::to_string(n) + "_" + Num(t) + "_" + std::to_string(getpid())) / "model.info";
  EXPECT_NE(ReadText(info).find("Sparse matrix storage with supernodal LDLt\n"), std::string::npos);
}

TEST(StrakonShell, DktMomentNearTheCentre)
{
  const PlateMesh mesh("T3", 16);
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_shell", "dkt_moment",
                                             Header() + mesh.MeshText() + Material(0.01) + mesh.SimpleSupports() +
                                                 mesh.ElementLines("global_pressure_loads", "0 0 -1"),
                                             code);
  ASSERT_EQ(code, 0);
  const Block* m = FindBlock(blocks, "Momentus");
  ASSERT_TRUE(m);
  // The Gauss points of a DKT element are its side midpoints; the nearest
  // to the centre lie half a cell from it.
  const double h = 1.0 / 16;
  std::vector<int> count(mesh.elements.size() + 1, 0);
  double sum = 0.0;
  int near = 0;
  static const double points[3][2] = {{0.5, 0.0}, {0.5, 0.5}, {0.0, 0.5}};
  for (const auto& [e, v] : m->rows) {
    const int g = count[e]++;
    const std::vector<int>& nodes = mesh.elements[e - 1];
    double x = 0, y = 0;
    const double N[3] = {1 - points[g][0] - points[g][1], points[g][0], points[g][1]};
    for (int i = 0; i < 3; ++i) {
      x += N[i] * mesh.points[nodes[i] - 1].first;
      y += N[i] * mesh.points[nodes[i] - 1].second;
    }
    if (std::hypot(x - 0.5, y - 0.5) < 0.5 * h + 1e-9) {
      sum += v[0];
      ++near;
    }
  }
  ASSERT_GT(near, 0);
  EXPECT_NEAR(std::fabs(sum / near) / 0.0479, 1.0, 0.02);
}

// Every node of one 9-noded plate element held at the values of a field:
// the element carries the field's constant moments.
std::string FieldModel(double t, const std::string& options, double (*w)(double, double), double (*tx)(double, double),
                       double (*ty)(double, double))
{
  const PlateMesh mesh("Q9", 1);
  std::string c = "constraints\n";
  for (std::size_t k = 0; k < mesh.points.size(); ++k) {
    const auto [x, y] = mesh.points[k];
    c += std::to_string(k + 1) + " 001110 0 0 " + Num(w(x, y)) + " " + Num(tx(x, y)) + " " + Num(ty(x, y)) + " 0\n";
  }
  // A load, so that the case is solved; it goes to a held node.
  return Header(options) + mesh.MeshText() + Material(t) + c + "end\nnodal_point_loads\n1 0 0 1 0 0 0\nend\n";
}

TEST(StrakonShell, FaceStressesOfPureBendingAndTwist)
{
  const double t = 0.1;
  // Bending: w = -x^2/2, rotation about y = x. Twist: w = x y, rotation
  // about x = x, about y = -y.
  const struct {
    const char* name;
    double (*w)(double, double), (*tx)(double, double), (*ty)(double, double);
    int component;  // 0 Sx from Mx, 3 Txy from Mxy
  } cases[] = {
      {"bending", [](double x, double) { return -0.5 * x * x; }, [](double, double) { return 0.0; },
       [](double x, double) { return x; }, 0},
      {"twist", [](double x, double y) { return x * y; }, [](double x, double) { return x; },
       [](double, double y) { return -y; }, 3},
  };
  for (const auto& c : cases) {
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_shell", c.name, FieldModel(t, "GiveResultsStresses\n", c.w, c.tx, c.ty), code);
    ASSERT_EQ(code, 0) << c.name;
    const Block* m = FindBlock(blocks, "Momentus");
    const Block* up = FindBlock(blocks, "Stresses_Up");
    const Block* down = FindBlock(blocks, "Stresses_Down");
    const Block* vm = FindBlock(blocks, "Von_Misses_Up");
    ASSERT_TRUE(m && up && down && vm) << c.name;
    for (std::size_t g = 0; g < m->rows.size(); ++g) {
      const double M = m->rows[g].second[c.component == 0 ? 0 : 2];
      EXPECT_GT(std::fabs(M), 1e-6);
      const double S = 6 * M / (t * t);
      // The text results keep six digits.
      EXPECT_NEAR(up->rows[g].second[c.component], S, 1e-5 * std::fabs(S)) << c.name;
      EXPECT_NEAR(down->rows[g].second[c.component], -S, 1e-5 * std::fabs(S)) << c.name;
      const std::vector<double>& s = up->rows[g].second;
      const double mises = std::sqrt(0.5 * ((s[0] - s[1]) * (s[0] - s[1]) + s[0] * s[0] + s[1] * s[1] +
                                            6 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5])));
      EXPECT_NEAR(vm->rows[g].second[0], mises, 1e-5 * mises) << c.name;
    }
  }
}

TEST(StrakonShell, BlockSetsOfTheAxesOptions)
{
  const double t = 0.1;
  const auto names = [&](const std::string& kind, const std::string& option, const Block** mat = nullptr) {
    const PlateMesh mesh(kind, 2);
    int code = 0;
    static std::vector<Block> blocks;
    blocks = RunModel("strakon_shell", "sets_" + kind + std::to_string(option.size()),
                      Header(option) + mesh.MeshText() + Material(t) + mesh.SimpleSupports() +
                          mesh.ElementLines("global_pressure_loads", "0 0 -1"),
                      code);
    EXPECT_EQ(code, 0) << kind << option;
    if (mat)
      *mat = FindBlock(blocks, "Mat_Ax._Force");
    std::vector<std::string> n = BlockNames(blocks);
    n.resize(n.size() - 2);  // the reactions
    return n;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names("Q4", "MainStressesNone\n"), V({"Displacements"}));
  EXPECT_EQ(names("Q4", ""), V({"Displacements", "Axial_Force", "Momentus", "Shear", "Local_Axes"}));
  EXPECT_EQ(names("Q4", "MainStresses\n"), V({"Displacements", "Main_Ax._Force", "Main_Momentus", "Shear_in_Main",
                                              "L_Axes_Momentus", "Mat_Ax._Force"}));
  const Block* mat = nullptr;
  EXPECT_EQ(names("Q9", "MainAndLocalStresses\n", &mat),
            V({"Displacements", "Axial_Force", "Main_Ax._Force", "Momentus", "Main_Momentus", "Shear", "Shear_in_Main",
               "Local_Axes", "L_Axes_Momentus", "Mat_Ax._Force"}));
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->gaussSet, "Quadrilaterals1");
  EXPECT_EQ(mat->rows.size(), 4u);  // one tuple per element
  EXPECT_EQ(mat->rows[0].second.size(), 12u);
  names("T6", "MainStresses\n", &mat);
  ASSERT_TRUE(mat);
  EXPECT_EQ(mat->gaussSet, "TrianglesB");
  EXPECT_EQ(mat->rows.size(), 3u * 8u);  // three per element
}

TEST(StrakonShell, SelfWeightReactionsEqualTheWeight)
{
  const PlateMesh mesh("T3", 4, 2.0);
  int code = 0;
  const double t = 0.05, gamma = 25000;
  const std::vector<Block> blocks =
      RunModel("strakon_shell", "self_weight",
               Header("GravityDirection 0 0 -9.81\n") + mesh.MeshText() + Material(t, " Weight=" + Num(gamma)) +
                   mesh.SimpleSupports() + mesh.ElementLines("self_weight_loads", ""),
               code);
  ASSERT_EQ(code, 0);
  const Block* r = FindBlock(blocks, "Reactions");
  ASSERT_TRUE(r);
  double sum = 0.0;
  for (const auto& row : r->rows)
    sum += row.second[2];
  EXPECT_NEAR(sum, gamma * t * 4.0, 1e-5 * gamma * t * 4.0);  // six printed digits
}

// The sums of the reaction forces and moments of a run, about the origin.
std::vector<double> ReactionSums(const std::vector<Block>& blocks, const PlateMesh& mesh,
                                 void (*place)(double, double, double*))
{
  std::vector<double> s(6, 0.0);
  const Block* f = FindBlock(blocks, "Reactions");
  const Block* m = FindBlock(blocks, "M_Reactions");
  if (!f || !m)
    return s;
  for (const auto& [node, v] : f->rows) {
    double x[3];
    place(mesh.points[node - 1].first, mesh.points[node - 1].second, x);
    for (int i = 0; i < 3; ++i)
      s[i] += v[i];
    s[3] += x[1] * v[2] - x[2] * v[1];
    s[4] += x[2] * v[0] - x[0] * v[2];
    s[5] += x[0] * v[1] - x[1] * v[0];
  }
  for (const auto& [node, v] : m->rows)
    for (int i = 0; i < 3; ++i)
      s[3 + i] += v[i];
  return s;
}

TEST(StrakonShell, HydrostaticLoadOnAVerticalWall)
{
  // A wall 2 m wide and h = 1 m high in the x-z plane, clamped at its foot,
  // water up to its top: gamma h^2 / 2 per unit width, acting at h / 3.
  const PlateMesh mesh("Q9", 4);
  const auto place = [](double x, double y, double* p) { p[0] = 2 * x, p[1] = 0.0, p[2] = y; };
  const double gamma = 9810, h = 1.0;
  int code = 0;
  const std::vector<Block> blocks =
      RunModel("strakon_shell", "wall",
               "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nGravityDirection 0 0 -1\n" +
                   mesh.MeshText(place) + Material(0.2) + mesh.Supports([](int, int j) { return j == 0; }, "111111") +
                   mesh.ElementLines("hydrostatic_loads", Num(h) + " " + Num(gamma)),
               code);
  ASSERT_EQ(code, 0);
  const std::vector<double> s = ReactionSums(blocks, mesh, place);
  const double F = gamma * h * h / 2 * 2.0;
  EXPECT_NEAR(std::fabs(s[1]), F, 1e-5 * F);
  // About the foot line (the x axis): the resultant's lever is h / 3.
  EXPECT_NEAR(std::fabs(s[3]) / std::fabs(s[1]), h / 3, 1e-5);
}

TEST(StrakonShell, CurvedPanelUnderItsOwnWeight)
{
  // A cylindrical panel (radius 5 m, 60 degrees, 6 m long) of flat
  // elements, its straight edges clamped, its curved edges free, under its
  // own weight. The midpoints of the two free edges move alike; the
  // deflection settles with refinement; the reactions carry the weight.
  const double radius = 5.0, angle = std::acos(-1.0) / 3, length = 6.0, t = 0.05, gamma = 25000;
  const auto place = [](double x, double y, double* p) {
    const double r = 5.0, a = std::acos(-1.0) / 3 * (x - 0.5);
    p[0] = r * std::sin(a), p[1] = 6.0 * y, p[2] = r * std::cos(a);
  };
  const double weight = gamma * t * radius * angle * length;
  std::vector<double> finest;
  for (const char* kind : {"T3", "Q9"}) {
    std::vector<double> w;
    for (int n : {4, 8, 16}) {
      const PlateMesh mesh(kind, n);
      int code = 0;
      const std::vector<Block> blocks =
          RunModel("strakon_shell", std::string("panel_") + kind + std::to_string(n),
                   "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nGravityDirection 0 0 -1\n" +
                       mesh.MeshText(place) + "materials\n1 E=3e10 nu=0.2 t=" + Num(t) + " Weight=" + Num(gamma) +
                       "\nend\n" + mesh.Supports([&](int i, int) { return i == 0 || i == mesh.m; }, "111111") +
                       mesh.ElementLines("self_weight_loads", ""),
                   code);
      ASSERT_EQ(code, 0) << kind << n;
      const std::vector<double> s = ReactionSums(blocks, mesh, place);
      // The flat elements span chords: their area is a little below the arc's.
      EXPECT_NEAR(s[2] / weight, 1.0, 0.01) << kind << n;
      const Block* d = FindBlock(blocks, "Displacements");
      ASSERT_TRUE(d);
      double edge[2] = {};
      for (const auto& [node, v] : d->rows) {
        if (node == mesh.number.at({mesh.m / 2, 0}))
          edge[0] = v[2];
        if (node == mesh.number.at({mesh.m / 2, mesh.m}))
          edge[1] = v[2];
      }
      EXPECT_NEAR(edge[0], edge[1], 1e-5 * std::fabs(edge[0])) << kind << n;
      w.push_back(edge[0]);
    }
    EXPECT_LT(std::fabs(w[2] - w[1]), std::fabs(w[1] - w[0])) << kind;
    finest.push_back(w[2]);
  }
  // Both families approach one value (-6.43e-5 m and -6.34e-5 m at 16 x 16).
  EXPECT_NEAR(finest[1] / finest[0], 1.0, 0.02);
}

// Component k of the node's row of a block of the run, or 0.
double NodeValue(const std::vector<Block>& blocks, const char* name, int node, int k)
{
  const Block* b = FindBlock(blocks, name);
  if (b) {
    for (const auto& [n, v] : b->rows)
      if (n == node)
        return v[static_cast<std::size_t>(k)];
  }
  return 0.0;
}

// The Scordelis-Lo roof (MacNeal and Harder 1985): a barrel vault, R = 25,
// L = 50, half-angle 40 degrees, t = 0.25, E = 4.32e8, nu = 0, self weight
// 90 per unit area, rigid diaphragms at the curved ends, free straight
// edges; one quarter of n x n cells. The vertical displacement at the
// midpoint of a free edge over the reference 0.3024. options: lines for
// the analysis header.
constexpr double RoofRadius = 25.0, RoofLength = 25.0, RoofWeightPerArea = 90.0;
const double RoofAngle = 40.0 / 180.0 * std::acos(-1.0);

void RoofPlace(double x, double y, double* p)
{
  const double a = RoofAngle * y;
  p[0] = RoofLength * x, p[1] = RoofRadius * std::sin(a), p[2] = RoofRadius * std::cos(a);
}

// The weight of the quarter roof of n x n elements: the shell elements are
// flat, each carrying the weight of the plane rectangle through its corners
// (a chord 2 R sin(40 / 2n degrees) wide), whatever its family.
double RoofWeight(int n)
{
  return RoofWeightPerArea * RoofLength * 2.0 * RoofRadius * std::sin(RoofAngle / n / 2.0) * n;
}

double ScordelisLo(const std::string& kind, int n, const std::string& options = "")
{
  const PlateMesh mesh(kind, n);
  // Diaphragm (x = 0): uy, uz; midspan symmetry: ux, ry, rz; crown
  // symmetry (y = 0): uy, rx, rz.
  std::string c = "constraints\n";
  for (const auto& [ij, k] : mesh.number) {
    std::string f = "000000";
    if (ij.first == 0)
      f[1] = f[2] = '1';
    if (ij.first == mesh.m)
      f[0] = f[4] = f[5] = '1';
    if (ij.second == 0)
      f[1] = f[3] = f[5] = '1';
    if (f != "000000")
      c += std::to_string(k) + " " + f + " 0 0 0 0 0 0\n";
  }
  int code = 0;
  const std::string name = "scordelis_" + kind + std::to_string(n) + "_" + std::to_string(options.size());
  const std::vector<Block> blocks =
      RunModel("strakon_shell", name,
               "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nGravityDirection 0 0 -1\n" + options +
                   mesh.MeshText(RoofPlace) + "materials\n1 E=4.32e8 nu=0 t=0.25 Weight=360\nend\n" + c + "end\n" +
                   mesh.ElementLines("self_weight_loads", ""),
               code, "-w model.wrn");
  EXPECT_EQ(code, 0) << kind << n;
  // The weight reaches the equations whole: no load is reported lost, and
  // the supports carry the weight. (The 8-noded element's condensed centre
  // hands its nodes a self-equilibrated share, forces and moments added
  // with the lost-load warning off: a dropped share leaves these sums
  // unchanged and shows in the deflection.)
  const fs::path warnings =
      fs::path(SCRATCH_DIR) / "strakon_shell" / (name + "_" + std::to_string(getpid())) / "model.wrn";
  EXPECT_EQ(ReadText(warnings).find("incorrect degrees of freedom"), std::string::npos) << kind << n;
  const double weight = RoofWeight(n);
  EXPECT_NEAR(ReactionSums(blocks, mesh, RoofPlace)[2], weight, 2e-5 * weight) << kind << n;
  return -NodeValue(blocks, "Displacements", mesh.number.at({mesh.m, mesh.m}), 2) / 0.3024;
}

TEST(StrakonShell, ScordelisLoRoofConvergesForEveryFamily)
{
  // The finer meshes (32 and 64 a side, every family within 2 %) take too
  // long for a unit run: bench/ccx_scordelis.sh prints them.
  for (const std::string kind : {"Q4", "Q8", "Q9", "T6"}) {
    const double coarse = ScordelisLo(kind, 8), fine = ScordelisLo(kind, 16);
    EXPECT_NEAR(fine, 1.0, 0.03) << kind;
    EXPECT_LE(std::fabs(fine - 1.0), std::max(std::fabs(coarse - 1.0), 0.01)) << kind << " " << coarse;
  }
}

// Refined, the 4-noded element stays on the answer: its nodes' shared
// directors turn the fibres of neighbouring elements alike, where each
// element's own normal let it drift past (1.0138 at 32 a side;
// bench/ccx_scordelis.sh prints 64 and 128).
TEST(StrakonShell, RefinedScordelisLoRoofStaysOnTheAnswer)
{
  const double coarse = ScordelisLo("Q4", 16), fine = ScordelisLo("Q4", 32);
  EXPECT_NEAR(fine, 1.0, 0.01);
  EXPECT_LE(std::fabs(fine - 1.0), std::fabs(coarse - 1.0) + 0.002) << coarse << " " << fine;
}

// On a smooth shell whether a node counts as coplanar is a numbering
// choice: with a coplanarity angle above the fold of neighbouring elements
// (2.5 degrees at 16 a side) every node loses its rotation about the
// normal, and the roof must not notice (with each element's own normal as
// its directors the families gave 0.12 to 0.39 of the answer here).
TEST(StrakonShell, ScordelisLoRoofDoesNotHingeOnTheCoplanarityAngle)
{
  for (const std::string kind : {"Q4", "Q8", "T3", "T6"}) {
    const double grouped = ScordelisLo(kind, 16, "CoplanarityAngle 0.05\n");
    EXPECT_NEAR(grouped / ScordelisLo(kind, 16), 1.0, 0.01) << kind;
  }
}

// A shell model's mesh block over a grid of rows x cols cells of the
// family kind (the 6-noded triangle two to a cell), the node (i, j) of the
// grid refined twice over on the quadratic families at place(u, v) with u =
// i / (s rows), v = j / (s cols); number gives each grid point's node.
struct GridShell {
  int s = 1;
  std::map<std::pair<int, int>, int> number;
  std::string text;
  int Node(int i, int j) const { return number.at({i, j}); }
};

// closed: the grid's last row of nodes is its first (a tube).
template <class Place>
GridShell GridShellMesh(const std::string& kind, int rows, int cols, Place place, bool closed = false)
{
  GridShell g;
  g.s = kind == "Q4" ? 1 : 2;
  const int s = g.s;
  g.text = std::string("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nmesh\n") +
           "MESH dimension = 3 ElemType " + (kind == "T6" ? "Triangle" : "Quadrilateral") + " Nnode = " +
           (kind == "Q4"   ? "4"
            : kind == "Q8" ? "8"
            : kind == "Q9" ? "9"
                           : "6") +
           "\nCoordinates\n";
  for (int i = 0; i <= s * rows; ++i) {
    for (int j = 0; j <= s * cols; ++j) {
      if (kind == "Q8" && i % 2 == 1 && j % 2 == 1)
        continue;
      if (closed && i == s * rows) {
        g.number[{i, j}] = g.Node(0, j);
        continue;
      }
      const int k = static_cast<int>(g.number.size()) + 1;
      g.number[{i, j}] = k;
      const std::array<double, 3> p = place(static_cast<double>(i) / (s * rows), static_cast<double>(j) / (s * cols));
      g.text += std::to_string(k) + " " + Num(p[0]) + " " + Num(p[1]) + " " + Num(p[2]) + "\n";
    }
  }
  g.text += "end coordinates\nElements\n";
  int e = 0;
  const auto id = [&](int i, int j) { return " " + std::to_string(g.Node(i, j)); };
  for (int i = 0; i < s * rows; i += s) {
    for (int j = 0; j < s * cols; j += s) {
      if (kind == "Q4")
        g.text += std::to_string(++e) + id(i, j) + id(i + 1, j) + id(i + 1, j + 1) + id(i, j + 1) + " 1\n";
      else if (kind == "T6") {
        g.text += std::to_string(++e) + id(i, j) + id(i + 2, j) + id(i + 2, j + 2) + id(i + 1, j) + id(i + 2, j + 1) +
                  id(i + 1, j + 1) + " 1\n";
        g.text += std::to_string(++e) + id(i, j) + id(i + 2, j + 2) + id(i, j + 2) + id(i + 1, j + 1) +
                  id(i + 1, j + 2) + id(i, j + 1) + " 1\n";
      } else
        g.text += std::to_string(++e) + id(i, j) + id(i + 2, j) + id(i + 2, j + 2) + id(i, j + 2) + id(i + 1, j) +
                  id(i + 2, j + 1) + id(i + 1, j + 2) + id(i, j + 1) + (kind == "Q9" ? id(i + 1, j + 1) : "") + " 1\n";
    }
  }
  g.text += "end elements\n";
  return g;
}

// The twisted strip (MacNeal and Harder 1985): length 12, width 1.1,
// thickness 0.32, E = 29e6, nu = 0.22, twisted by 90 degrees along its
// length, clamped at x = 0, a unit shear at the tip along its width there
// (z, in-plane) or its thickness (y, out-of-plane), as a consistent edge
// load; n x 6n cells. The tip's middle node's displacement over the beam
// theory's 5.426e-3 and 1.747e-3. Every node of a cell leaves the plane of
// its corners: the warping that a flat element cannot follow.
// The tip displacement along direction (1 x .. 3 z) of the middle node of
// a strip meshed on g with rows x n cells (the grid's first row clamped),
// under a unit force along that direction spread over the tip as a
// consistent edge load.
double StripTip(const GridShell& g, const std::string& material, const std::string& name, int rows, int n,
                int direction, const std::string& root = "111111")
{
  const int s = g.s, last = rows * s, cols = n * s;
  std::string text = g.text + "materials\n" + material + "\nend\nconstraints\n";
  // The middle node holds its rotation about z too: points on one line
  // along z leave the strip's rotation about that line free.
  for (int j = 0; j <= cols; ++j)
    text += std::to_string(g.Node(0, j)) + " " + (2 * j == cols ? root.substr(0, 5) + "1" : root) + " 0 0 0 0 0 0\n";
  std::map<int, double> share;
  for (int j = 0; j < cols; j += s) {
    const double w = 1.0 / n;
    if (s == 2) {
      share[g.Node(last, j)] += w / 6, share[g.Node(last, j + 1)] += 4 * w / 6;
      share[g.Node(last, j + 2)] += w / 6;
    } else {
      share[g.Node(last, j)] += w / 2, share[g.Node(last, j + 1)] += w / 2;
    }
  }
  text += "end\nnodal_point_loads\n";
  for (const auto& [k, f] : share) {
    std::string force = " 0 0 0";
    force.replace(static_cast<std::size_t>(2 * direction - 1), 1, Num(f));
    text += std::to_string(k) + force + " 0 0 0\n";
  }
  text += "end\n";
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_shell", name, text, code);
  EXPECT_EQ(code, 0) << name;
  return NodeValue(blocks, "Displacements", g.Node(last, cols / 2), direction - 1);
}

// The twisted strip (MacNeal and Harder 1985): length 12, width 1.1,
// thickness 0.32, E = 29e6, nu = 0.22, twisted by 90 degrees along its
// length, clamped at x = 0, a unit shear at the tip along its width there
// (z, in-plane) or its thickness (y, out-of-plane), as a consistent edge
// load; n x 6n cells. The tip's middle node's displacement over the beam
// theory's 5.426e-3 and 1.747e-3. Every node of a cell leaves the plane of
// its corners: the warping that a flat element cannot follow.
double TwistedStrip(const std::string& kind, int n, int direction)
{
  const GridShell g = GridShellMesh(kind, 6 * n, n, [](double u, double v) {
    const double w = 1.1 * (v - 0.5), phi = 0.5 * std::acos(-1.0) * u;
    return std::array<double, 3>{12.0 * u, w * std::cos(phi), w * std::sin(phi)};
  });
  const double reference = direction == 3 ? 5.426e-3 : 1.747e-3;
  return StripTip(g, "1 E=29e6 nu=0.22 t=0.32", "twist_" + kind + std::to_string(n) + "_" + std::to_string(direction),
                  6 * n, n, direction) /
         reference;
}

TEST(StrakonShell, TwistedStripConvergesForEveryFamily)
{
  // Quadratic families within 5 % on 2 x 12, the 4-noded within 10 %, and
  // every family closer on 4 x 24 (bench/ccx_warped.sh prints 8 x 48).
  for (const std::string kind : {"Q4", "Q8", "Q9", "T6"}) {
    for (const int direction : {3, 2}) {
      const double coarse = TwistedStrip(kind, 2, direction), fine = TwistedStrip(kind, 4, direction);
      EXPECT_NEAR(coarse, 1.0, kind == "Q4" ? 0.10 : 0.05) << kind << " " << direction;
      EXPECT_LE(std::fabs(fine - 1.0), std::max(std::fabs(coarse - 1.0), 0.01)) << kind << " " << direction;
    }
  }
}

// A strip bent in a quarter circle of radius 10, its width 1 along the
// circle's axis, thickness 0.1, E = 1e7, nu = 0.25, a unit shear at one end
// along its width, which bends it in its own plane and twists it; n x 12n
// cells. The tip's middle node's displacement over curved beam theory,
// P R^3 (pi / (4 EI) + (3 pi / 4 - 2) / (GJ)) with I = t b^3 / 12 and the
// thin rectangle's J = b t^3 (1 - 0.630 t / b) / 3 (Timoshenko and Goodier
// 1970): 0.29453 where the other end holds only its translations and so
// warps freely (its middle node its rotation about z as well). Clamped
// there, the twist rises from zero over lambda = sqrt(E Gamma / (G J)),
// Gamma = b^3 t^3 / 144 (Vlasov 1961), where the torque is largest (P R),
// and P R^2 lambda / (G J) comes off: 0.27566 (a 3-D solid of 192 x 16 x 2
// twenty-node bricks in CalculiX: 0.27658).
enum class Root { Clamped, FreeToWarp };

double CurvedStrip(const std::string& kind, int n, Root root)
{
  const GridShell g = GridShellMesh(kind, 12 * n, n, [](double u, double v) {
    const double phi = 0.5 * std::acos(-1.0) * u;
    return std::array<double, 3>{10.0 * std::cos(phi), 10.0 * std::sin(phi), v - 0.5};
  });
  const bool clamped = root == Root::Clamped;
  const std::string name = "arc_" + kind + std::to_string(n) + (clamped ? "" : "_warping");
  return StripTip(g, "1 E=1e7 nu=0.25 t=0.1", name, 12 * n, n, 3, clamped ? "111111" : "111000") /
         (clamped ? 0.27566 : 0.29453);
}

TEST(StrakonShell, CurvedStripLoadedAlongItsWidthConverges)
{
  // Clamped: every family from below, closer on every refinement, within
  // 5 % (4-noded) and 3 % on 4 x 48; bench/ccx_warped.sh prints 8 x 96
  // beside CalculiX. Free to warp: within the same of plain curved beam
  // theory, so the clamp's restrained warping is the whole difference.
  for (const std::string kind : {"Q4", "Q8", "Q9", "T6"}) {
    const double tolerance = kind == "Q4" ? 0.05 : 0.03;
    double previous = 0.0;
    for (const int n : {1, 2, 4}) {
      const double ratio = CurvedStrip(kind, n, Root::Clamped);
      EXPECT_GT(ratio, previous) << kind << " " << n;
      EXPECT_LT(ratio, 1.0) << kind << " " << n;
      previous = ratio;
    }
    EXPECT_NEAR(previous, 1.0, tolerance) << kind;
    EXPECT_NEAR(CurvedStrip(kind, 4, Root::FreeToWarp), 1.0, tolerance) << kind;
  }
}

// The pinched hemisphere with an 18 degree hole (MacNeal and Harder 1985):
// R = 10, t = 0.04, E = 6.825e7, nu = 0.3, free edges, one quarter of n x n
// cells (longitude from the plane y = 0 to x = 0, latitude from the equator
// to 72 degrees) with the symmetry conditions ux = theta_y = theta_z = 0 on
// x = 0 and uy = theta_x = theta_z = 0 on y = 0, uz held at one point, unit
// loads at the equator, outwards along x at (10, 0, 0) and inwards along y
// at (0, 10, 0). The displacement under the loads over the reference 0.094.
// The nodes on the symmetry planes that one element holds keep all six
// degrees, their rotations partly held: a stiffness on the rotation about a
// facet's normal there would hold the meridians' bending.
double PinchedHemisphere(const std::string& kind, int n)
{
  const double pi = std::acos(-1.0);
  const GridShell g = GridShellMesh(kind, n, n, [pi](double u, double v) {
    const double lambda = 0.5 * pi * u, beta = 0.4 * pi * v;
    return std::array<double, 3>{10.0 * std::cos(beta) * std::cos(lambda), 10.0 * std::cos(beta) * std::sin(lambda),
                                 10.0 * std::sin(beta)};
  });
  const int last = g.s * n;
  std::string text = g.text + "materials\n1 E=6.825e7 nu=0.3 t=0.04\nend\nconstraints\n";
  for (const auto& [ij, k] : g.number) {
    if (ij.first == 0)
      text += std::to_string(k) + (ij.second == 0 ? " 011101" : " 010101") + " 0 0 0 0 0 0\n";
    else if (ij.first == last)
      text += std::to_string(k) + " 100011 0 0 0 0 0 0\n";
  }
  text += "end\nnodal_point_loads\n" + std::to_string(g.Node(0, 0)) + " 1 0 0 0 0 0\n" +
          std::to_string(g.Node(last, 0)) + " 0 -1 0 0 0 0\nend\n";
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_shell", "hemisphere_" + kind + std::to_string(n), text, code);
  EXPECT_EQ(code, 0) << kind << n;
  const double ux = NodeValue(blocks, "Displacements", g.Node(0, 0), 0);
  // The quadrilateral meshes are symmetric about the plane x = y; the
  // triangles' diagonals are not.
  if (kind != "T6") {
    EXPECT_NEAR(NodeValue(blocks, "Displacements", g.Node(last, 0), 1), -ux, 1e-6 * std::fabs(ux)) << kind << n;
  }
  return ux / 0.094;
}

TEST(StrakonShell, PinchedHemisphereWithSymmetryPlanes)
{
  // The quadrilaterals on 8 x 8 cells a quarter, the 6-noded triangles on
  // 32 x 32 within 1 % of CalculiX's S8R there (0.9969): 0.989, where
  // displacement-based strains gave 0.947 and side-tied in-plane strains
  // 0.985. bench/ccx_warped.sh prints finer meshes beside CalculiX.
  const struct {
    const char* kind;
    int n;
    double tolerance;
  } cases[] = {{"Q4", 8, 0.03}, {"Q8", 8, 0.05}, {"Q9", 8, 0.03}, {"T6", 32, 0.013}};
  for (const auto& c : cases)
    EXPECT_NEAR(PinchedHemisphere(c.kind, c.n), 1.0, c.tolerance) << c.kind;
}

// The pinched cylinder with rigid diaphragms (Flugge 1962; MacNeal and
// Harder 1985), the whole of it: R = 300, L = 600, t = 3, E = 3e6,
// nu = 0.3, both ends holding ux, uy and the rotation about the axis z,
// unit radial loads inwards at (R, 0, L / 2) and (-R, 0, L / 2), uz held
// there (the loads' symmetry about mid-length leaves no reaction); 4n cells
// around, 2n along (n x n an octant). The radial displacement under a load
// over the series value 1.8248e-5.
double PinchedCylinder(const std::string& kind, int n)
{
  const double pi = std::acos(-1.0);
  const GridShell g = GridShellMesh(
      kind, 4 * n, 2 * n,
      [pi](double u, double v) {
        return std::array<double, 3>{300.0 * std::cos(2.0 * pi * u), 300.0 * std::sin(2.0 * pi * u), 600.0 * v};
      },
      true);
  const int around = g.s * 4 * n, along = g.s * 2 * n;
  std::string text = g.text + "materials\n1 E=3e6 nu=0.3 t=3\nend\nconstraints\n";
  for (const auto& [ij, k] : g.number)
    if ((ij.second == 0 || ij.second == along) && ij.first < around)
      text += std::to_string(k) + " 110001 0 0 0 0 0 0\n";
  const int a = g.Node(0, along / 2), c = g.Node(around / 2, along / 2);
  text += std::to_string(a) + " 001000 0 0 0 0 0 0\n" + std::to_string(c) + " 001000 0 0 0 0 0 0\n";
  text +=
      "end\nnodal_point_loads\n" + std::to_string(a) + " -1 0 0 0 0 0\n" + std::to_string(c) + " 1 0 0 0 0 0\nend\n";
  int code = 0;
  const std::vector<Block> blocks = RunModel("strakon_shell", "cylinder_" + kind + std::to_string(n), text, code);
  EXPECT_EQ(code, 0) << kind << n;
  const double ux = NodeValue(blocks, "Displacements", a, 0);
  EXPECT_NEAR(NodeValue(blocks, "Displacements", c, 0), -ux, 1e-6 * std::fabs(ux)) << kind << n;
  return -ux / 1.8248e-5;
}

// The 8-noded element on 8 x 8 cells an octant within 1 % of the series
// value: 1.000 (CalculiX S8R 0.972; 1.010 and 1.014 at 16 and 32, S8R 1.002
// and 1.012). With its shears tied on its sides and centre it gave 1.054,
// and 1.053 at 16: a relaxed constraint, not discretisation error.
// bench/ccx_warped.sh (MODELS=cylinder) prints the families beside
// CalculiX.
TEST(StrakonShell, WholePinchedCylinder)
{
  EXPECT_NEAR(PinchedCylinder("Q8", 8), 1.0, 0.01);
}

// Centre deflection over q a^4 / D of a simply supported square plate in
// space (a = 1, t = 0.01, q = 1 downwards) whose middle surface is lifted
// to z = lift(x): hard simple supports, the in-plane rigid motions held at
// two corners.
double LiftedPlate(const std::string& kind, int n, double (*lift)(double))
{
  const PlateMesh mesh(kind, n);
  const double t = 0.01;
  std::string c = "constraints\n";
  for (const auto& [ij, k] : mesh.number) {
    const bool x = ij.first == 0 || ij.first == mesh.m, y = ij.second == 0 || ij.second == mesh.m;
    if (!x && !y)
      continue;
    std::string f = "001000";
    f[3] = x ? '1' : '0';
    f[4] = y ? '1' : '0';
    if (ij.second == 0 && ij.first == 0)
      f[0] = f[1] = '1';
    if (ij.second == 0 && ij.first == mesh.m)
      f[1] = '1';
    c += std::to_string(k) + " " + f + " 0 0 0 0 0 0\n";
  }
  int code = 0;
  const std::vector<Block> blocks =
      RunModel("strakon_shell", "lifted_" + kind + std::to_string(n) + "_" + Num(lift(0.5)) + "_" + Num(lift(1.0)),
               "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n" +
                   mesh.MeshText([&](double x, double y, double* p) { p[0] = x, p[1] = y, p[2] = lift(x); }) +
                   Material(t) + c + "end\n" + mesh.ElementLines("global_pressure_loads", "0 0 -1"),
               code);
  EXPECT_EQ(code, 0) << kind << n << " " << lift(1.0);
  return -NodeValue(blocks, "Displacements", mesh.Centre(), 2) * E * t * t * t / (12 * (1 - Nu * Nu));
}

TEST(StrakonShell, GentlyCurvedPlateConvergesToTheFlatPlate)
{
  // A rise of 0.5 mm at the centre line of a 1 m plate 10 mm thick: the
  // facets of neighbouring columns meet at small angles (about 1e-4).
  const auto flat = [](double) { return 0.0; };
  const auto curved = [](double x) { return 2e-3 * x * (1.0 - x); };
  for (const std::string kind : {"Q9", "T6"}) {
    for (int n : {8, 16}) {
      const double ratio = LiftedPlate(kind, n, curved) / LiftedPlate(kind, n, flat);
      EXPECT_NEAR(ratio, 1.0, 0.005) << kind << n;
    }
  }
}

TEST(StrakonShell, NoFoldAngleStopsTheRun)
{
  // The plate folded along x = 0.5: its half x > 0.5 turned up by an angle
  // from below the coplanarity angle (1e-7) to a visible fold.
  static double slope = 0.0;
  const auto folded = [](double x) { return x > 0.5 ? slope * (x - 0.5) : 0.0; };
  for (const std::string kind : {"Q4", "T3"}) {
    slope = 0.0;
    const double flat = LiftedPlate(kind, 8, folded);
    for (double angle : {1e-9, 3e-7, 1e-6, 1e-5, 1e-3}) {
      slope = std::tan(angle);
      EXPECT_NEAR(LiftedPlate(kind, 8, folded) / flat, 1.0, 0.01) << kind << " " << angle;
    }
  }
}

TEST(StrakonShell, WhatThisVersionDoesNotAnalyseStopsBeforeAnyFile)
{
  const PlateMesh mesh("T3", 1);
  const std::string plate = mesh.MeshText() + Material(0.1) + mesh.SimpleSupports();
  const struct {
    const char* name;
    std::string input, message;
  } cases[] = {
      {"temperature", Header() + plate + "static_load\ntemperature_loads\n1 1 1\nend\nend\n",
       "temperature for triangles not implemented yet"},
      {"fluvane", Header() + plate + "fluvane_temperature_loads\n1\nend\n",
       "temperature for triangles not implemented yet"},
      {"dynamic", "problem type: Plates\nanalysis_type Dynamic\n" + plate,
       "can't find word ***dynamics_analysis_type***"},
      {"stresses", Header("MainStresses\nGiveResultsStresses\n") + plate, "'Shell Res axes'"},
      {"gravity",
       Header("GravityDirection 0.001 0 -9.81\n") + mesh.MeshText() + Material(0.1, " Weight=1") +
           "self_weight_loads\n1\nend\n",
       "gravity direction must be in Z axe direction"},
  };
  for (const auto& c : cases) {
    const fs::path dir = ScratchDir("strakon_shell_refusals", c.name);
    WriteText(dir / "model.dat", c.input);
    EXPECT_EQ(RunStrakon(dir, "-p -e model.err model.dat"), 2) << c.name;
    EXPECT_NE(ReadText(dir / "model.err").find(c.message), std::string::npos)
        << c.name << ": " << ReadText(dir / "model.err");
    EXPECT_FALSE(fs::exists(dir / "model.moravel.res")) << c.name;
    EXPECT_FALSE(fs::exists(dir / "model.moravel.msh")) << c.name;
  }
}

}  // namespace
