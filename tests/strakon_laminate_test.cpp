// strakon on a laminate plate: one isotropic layer deflects like the
// isotropic shell of the same E, nu and t (the laminate's bending integral
// uses 0.3333 for 1/3, 0.01 % stiffer), has its face stresses, and writes
// its security factor.
// Unsymmetric lay-ups bend and stretch together in every shell family, as
// classical laminated plate theory has them; a problem type that holds the
// in-plane displacements refuses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

constexpr double E = 1e6, Nu = 0.3, T = 0.05;

double CentreDeflection(const std::string& name, const std::string& material, std::vector<Block>& blocks)
{
  const PlateMesh mesh("Q9", 4);
  int code = 0;
  blocks = RunModel("strakon_laminate", name,
                    "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\nGiveResultsStresses\n" +
                        mesh.MeshText() + "materials\n1 " + material + "\nend\n" + mesh.SimpleSupports() +
                        mesh.ElementLines("global_pressure_loads", "0 0 -1"),
                    code);
  EXPECT_EQ(code, 0) << name;
  const Block* d = FindBlock(blocks, "Displacements");
  if (!d)
    return 0.0;
  for (const auto& [node, v] : d->rows) {
    if (node == mesh.Centre())
      return v[2];
  }
  return 0.0;
}

TEST(StrakonLaminate, OneIsotropicLayerDeflectsLikeTheShell)
{
  const double G = E / (2 * (1 + Nu));
  std::vector<Block> shell, laminate;
  const double w = CentreDeflection("shell", "E=" + Num(E) + " nu=" + Num(Nu) + " t=" + Num(T), shell);
  // E1 E2 nu12 G12 G13 G23 Xt Xc Yt Yc S angle t
  const double wl = CentreDeflection("laminate",
                                     "laminate 1 " + Num(E) + " " + Num(E) + " " + Num(Nu) + " " + Num(G) + " " +
                                         Num(G) + " " + Num(G) + " 1e4 1e4 1e4 1e4 5e3 0 " + Num(T),
                                     laminate);
  ASSERT_LT(w, 0.0);
  EXPECT_NEAR(wl / w, 1.0, 2e-4);
  // The faces: N / t +- 6 M / t^2 of the shell, Qbar (eps +- t/2 kappa) of
  // the layer (they took the laminate's thickness as 1, 1e4 times too small
  // in bending).
  for (const char* face : {"Stresses_Up", "Stresses_Down"}) {
    const Block* a = FindBlock(shell, face);
    const Block* b = FindBlock(laminate, face);
    ASSERT_TRUE(a && b) << face;
    ASSERT_EQ(a->rows.size(), b->rows.size()) << face;
    double largest = 0.0;
    for (const auto& row : a->rows)
      for (const double v : row.second)
        largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0);
    for (std::size_t i = 0; i < a->rows.size(); ++i)
      for (std::size_t c = 0; c < a->rows[i].second.size(); ++c)
        EXPECT_NEAR(b->rows[i].second.at(c), a->rows[i].second[c], 3e-4 * largest) << face << " row " << i;
  }
  EXPECT_EQ(FindBlock(shell, "Laminate Security factor"), nullptr);
  const Block* sf = FindBlock(laminate, "Laminate Security factor");
  ASSERT_NE(sf, nullptr);
  ASSERT_FALSE(sf->rows.empty());
  for (const auto& row : sf->rows)
    EXPECT_GT(row.second.at(0), 0.0);
}

// Carbon/epoxy T300/5208 (Tsai and Hahn 1980): E1, E2, nu12, G12 and the
// strengths Xt, Xc, Yt, Yc, S; G13 = G12 and G23 = 3 GPa taken for the
// transverse shear, which barely acts at span/thickness 100.
struct Ply {
  double angle, t;
};
constexpr double CE1 = 181e9, CE2 = 10.3e9, CNu12 = 0.28, CG12 = 7.17e9, CG23 = 3e9;
constexpr double CXt = 1500e6, CXc = 1500e6, CYt = 40e6, CYc = 246e6, CS = 68e6;

std::string CarbonLaminate(const std::vector<Ply>& plies)
{
  std::string t = "laminate " + std::to_string(plies.size());
  for (const Ply& p : plies)
    for (const double v : {CE1, CE2, CNu12, CG12, CG12, CG23, CXt, CXc, CYt, CYc, CS, p.angle, p.t})
      t += " " + Num(v);
  return t;
}

// Classical laminated plate theory by hand, layer 1 at z = -h/2 of the
// mid-surface: the layers' stiffness in laminate axes from the invariant
// form (Jones 1999, eq. 2.85) and the matrices N = A eps + B kappa, M = B
// eps + D kappa (6x6, rows Nx, Ny, Nxy, Mx, My, Mxy).
struct Clpt {
  std::vector<std::array<double, 9>> qbar;  // row by row
  std::vector<double> z;                    // interfaces from -h/2
  double K[6][6] = {};

  explicit Clpt(const std::vector<Ply>& plies)
  {
    const double d = 1.0 - CNu12 * CNu12 * CE2 / CE1;
    const double Q11 = CE1 / d, Q22 = CE2 / d, Q12 = CNu12 * CE2 / d, Q66 = CG12;
    double h = 0.0;
    for (const Ply& p : plies)
      h += p.t;
    z.push_back(-h / 2);
    for (const Ply& p : plies) {
      const double r = p.angle * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
      const double c2 = c * c, s2 = s * s, cs = c * s;
      const double q11 = Q11 * c2 * c2 + 2 * (Q12 + 2 * Q66) * s2 * c2 + Q22 * s2 * s2;
      const double q12 = (Q11 + Q22 - 4 * Q66) * s2 * c2 + Q12 * (s2 * s2 + c2 * c2);
      const double q22 = Q11 * s2 * s2 + 2 * (Q12 + 2 * Q66) * s2 * c2 + Q22 * c2 * c2;
      const double q16 = (Q11 - Q12 - 2 * Q66) * c2 * cs + (Q12 - Q22 + 2 * Q66) * s2 * cs;
      const double q26 = (Q11 - Q12 - 2 * Q66) * s2 * cs + (Q12 - Q22 + 2 * Q66) * c2 * cs;
      const double q66 = (Q11 + Q22 - 2 * Q12 - 2 * Q66) * s2 * c2 + Q66 * (s2 * s2 + c2 * c2);
      qbar.push_back({q11, q12, q16, q12, q22, q26, q16, q26, q66});
      const double a = z.back(), b = a + p.t;
      z.push_back(b);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          const double q = qbar.back()[3 * i + j];
          K[i][j] += q * (b - a);
          K[i][j + 3] += q * (b * b - a * a) / 2;
          K[i + 3][j + 3] += q * (b * b * b - a * a * a) / 3;
        }
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        K[i + 3][j] = K[i][j + 3];
  }

  // The generalised strains (eps, kappa) of the forces N: K e = N by
  // Gaussian elimination.
  std::array<double, 6> Strains(const double N[6]) const
  {
    double a[6][7];
    for (int i = 0; i < 6; ++i) {
      std::copy_n(K[i], 6, a[i]);
      a[i][6] = N[i];
    }
    for (int c = 0; c < 6; ++c)
      for (int r = c + 1; r < 6; ++r) {
        const double f = a[r][c] / a[c][c];
        for (int k = c; k < 7; ++k)
          a[r][k] -= f * a[c][k];
      }
    std::array<double, 6> e{};
    for (int r = 5; r >= 0; --r) {
      double sum = a[r][6];
      for (int k = r + 1; k < 6; ++k)
        sum -= a[r][k] * e[k];
      e[r] = sum / a[r][r];
    }
    return e;
  }

  // Navier's series of a square a x a antisymmetric cross-ply under the
  // pressure q (Reddy 2004, sec. 6.2; Whitney 1987): u = U cos(ax) sin(by),
  // v = V sin(ax) cos(by), w = W sin(ax) sin(by), the simple support "SS-1"
  // (w, the tangential displacement and the normal moment and membrane force
  // 0 on every side). The centre deflection, over m, n odd up to terms.
  double CentreDeflection(double side, double q, int terms) const
  {
    const auto k = [this](int i, int j) { return K[i][j]; };
    double w = 0.0;
    for (int m = 1; m <= terms; m += 2)
      for (int n = 1; n <= terms; n += 2) {
        const double al = m * std::numbers::pi / side, be = n * std::numbers::pi / side;
        // Amplitudes over (U, V, W) of Nx, Ny (sin sin), Nxy (cos cos), and
        // the moments alike.
        const double nx[3] = {-k(0, 0) * al, -k(0, 1) * be, k(0, 3) * al * al + k(0, 4) * be * be};
        const double ny[3] = {-k(1, 0) * al, -k(1, 1) * be, k(1, 3) * al * al + k(1, 4) * be * be};
        const double nxy[3] = {k(2, 2) * be, k(2, 2) * al, -2 * k(2, 5) * al * be};
        const double mx[3] = {-k(3, 0) * al, -k(3, 1) * be, k(3, 3) * al * al + k(3, 4) * be * be};
        const double my[3] = {-k(4, 0) * al, -k(4, 1) * be, k(4, 3) * al * al + k(4, 4) * be * be};
        const double mxy[3] = {k(5, 2) * be, k(5, 2) * al, -2 * k(5, 5) * al * be};
        // Nx,x + Nxy,y = 0, Nxy,x + Ny,y = 0, Mx,xx + 2 Mxy,xy + My,yy + q = 0.
        double a[3][4];
        for (int c = 0; c < 3; ++c) {
          a[0][c] = al * nx[c] - be * nxy[c];
          a[1][c] = -al * nxy[c] + be * ny[c];
          a[2][c] = -al * al * mx[c] + 2 * al * be * mxy[c] - be * be * my[c];
        }
        a[0][3] = a[1][3] = 0.0;
        a[2][3] = -16 * q / (std::numbers::pi * std::numbers::pi * m * n);
        // Cramer's rule for W.
        const auto det = [&](int c0, int c1, int c2) {
          return a[0][c0] * (a[1][c1] * a[2][c2] - a[2][c1] * a[1][c2]) -
                 a[0][c1] * (a[1][c0] * a[2][c2] - a[2][c0] * a[1][c2]) +
                 a[0][c2] * (a[1][c0] * a[2][c1] - a[2][c0] * a[1][c1]);
        };
        w += det(0, 1, 3) / det(0, 1, 2) * std::sin(m * std::numbers::pi / 2) * std::sin(n * std::numbers::pi / 2);
      }
    return w;
  }
};

// The text of a model of the mesh in space (six degrees a node) made of the
// laminate, with the constraints and loads that follow.
std::string ShellModel(const PlateMesh& mesh, const std::string& laminate, const std::string& rest,
                       const std::string& options = "")
{
  return "problem type: Beams_and_shells\nanalysis_type Static\nWriteAsciiResults\n" + options + mesh.MeshText() +
         "materials\n1 " + laminate + "\nend\n" + rest;
}

double Displacement(const std::vector<Block>& blocks, int node, int component)
{
  const Block* d = FindBlock(blocks, "Displacements");
  if (d)
    for (const auto& [k, v] : d->rows)
      if (k == node)
        return v.at(static_cast<std::size_t>(component));
  ADD_FAILURE() << "no displacement of node " << node;
  return 0.0;
}

const std::vector<Ply> CrossPly = {{0, 0.005}, {90, 0.005}};

// The plate: [0/90], h = 10 mm, 1 m square, 1 kPa, the simple
// support SS-1 (w, the rotation about each side's normal and the
// displacement along the side held; the normal one free). Navier's series
// gives 1.810 mm; without B it would be 0.867 mm, which the shells gave.
TEST(StrakonLaminate, UnsymmetricCrossPlyPlateBendsAsLaminatedPlateTheory)
{
  const Clpt theory(CrossPly);
  const double reference = theory.CentreDeflection(1.0, 1e3, 199);
  ASSERT_NEAR(reference, 1.810e-3, 0.0005e-3);
  for (const auto& [kind, n] : {std::pair{"T3", 16}, {"T6", 8}, {"Q4", 16}, {"Q8", 8}, {"Q9", 8}}) {
    const PlateMesh mesh(kind, n);
    std::string supports = "constraints\n";
    for (const auto& [ij, k] : mesh.number) {
      const bool x = mesh.OnEdgeX(ij.first), y = mesh.OnEdgeX(ij.second);
      if (!x && !y)
        continue;
      std::string f = "001000";
      if (x)
        f[1] = f[3] = '1';
      if (y)
        f[0] = f[4] = '1';
      supports += std::to_string(k) + " " + f + " 0 0 0 0 0 0\n";
    }
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_laminate", std::string("crossply_") + kind,
                 ShellModel(mesh, CarbonLaminate(CrossPly),
                            supports + "end\n" + mesh.ElementLines("global_pressure_loads", "0 0 1000")),
                 code);
    ASSERT_EQ(code, 0) << kind;
    EXPECT_NEAR(Displacement(blocks, mesh.Centre(), 2) / reference, 1.0, 0.02) << kind;
  }
}

// A free [0/90] square pulled by Nx on two opposite sides, held only
// against rigid motion: a uniform state e = K^-1 (Nx, 0, 0, 0, 0, 0) that
// every element holds exactly, so it curves (kappa_x = -w,xx > 0 with the
// stiff layer below) and every point carries Nx and no moment.
TEST(StrakonLaminate, UnsymmetricSquareUnderTensionCurves)
{
  const Clpt theory(CrossPly);
  const double Nx = 1e5, h = 0.01;
  const double forces[6] = {Nx, 0, 0, 0, 0, 0};
  const std::array<double, 6> e = theory.Strains(forces);
  ASSERT_GT(e[3], 0.0);
  for (const auto& [kind, n] : {std::pair{"T3", 4}, {"T6", 2}, {"Q4", 4}, {"Q8", 2}, {"Q9", 2}}) {
    const PlateMesh mesh(kind, n);
    const int m = mesh.m;
    const auto node = [&](int i, int j) { return mesh.number.at({i, j}); };
    std::string text = "constraints\n" + std::to_string(node(0, 0)) + " 111000 0 0 0 0 0 0\n" +
                       std::to_string(node(m, 0)) + " 011000 0 0 0 0 0 0\n" + std::to_string(node(0, m)) +
                       " 001000 0 0 0 0 0 0\nend\nnodal_point_loads\n";
    // The consistent shares of Nx along the two sides x = 0 and x = 1.
    const bool quadratic = m == 2 * n;
    for (int j = 0; j <= m; ++j) {
      const double cell = 1.0 / n;
      double share = quadratic ? (j % 2 ? 4 * cell / 6 : cell / 3) : cell;
      if (j == 0 || j == m)
        share /= 2;
      for (const int i : {0, m})
        text += std::to_string(node(i, j)) + " " + Num(i ? Nx * share : -Nx * share) + " 0 0 0 0 0\n";
    }
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_laminate", std::string("tension_") + kind,
                 ShellModel(mesh, CarbonLaminate(CrossPly), text + "end\n", "GiveResultsStresses\n"), code);
    ASSERT_EQ(code, 0) << kind;
    // eps_x = du/dx, eps_y = dv/dy; kappa = -w'' from second differences
    // over the half side (w quadratic).
    const auto w = [&](int i, int j) { return Displacement(blocks, node(i, j), 2); };
    const double measured[4] = {Displacement(blocks, node(m, 0), 0) - Displacement(blocks, node(0, 0), 0),
                                Displacement(blocks, node(0, m), 1) - Displacement(blocks, node(0, 0), 1),
                                -4 * (w(0, 0) - 2 * w(m / 2, 0) + w(m, 0)), -4 * (w(0, 0) - 2 * w(0, m / 2) + w(0, m))};
    const double expected[4] = {e[0], e[1], e[3], e[4]};
    // [0/90] of equal layers keeps kappa_y 0 (A12/A11 = D12/D11). The
    // laminate's D integral takes 0.3333 for 1/3, which moves these strains
    // by 2.5e-4 of themselves.
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(measured[c], expected[c], 5e-4 * std::fabs(c < 2 ? e[0] : e[3])) << kind << " " << c;
    const Block* N = FindBlock(blocks, "Axial_Force");
    const Block* M = FindBlock(blocks, "Momentus");
    ASSERT_TRUE(N && M) << kind;
    for (const auto& [k, v] : N->rows) {
      EXPECT_NEAR(v.at(0), Nx, 1e-5 * Nx) << kind << " element " << k;
      EXPECT_NEAR(v.at(1), 0.0, 1e-5 * Nx) << kind << " element " << k;
      EXPECT_NEAR(v.at(2), 0.0, 1e-5 * Nx) << kind << " element " << k;
    }
    for (const auto& [k, v] : M->rows)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(v.at(static_cast<std::size_t>(c)), 0.0, 1e-5 * Nx * h) << kind << " element " << k;
    // The faces: the outer layers' Qbar (eps +- h/2 kappa), in the order
    // Sx, Sy, Sz, Txy, Tyz, Txz.
    for (const double sign : {1.0, -1.0}) {
      const Block* S = FindBlock(blocks, sign > 0 ? "Stresses_Up" : "Stresses_Down");
      ASSERT_NE(S, nullptr) << kind;
      const auto& q = theory.qbar[sign > 0 ? 1 : 0];
      double strain[3], stress[6] = {};
      for (int i = 0; i < 3; ++i)
        strain[i] = e[i] + sign * h / 2 * e[i + 3];
      for (int i = 0; i < 3; ++i)
        stress[i == 2 ? 3 : i] = q[3 * i] * strain[0] + q[3 * i + 1] * strain[1] + q[3 * i + 2] * strain[2];
      const double largest = std::max(std::fabs(stress[0]), std::fabs(stress[1]));
      for (const auto& [k, v] : S->rows)
        for (std::size_t c = 0; c < 6; ++c)
          EXPECT_NEAR(v.at(c), stress[c], 1e-3 * largest) << kind << " " << sign << " element " << k << " " << c;
    }
  }
}

// A plates problem has no in-plane displacements to carry the coupling, a
// plane stress problem no bending: [0/90] stops there with a message and no
// results; a symmetric [0/90/90/0] runs and deflects as Navier's series of
// its bending alone.
TEST(StrakonLaminate, PlatesAndPlaneStressRefuseCouplingAndRunSymmetricLayUps)
{
  const auto input = [&](const PlateMesh& mesh, const std::string& problem, const std::vector<Ply>& plies) {
    return "problem type: " + problem + "\nanalysis_type Static\nWriteAsciiResults\n" + mesh.MeshText() +
           "materials\n1 " + CarbonLaminate(plies) + "\nend\n" + mesh.SimpleSupports() +
           mesh.ElementLines("global_pressure_loads", "0 0 1000");
  };
  // The message names the refused element's own family.
  const std::pair<const char*, const char*> families[] = {{"T3", "3-noded DKT triangle"},
                                                          {"T6", "6-noded triangle"},
                                                          {"Q4", "4-noded quadrilateral"},
                                                          {"Q8", "8-noded quadrilateral"},
                                                          {"Q9", "9-noded quadrilateral"}};
  for (const auto& [kind, family] : families)
    for (const auto& [problem, what] : {std::pair{"Plates", "a Plates problem (no in-plane displacements)"},
                                        {"Plane_stress", "a Plane_stress problem (no bending)"}}) {
      const fs::path dir = ScratchDir("strakon_laminate", std::string("refused_") + problem + "_" + kind);
      WriteText(dir / "model.dat", input(PlateMesh(kind, 4), problem, CrossPly));
      EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat"), 2) << problem << " " << kind;
      const std::string message = ReadText(dir / "model.err");
      EXPECT_NE(message.find(std::string("error: element 1 (") + family +
                             ") of laminate material 1: its lay-up is not symmetric (coupling matrix B not 0), so "
                             "it bends and stretches together, which " +
                             what + " cannot carry; use problem type Beams_and_shells\n"),
                std::string::npos)
          << message;
      EXPECT_FALSE(fs::exists(dir / "model.moravel.res")) << problem << " " << kind;
    }

  const std::vector<Ply> symmetric = {{0, 0.0025}, {90, 0.0025}, {90, 0.0025}, {0, 0.0025}};
  int code = 0;
  const PlateMesh mesh("T3", 16);
  const std::vector<Block> blocks =
      RunModel("strakon_laminate", "plates_symmetric", input(mesh, "Plates", symmetric), code);
  ASSERT_EQ(code, 0);
  EXPECT_NEAR(Displacement(blocks, mesh.Centre(), 2) / Clpt(symmetric).CentreDeflection(1.0, 1e3, 199), 1.0, 0.02);
}

// The security factor comes from the forces and moments in local axes,
// whichever axes the shell results are written in: with "MainStresses"
// (principal values only) it took the principal ones as local, 21.8 where
// the local ones give 205 on this [30/-60]s plate.
TEST(StrakonLaminate, SecurityFactorIsAlikeInEveryResultAxes)
{
  const PlateMesh mesh("Q4", 4);
  const std::vector<Ply> plies = {{30, 0.0025}, {-60, 0.0025}, {-60, 0.0025}, {30, 0.0025}};
  std::vector<std::vector<double>> factors;
  for (const std::string axes : {"", "MainStresses", "MainAndLocalStresses"}) {
    int code = 0;
    const std::vector<Block> blocks =
        RunModel("strakon_laminate", "axes_" + (axes.empty() ? "local" : axes),
                 "problem type: Plates\nanalysis_type Static\nWriteAsciiResults\n" + axes + "\n" + mesh.MeshText() +
                     "materials\n1 " + CarbonLaminate(plies) + "\nend\n" + mesh.SimpleSupports() +
                     mesh.ElementLines("global_pressure_loads", "0 0 1000"),
                 code);
    ASSERT_EQ(code, 0) << axes;
    const Block* sf = FindBlock(blocks, "Laminate Security factor");
    ASSERT_NE(sf, nullptr) << axes;
    factors.emplace_back();
    for (const auto& row : sf->rows)
      factors.back().push_back(row.second.at(0));
  }
  ASSERT_EQ(factors[0].size(), 16u * 4u);
  for (std::size_t k = 1; k < factors.size(); ++k) {
    ASSERT_EQ(factors[k].size(), factors[0].size());
    for (std::size_t i = 0; i < factors[0].size(); ++i)
      EXPECT_NEAR(factors[k][i], factors[0][i], 1e-5 * factors[0][i]) << k << " point " << i;
  }
}

}  // namespace
