// strakon on beams with span loads: the fixed-fixed beam under a uniform
// load against the closed forms, an axial load, self weight, the steel bar
// check of a loaded span and the Euler angles of profiles and concrete
// beams; values from the binary results (single precision).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double E = 2e11, Iy = 1e-5, Iz = 2e-5, A = 5e-3, L = 4.0;

// A beam of n elements along x from 0 to L, material line and support
// lines given.
std::string Beam(int n, const std::string& material, const std::string& constraints, const std::string& loads,
                 const std::string& options = "")
{
  std::string t = "problem type: 3d\nanalysis_type Static\nNumOfDivisions 4\n" + options +
                  "mesh\nMESH dimension = 3 ElemType Linear Nnode = 2\nCoordinates\n";
  for (int i = 0; i <= n; ++i)
    t += std::to_string(i + 1) + " " + Num(L * i / n) + " 0 0\n";
  t += "end coordinates\nElements\n";
  for (int i = 1; i <= n; ++i)
    t += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + " 1\n";
  t += "end elements\nmaterials\n1 " + material + "\nend\nconstraints\n" + constraints + "end\n" + loads;
  return t;
}

std::string Lines(int n, const std::string& keyword, const std::string& values)
{
  std::string t = "static_load\n" + keyword + "\n";
  for (int i = 1; i <= n; ++i)
    t += std::to_string(i) + " " + values + "\n";
  return t + "end\nend\n";
}

const std::string Plain = "E=2e11 Iy=1e-5 Iz=2e-5 G=8e10 J=2e-5 A=5e-3 Weight=78500";

std::string Fixed(int n)
{
  return "1 111111 0 0 0 0 0 0\n" + std::to_string(n + 1) + " 111111 0 0 0 0 0 0\n";
}

std::vector<Block> RunBeam(const std::string& name, const std::string& input)
{
  const fs::path dir = ScratchDir("strakon_elementload", name);
  WriteText(dir / "model.dat", input);
  EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat"), 0) << name << ": " << ReadText(dir / "model.err");
  return ReadBinaryResults(dir / "model.moravel.res");
}

// Value of a beam block at division point j of element e (4 per element).
double At(const Block& b, int e, int j, int component)
{
  return b.rows.at(static_cast<std::size_t>((e - 1) * 5 + j)).second.at(static_cast<std::size_t>(component));
}

double Reaction(const std::vector<Block>& blocks, int node, int component)
{
  for (const auto& [n, v] : FindBlock(blocks, "Reactions")->rows) {
    if (n == node)
      return v[static_cast<std::size_t>(component)];
  }
  return NAN;
}

TEST(StrakonElementLoads, FixedFixedBeamUnderAUniformLoad)
{
  const double q = -1500.0;  // along local y
  for (int n : {1, 4}) {
    const std::vector<Block> blocks = RunBeam(
        "fixed" + std::to_string(n), Beam(n, Plain, Fixed(n), Lines(n, "local_pressure_loads", "0 " + Num(q) + " 0")));
    const Block* mz = FindBlock(blocks, "Z'_Momentus");
    const Block* d = FindBlock(blocks, "BDisplacements");
    ASSERT_TRUE(mz && d) << n;
    // Midspan: element n/2 + 1 at its start, or the single element's middle.
    const int e = n == 1 ? 1 : n / 2 + 1, j = n == 1 ? 2 : 0;
    // The binary results hold single-precision values.
    const double tolerance = 1e-7;
    EXPECT_NEAR(At(*mz, 1, 0, 3), q * L * L / 12, tolerance * std::fabs(q * L * L / 12)) << n;
    EXPECT_NEAR(At(*mz, n, 4, 3), q * L * L / 12, tolerance * std::fabs(q * L * L / 12)) << n;
    EXPECT_NEAR(At(*mz, e, j, 3), -q * L * L / 24, tolerance * std::fabs(q * L * L / 24)) << n;
    const double w = q * L * L * L * L / (384 * E * Iz);
    EXPECT_NEAR(At(*d, e, j, 1), w, tolerance * std::fabs(w)) << n;
    EXPECT_NEAR(Reaction(blocks, 1, 1), -q * L / 2, tolerance * std::fabs(q * L / 2)) << n;
    EXPECT_NEAR(Reaction(blocks, n + 1, 1), -q * L / 2, tolerance * std::fabs(q * L / 2)) << n;
  }
}

// The input takes no triangular load on a beam: "triangular_global_loads"
// there ends with the size error and "triangular_face_loads" is refused (both
// tested where the loads are read). A load rising linearly from 0 to q is
// therefore given element by element as the uniform load of each element's
// middle, which carries each element's share exactly; the reactions of the
// simply supported beam are then q L / 6 + d and q L / 3 - d with
// d = q h^2 / (12 L) (h the element length), tending to q L / 6 and q L / 3,
// and the largest moment lies within 1e-4 of q L^2 / (9 sqrt 3).
TEST(StrakonElementLoads, SimplySupportedBeamUnderATriangularLoad)
{
  const double q = -3000.0;  // along local y at x = L
  const int n = 40;
  const double h = L / n, d = q * h * h / (12 * L);
  std::string loads = "static_load\nlocal_pressure_loads\n";
  for (int i = 1; i <= n; ++i)
    loads += std::to_string(i) + " 0 " + Num(q * (i - 0.5) / n) + " 0\n";
  const std::string supports = "1 111100 0 0 0 0 0 0\n" + std::to_string(n + 1) + " 011000 0 0 0 0 0 0\n";
  const std::vector<Block> blocks = RunBeam("triangular", Beam(n, Plain, supports, loads + "end\nend\n"));
  EXPECT_NEAR(Reaction(blocks, 1, 1), -(q * L / 6 + d), 1e-6 * std::fabs(q * L / 6));
  EXPECT_NEAR(Reaction(blocks, n + 1, 1), -(q * L / 3 - d), 1e-6 * std::fabs(q * L / 3));
  const Block* mz = FindBlock(blocks, "Z'_Momentus");
  ASSERT_TRUE(mz);
  double largest = 0.0;
  for (const auto& row : mz->rows)
    largest = std::max(largest, std::fabs(row.second.at(3)));
  const double exact = std::fabs(q) * L * L / (9 * std::sqrt(3.0));
  EXPECT_NEAR(largest, exact, 1e-4 * exact);
}

TEST(StrakonElementLoads, AxialLoadAndSelfWeight)
{
  const double q = 2000.0;
  const std::vector<Block> axial =
      RunBeam("axial", Beam(4, Plain, Fixed(4), Lines(4, "local_pressure_loads", Num(q) + " 0 0")));
  const double u = q * L * L / (8 * E * A);
  EXPECT_NEAR(At(*FindBlock(axial, "BDisplacements"), 3, 0, 0), u, 1e-7 * u);

  const std::vector<Block> weight =
      RunBeam("weight", Beam(4, Plain, Fixed(4), Lines(4, "self_weight_loads", ""), "GravityDirection 0 0 -9.81\n"));
  const double total = Reaction(weight, 1, 2) + Reaction(weight, 5, 2);
  EXPECT_NEAR(total, 78500 * A * L, 1e-7 * 78500 * A * L);
}

TEST(StrakonElementLoads, SteelBarCheckOfALoadedSpan)
{
  // Simply supported IPE-200 of 4 m under 10 kN/m down: midspan moment
  // q L^2 / 8 = 20 kN m about the strong axis, Sx = M / Wy with Wy = Iy /
  // (h / 2) = 1.94e-4 m3; fy of A42 is 254.8 MPa. Shear is zero there and
  // small at the ends, so the midspan governs.
  const std::string supports = "1 111100 0 0 0 0 0 0\n5 011000 0 0 0 0 0 0\n";
  const fs::path dir = ScratchDir("strakon_elementload", "steel");
  WriteText(dir / "model.dat", Beam(4, "Section=IPE-200 Steel=A42", supports,
                                    Lines(4, "global_pressure_loads", "0 0 -10000"), "WriteAsciiResults\n"));
  ASSERT_EQ(RunStrakon(dir, "-e model.err model.dat"), 0) << ReadText(dir / "model.err");
  const std::vector<Block> blocks = ReadTextResults(dir / "model.moravel.res");
  const Block* f = FindBlock(blocks, "Resistance_factor");
  ASSERT_TRUE(f);
  const double expected = 20000.0 / 1.94e-4 / 254.8e6;
  double largest = 0.0;
  for (const auto& row : f->rows)
    largest = std::max(largest, row.second[0]);
  EXPECT_NEAR(largest, expected, 1e-5 * expected);  // six printed digits
}

TEST(StrakonElementLoads, EulerAnglesTurnProfilesAndConcreteBeams)
{
  // Cantilever along x, tip load down: with Euler2 = pi/2 the section is
  // turned a quarter about the beam axis and bends about its weak axis.
  const double P = 1000.0;
  const std::string tip = "nodal_point_loads\n5 0 0 " + Num(-P) + " 0 0 0\nend\n";
  const std::string clamp = "1 111111 0 0 0 0 0 0\n";
  const struct {
    const char* name;
    std::string material;
    double E, weak, strong;
  } cases[] = {
      {"profile", "Section=IPE-200 Steel=A42", 2.1e11, 1.42e-6, 1.94e-5},
      {"concrete", "widthY=0.3 widthZ=0.5 HA=HA-25", 0.0, 0.5 * 0.3 * 0.3 * 0.3 / 12, 0.3 * 0.5 * 0.5 * 0.5 / 12},
  };
  for (const auto& c : cases) {
    const std::vector<Block> straight = RunBeam(std::string(c.name) + "_straight", Beam(4, c.material, clamp, tip));
    const std::vector<Block> turned =
        RunBeam(std::string(c.name) + "_turned",
                Beam(4, c.material + " Euler1=0 Euler2=1.5707963267948966 Euler3=0", clamp, tip));
    const double w0 = At(*FindBlock(straight, "BDisplacements"), 4, 4, 2);
    const double w1 = At(*FindBlock(turned, "BDisplacements"), 4, 4, 2);
    // Bending only: the ratio of the deflections is that of the inertias.
    EXPECT_NEAR(w1 / w0, c.strong / c.weak, 1e-6 * c.strong / c.weak) << c.name;
    if (c.E > 0) {
      EXPECT_NEAR(w1, -P * L * L * L / (3 * c.E * c.weak), 1e-6 * P * L * L * L / (3 * c.E * c.weak)) << c.name;
    }
    const Block* axes = FindBlock(turned, "Local_Axes_Beam");
    ASSERT_TRUE(axes);
    EXPECT_NEAR(axes->rows[0].second[1], 1.5707963267948966, 1e-7) << c.name;
  }
}

}  // namespace
