// NAFEMS LE1: the elliptic membrane (quarter model) under an outward
// pressure of 10 MPa on its outer edge; sigma yy at D (2, 0) is 92.7 MPa.
// The test builds the mesh by blending the inner ellipse (x/2)^2 + y^2 = 1
// and the outer one (x/3.25)^2 + (y/2.75)^2 = 1, applies the pressure as
// consistent nodal loads of the outer edge, and extrapolates the Gauss
// values of the element at D to D.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double Pressure = 10e6, Thickness = 0.1, Target = 92.7e6;
const double HalfPi = std::acos(-1.0) / 2;

// Grid point (s, a) in [0, 1]^2: s from the inner to the outer ellipse, a
// the angle over pi/2.
void Place(double s, double a, double* p)
{
  const double t = HalfPi * a;
  p[0] = (1 - s) * 2.0 * std::cos(t) + s * 3.25 * std::cos(t);
  p[1] = (1 - s) * 1.0 * std::sin(t) + s * 2.75 * std::sin(t);
  p[2] = 0.0;
}

// Consistent nodal forces of the outward pressure on the outer edge
// (s = 1): along each element side, p n N_i ds by a 3-point rule.
std::string OuterLoads(const PlateMesh& mesh)
{
  const bool quadratic = mesh.m != mesh.n;
  const int step = quadratic ? 2 : 1;
  std::map<int, std::pair<double, double>> force;
  const double xs[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)}, ws[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (int j = 0; j < mesh.m; j += step) {
    std::vector<int> nodes;
    std::vector<std::pair<double, double>> x;
    for (int k = 0; k <= step; ++k) {
      double p[3];
      Place(1.0, static_cast<double>(j + k) / mesh.m, p);
      nodes.push_back(mesh.number.at({mesh.m, j + k}));
      x.push_back({p[0], p[1]});
    }
    for (int g = 0; g < 3; ++g) {
      const double r = xs[g];
      std::vector<double> N, dN;
      if (quadratic) {
        N = {0.5 * r * (r - 1), 1 - r * r, 0.5 * r * (r + 1)};
        dN = {r - 0.5, -2 * r, r + 0.5};
      } else {
        N = {0.5 * (1 - r), 0.5 * (1 + r)};
        dN = {-0.5, 0.5};
      }
      double tx = 0, ty = 0;
      for (std::size_t k = 0; k < N.size(); ++k)
        tx += dN[k] * x[k].first, ty += dN[k] * x[k].second;
      // Counterclockwise along the outer edge: the outward normal is (ty, -tx).
      for (std::size_t k = 0; k < N.size(); ++k) {
        force[nodes[k]].first += Pressure * Thickness * ws[g] * N[k] * ty;
        force[nodes[k]].second -= Pressure * Thickness * ws[g] * N[k] * tx;
      }
    }
  }
  std::string t = "nodal_point_loads\n";
  for (const auto& [n, f] : force)
    t += std::to_string(n) + " " + Num(f.first) + " " + Num(f.second) + " 0 0 0 0\n";
  return t + "end\n";
}

// sigma yy at D from the Gauss values of the element at D (element 1, D its
// first node; the second triangle of a cell has D first too). Elements in
// the x-y plane have the global axes as local axes.
double SigmaYAtD(const std::string& kind, int n, bool shell)
{
  const PlateMesh mesh(kind, n);
  std::string input = std::string("problem type: ") + (shell ? "3d" : "Plane_stress") +
                      "\nanalysis_type Static\nWriteAsciiResults\n" + mesh.MeshText(Place) +
                      "materials\n1 E=2.1e11 nu=0.3 t=" + Num(Thickness) + "\nend\nconstraints\n";
  for (const auto& [ij, k] : mesh.number) {
    // Symmetry: v = 0 on y = 0, u = 0 on x = 0; a flat shell also holds
    // its out-of-plane motion.
    std::string f = shell ? "001110" : "000000";
    if (ij.second == 0)
      f[1] = '1';
    if (ij.second == mesh.m)
      f[0] = '1';
    if (f != "000000")
      input += std::to_string(k) + " " + f + " 0 0 0 0 0 0\n";
  }
  input += "end\n" + OuterLoads(mesh);
  int code = 0;
  const std::vector<Block> blocks =
      RunModel("strakon_le1", kind + std::to_string(n) + (shell ? "_shell" : ""), input, code);
  EXPECT_EQ(code, 0) << kind << n;
  const Block* a = FindBlock(blocks, "Axial_Force");
  if (!a)
    return 0.0;
  std::vector<double> g, h;
  for (const auto& [e, v] : a->rows) {
    if (e == 1)
      g.push_back(v[1] / Thickness);
    if (e == 2)
      h.push_back(v[1] / Thickness);
  }
  // Triangles: both triangles of the first cell have D as their first node;
  // the mean of their values there.
  if (kind == "T3")
    return 0.5 * (g[0] + h[0]);
  if (kind == "T6")
    return 0.5 * (g[0] - g[1] + g[2] + h[0] - h[1] + h[2]);
  // Quadrilaterals: the Lagrange polynomials through the Gauss points
  // evaluated at the corner (-1, -1).
  if (kind == "Q4") {
    const double x = -1.0 / std::sqrt(1.0 / 3);
    const double l[2] = {0.5 * (1 - x), 0.5 * (1 + x)};
    const int at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    double v = 0;
    for (int k = 0; k < 4; ++k)
      v += g[k] * l[at[k][0]] * l[at[k][1]];
    return v;
  }
  const double x = -1.0 / std::sqrt(0.6);
  const double l[3] = {0.5 * x * (x - 1), 1 - x * x, 0.5 * x * (x + 1)};
  const int at[9][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}};
  double v = 0;
  for (int k = 0; k < 9; ++k)
    v += g[k] * l[at[k][0]] * l[at[k][1]];
  return v;
}

TEST(StrakonLe1, EllipticMembraneStressAtD)
{
  for (const bool shell : {false, true}) {
    for (const char* kind : {"T6", "Q8", "Q9"}) {
      const double s = SigmaYAtD(kind, 16, shell);
      EXPECT_NEAR(s / Target, 1.0, 0.02) << kind << (shell ? " shell" : " plane stress") << " " << s;
    }
    for (const char* kind : {"T3", "Q4"}) {
      const double coarse = std::fabs(SigmaYAtD(kind, 8, shell) / Target - 1.0);
      const double fine = std::fabs(SigmaYAtD(kind, 16, shell) / Target - 1.0);
      EXPECT_LT(fine, coarse) << kind << (shell ? " shell" : " plane stress");
    }
  }
}

}  // namespace
