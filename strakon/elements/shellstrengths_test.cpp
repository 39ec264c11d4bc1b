#include "strakon/elements/shellstrengths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "strakon/elements/assambler_testing.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/material.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// A distorted patch on [0, 2] x [0, 2] of each face family: the inner
// points are moved off the straight lines, so that only an element that
// reproduces linear fields gives constant strengths.
struct Patch {
  const char* name;
  const char* type;
  int nnode;
  std::string coordinates, elements;
};

std::string P(int n, double x, double y)
{
  return std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(y) + " 0\n";
}

std::vector<Patch> Patches()
{
  // Corners 1..4 of the square, an inner point 5; four quadrilaterals
  // around it would need a 3 x 3 grid: nodes on a grid with a moved centre.
  const double g[3] = {0.0, 1.0, 2.0};
  std::string grid;
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      grid += P(++n, g[i] + (i == 1 && j == 1 ? 0.23 : 0.0), g[j] + (i == 1 && j == 1 ? -0.17 : 0.0));
  // Quadratic layouts on a 5 x 5 grid: the corner nodes (even indices) form
  // the distorted 3 x 3 grid above, every other node sits where the
  // bilinear map of its element puts it (straight sides); for the triangles
  // the element centres are the midpoints of the diagonals.
  const auto corner = [](int i, int j, int c) {
    const double moved[2] = {0.23, -0.17};
    return (c == 0 ? i : j) + (i == 1 && j == 1 ? moved[c] : 0.0);
  };
  const auto place = [&](int i, int j, bool diagonal, int c) {
    const int I = std::min(i / 2, 1), J = std::min(j / 2, 1);
    const double r = 0.5 * (i - 2 * I), t = 0.5 * (j - 2 * J);
    if (diagonal && i % 2 == 1 && j % 2 == 1)
      return 0.5 * (corner(I, J, c) + corner(I + 1, J + 1, c));
    return (1 - r) * (1 - t) * corner(I, J, c) + r * (1 - t) * corner(I + 1, J, c) + r * t * corner(I + 1, J + 1, c) +
           (1 - r) * t * corner(I, J + 1, c);
  };
  std::string fine, fineT6;
  n = 0;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      ++n;
      fine += P(n, place(i, j, false, 0), place(i, j, false, 1));
      fineT6 += P(n, place(i, j, true, 0), place(i, j, true, 1));
    }
  const auto id = [](int i, int j) { return j * 5 + i + 1; };
  std::string q8, q9, t6;
  int e = 0;
  for (int J = 0; J < 2; ++J)
    for (int I = 0; I < 2; ++I) {
      const int i = 2 * I, j = 2 * J;
      const int c[9] = {id(i, j),         id(i + 2, j),     id(i + 2, j + 2), id(i, j + 2),    id(i + 1, j),
                        id(i + 2, j + 1), id(i + 1, j + 2), id(i, j + 1),     id(i + 1, j + 1)};
      ++e;
      std::string line = std::to_string(e);
      for (int k = 0; k < 8; ++k)
        line += " " + std::to_string(c[k]);
      q8 += line + " 1\n";
      q9 += line + " " + std::to_string(c[8]) + " 1\n";
      t6 += std::to_string(2 * e - 1) + " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
            std::to_string(c[2]) + " " + std::to_string(c[4]) + " " + std::to_string(c[5]) + " " +
            std::to_string(c[8]) + " 1\n";
      t6 += std::to_string(2 * e) + " " + std::to_string(c[0]) + " " + std::to_string(c[2]) + " " +
            std::to_string(c[3]) + " " + std::to_string(c[8]) + " " + std::to_string(c[6]) + " " +
            std::to_string(c[7]) + " 1\n";
    }
  return {
      {"Q4", "quadrilateral", 4, grid, "1 1 2 5 4 1\n2 2 3 6 5 1\n3 4 5 8 7 1\n4 5 6 9 8 1\n"},
      {"T3", "triangle", 3, grid,
       "1 1 2 5 1\n2 1 5 4 1\n3 2 3 6 1\n4 2 6 5 1\n5 4 5 8 1\n6 4 8 7 1\n7 5 6 9 1\n8 5 9 8 1\n"},
      {"Q8", "quadrilateral", 8, fine, q8},
      {"Q9", "quadrilateral", 9, fine, q9},
      {"T6", "triangle", 6, fineT6, t6},
  };
}

// Strengths of a patch whose nodes carry the global values field(x, y).
ReaVec PatchStrengths(const Patch& patch, const char* problem,
                      const std::function<void(double, double, double*)>& field, Matriu& Dm, Matriu& Db,
                      Matriu* shear = nullptr)
{
  NumberedModel m(std::string("problem type ") + problem + "\n" +
                  MeshBlock(patch.type, patch.nnode, 3, patch.coordinates, patch.elements) +
                  "materials\n1 E=2e5 nu=0.3 t=0.2\nend\n");
  ReaVec u(m.equations), values(6);
  u = 0.0;
  for (int32_t n = 1; n <= m.project->NumNodes; ++n) {
    const Node& x = m.GiveNode(n);
    values = 0.0;
    field(x[0], x[1], values.Data());
    m.assambler.AddNodeLoad(x, values, u, nullptr, 0, 1);
  }
  const Mesh& mesh = *m.project->Meshes[0];
  ReaVec s(ShellValues * mesh.NumGauss * m.project->NumElems[0]), main(s.Length()), angles(s.Length());
  CalcStrengthsShells(*m.project, 0, m.assambler, u, s, main, angles);
  Matriu Ds(2, 2);
  m.project->Materials.Get(1)->GiveAnyShellProps(1, Dm, Db, Ds);
  if (shear)
    *shear = Ds;
  if (std::string(problem) == "Plane_strain")
    m.project->Materials.Get(1)->GiveAnyShellPropsPlaneStrain(1, Dm);
  return s;
}

TEST(ShellStrengths, MembranePatchTestOnDistortedMeshes)
{
  const double a = 1e-3, b = -4e-4, c = 6e-4;  // u = a x + c y, v = b y
  for (const Patch& patch : Patches()) {
    for (const char* problem : {"Plane_stress", "Plane_strain", "3d"}) {
      Matriu Dm(3, 3), Db(3, 3);
      const ReaVec s = PatchStrengths(
          patch, problem, [&](double x, double y, double* v) { v[0] = a * x + c * y, v[1] = b * y; }, Dm, Db);
      const double strain[3] = {a, b, c};
      for (int32_t k = 0; k < s.Length() / ShellValues; ++k) {
        for (int32_t i = 1; i <= 3; ++i) {
          const double expected = Dm(i, 1) * strain[0] + Dm(i, 2) * strain[1] + Dm(i, 3) * strain[2];
          EXPECT_NEAR(s[k * ShellValues + i - 1], expected, 1e-9 * 100.0) << patch.name << " " << problem;
        }
      }
    }
  }
}

TEST(ShellStrengths, ConstantCurvaturePatchOfPlates)
{
  // w = x^2 / 2 with the rotations of a Kirchhoff plate: the rotation about
  // y is -dw/dx. Curvature -d(beta x)/dx = -1, no shear.
  for (const Patch& patch : Patches()) {
    Matriu Dm(3, 3), Db(3, 3);
    const ReaVec s = PatchStrengths(
        patch, "Plates",
        [](double x, double, double* v) {
          v[2] = 0.5 * x * x;
          v[4] = -x;
        },
        Dm, Db);
    // The 8-noded element's condensed centre takes up part of the shear
    // that the nodal values of x^2, not in its space on the distorted
    // patch, leave: its moments move by up to 2e-5 of the largest.
    const double tolerance = patch.nnode == 8 ? 1e-4 * 150.0 : 1e-9 * 100.0;
    for (int32_t k = 0; k < s.Length() / ShellValues; ++k) {
      for (int32_t i = 1; i <= 3; ++i)
        EXPECT_NEAR(s[k * ShellValues + 2 + i], -Db(i, 1), tolerance) << patch.name;
      // x^2 on a distorted mesh is exact in the 9-noded element only; the
      // DKT shear follows from constant moments and is zero too; the
      // 4-noded element's shear, tied at the side midpoints, is exact for a
      // quadratic w along straight sides.
      if (patch.nnode == 9 || patch.nnode == 3 || patch.nnode == 4) {
        EXPECT_NEAR(s[k * ShellValues + 6], 0.0, 1e-9) << patch.name;
      }
    }
  }
}

TEST(ShellStrengths, ConstantTransverseShearPatchOfPlates)
{
  // The curvature field above plus w = gx x + gy y: constant shear strains
  // (gx, gy), exact in the families that reproduce a quadratic w on the
  // distorted patch (the 4-noded one through its tied shear strains).
  const double gx = 2e-3, gy = -1.5e-3;
  for (const Patch& patch : Patches()) {
    if (patch.nnode == 3 || patch.nnode == 8)
      continue;  // DKT has no shear strain; x^2 is not in the distorted Q8
    Matriu Dm(3, 3), Db(3, 3), Ds(2, 2);
    const ReaVec s = PatchStrengths(
        patch, "Plates",
        [&](double x, double y, double* v) {
          v[2] = 0.5 * x * x + gx * x + gy * y;
          v[4] = -x;
        },
        Dm, Db, &Ds);
    for (int32_t k = 0; k < s.Length() / ShellValues; ++k) {
      for (int32_t i = 1; i <= 3; ++i)
        EXPECT_NEAR(s[k * ShellValues + 2 + i], -Db(i, 1), 1e-9 * 100.0) << patch.name;
      for (int32_t i = 1; i <= 2; ++i)
        EXPECT_NEAR(s[k * ShellValues + 5 + i], Ds(i, 1) * gx + Ds(i, 2) * gy, 1e-9 * std::fabs(Ds(1, 1)))
            << patch.name;
    }
  }
}

TEST(ShellStrengths, PrincipalValuesAndAngles)
{
  double s1, s2, theta;
  CalcPrincipal(0.0, 0.0, 5.0, s1, s2, theta);
  EXPECT_DOUBLE_EQ(s1, 5.0);
  EXPECT_DOUBLE_EQ(s2, -5.0);
  EXPECT_DOUBLE_EQ(theta, std::numbers::pi / 4);
  CalcPrincipal(3.0, 3.0, 0.0, s1, s2, theta);
  EXPECT_DOUBLE_EQ(theta, std::numbers::pi / 2);
  CalcPrincipal(4.0, 3.0, 0.0, s1, s2, theta);
  EXPECT_DOUBLE_EQ(theta, 0.0);

  // One point in place: membrane and bending values and the turned shear.
  Matriu T(Matriu::Identity(3));
  ReaVec v(ShellValues), angles(ShellAngles), out(ShellValues);
  const double values[ShellValues] = {0, 0, 5, 1, 1, 0, 2, 0};
  for (int i = 0; i < ShellValues; ++i)
    v[i] = values[i];
  CalcMainShellStrengths(v, 0, 1, angles, 0, T, &out);
  EXPECT_EQ(v[2], 5.0);  // the local values stay with an out vector
  EXPECT_DOUBLE_EQ(out[0], 5.0);
  EXPECT_DOUBLE_EQ(out[1], -5.0);
  EXPECT_EQ(out[2], 0.0);
  EXPECT_DOUBLE_EQ(out[3], 1.0);
  // Bending axes at pi/2: Qx' = Qy = 0, Qy' = -Qx.
  EXPECT_NEAR(out[6], 0.0, 1e-15);
  EXPECT_NEAR(out[7], -2.0, 1e-15);
  // The first principal membrane axis is the diagonal of the local axes.
  Matriu R;
  EulerAnglesToMatrix(angles.Data(), R);
  EXPECT_NEAR(R(1, 1), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(R(2, 1), std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(R(3, 3), 1.0, 1e-12);
}

}  // namespace
}  // namespace strakon
