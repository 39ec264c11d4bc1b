#include "strakon/elements/beamstiffness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/beamstrengths.h"
#include "strakon/elements/densesolver_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"

namespace strakon {
namespace {

constexpr double E = 2.1e11;
constexpr double I = 8e-6;
constexpr double A = 5e-3;

void MakeBeam(Material& m)
{
  MaterialValues v;
  v.E = E;
  v.Iy = I;
  v.Iz = I;
  v.Gxy = 8e10;
  v.J = 1e-5;
  v.A = A;
  m.EnterMaterial(v);
}

Matriu Identity6()
{
  Matriu T(6, 6);
  T = 0.0;
  for (int i = 1; i <= 6; ++i)
    T(i, i) = 1.0;
  return T;
}

// Column along global x of n elements, node 1 fixed, solved densely: tip
// loads (Fx, Fy) and, with strengths, the geometric stiffness of the
// axial forces stored there. Gives the global displacement vector.
std::vector<double> SolveColumn(const Material& m, int n, double L, double Fx, double Fy, const ReaVec* strengths)
{
  const int free = 6 * n;
  Matriu K(free, free);
  K = 0.0;
  const double le = L / n;
  Matriu K11, K12, K22;
  for (int e = 0; e < n; ++e) {
    FormBeamBlocks(m, e + 1, le * le, 1, strengths, e, 6, K11, K12, K22);
    const int r1 = 6 * (e - 1);  // offset of node e+1 among the free dofs
    const int r2 = 6 * e;
    for (int i = 1; i <= 6; ++i) {
      for (int j = 1; j <= 6; ++j) {
        if (e > 0) {
          K(r1 + i, r1 + j) += K11(i, j);
          K(r1 + i, r2 + j) += K12(i, j);
          K(r2 + j, r1 + i) += K12(i, j);
        }
        K(r2 + i, r2 + j) += K22(i, j);
      }
    }
  }
  ReaVec b(free);
  b = 0.0;
  b[free - 6] = Fx;
  b[free - 5] = Fy;
  ReaVec x(free);
  EXPECT_EQ(K.Solve(b, x), 0);
  std::vector<double> u(6 * (n + 1), 0.0);
  for (int i = 0; i < free; ++i)
    u[6 + i] = x[i];
  return u;
}

ReaVec EndForces(const Material& m, int n, double L, const std::vector<double>& u)
{
  ReaVec R(12 * n);
  const Matriu T = Identity6();
  const double le = L / n;
  Matriu K11, K12, K22;
  for (int e = 0; e < n; ++e) {
    FormBeamBlocks(m, e + 1, le * le, 1, nullptr, e, 6, K11, K12, K22);
    CalcBeamEndForces(K11, K12, K22, T, &u[6 * e], &u[6 * e + 6], &R[12 * e], &R[12 * e + 6]);
  }
  return R;
}

TEST(BeamStiffness, CantileverTipLoadGivesClosedFormsAndEndForces)
{
  Material m;
  MakeBeam(m);
  const double L = 3.0;
  const double P = 1000.0;
  const std::vector<double> u = SolveColumn(m, 1, L, 0.0, P, nullptr);
  EXPECT_NEAR(u[7], P * L * L * L / (3 * E * I), 1e-12);
  EXPECT_NEAR(u[11], P * L * L / (2 * E * I), 1e-12);

  const ReaVec R = EndForces(m, 1, L, u);
  const double f1[6] = {0, -P, 0, 0, 0, -P * L};
  const double f2[6] = {0, P, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(R[i], f1[i], 1e-9 * P * L) << i;
    EXPECT_NEAR(R[6 + i], f2[i], 1e-9 * P * L) << i;
  }
}

TEST(BeamStiffness, RotatedBlocksGiveTheSameEndForces)
{
  // A beam along global y: local x = Y, local y = -X, local z = Z.
  Material m;
  MakeBeam(m);
  const double L = 2.0;
  Matriu T(6, 6);
  T = 0.0;
  for (int b = 0; b <= 3; b += 3) {
    T(b + 2, b + 1) = 1.0;
    T(b + 1, b + 2) = -1.0;
    T(b + 3, b + 3) = 1.0;
  }
  Matriu K11, K12, K22;
  FormBeamBlocks(m, 1, L * L, 1, nullptr, 0, 6, K11, K12, K22);
  Matriu G22 = K22;
  RotateBeamBlock(T, G22);
  // Global force (-F, 0, 0) at node 2 is +F along local y.
  const double F = 500.0;
  EXPECT_NEAR(G22(1, 1), K22(2, 2), 1e-6);
  EXPECT_NEAR(G22(2, 2), K22(1, 1), 1e-6);
  EXPECT_NEAR(G22(1, 6), -K22(2, 6), 1e-6);
  const double v = F * L * L * L / (3 * E * I);
  const double th = F * L * L / (2 * E * I);
  const double u1[6] = {0, 0, 0, 0, 0, 0};
  const double u2[6] = {-v, 0, 0, 0, 0, th};
  double f1[6], f2[6];
  CalcBeamEndForces(K11, K12, K22, T, u1, u2, f1, f2);
  EXPECT_NEAR(f2[1], F, 1e-9 * F);
  EXPECT_NEAR(f1[5], -F * L, 1e-9 * F * L);
  EXPECT_NEAR(f2[5], 0.0, 1e-9 * F * L);
}

TEST(BeamStiffness, TensionStiffensAndCompressionSoftensLaterally)
{
  Material m;
  MakeBeam(m);
  const double L = 2.0;
  for (double N : {1e5, -1e5}) {
    ReaVec R(12);
    R = 0.0;
    R[0] = -N;  // the end forces of a bar in tension N: the first positive in compression
    R[6] = N;
    Matriu K11, K12, K22, G11, G12, G22;
    FormBeamBlocks(m, 1, L * L, 1, nullptr, 0, 6, K11, K12, K22);
    FormBeamBlocks(m, 1, L * L, 1, &R, 0, 6, G11, G12, G22);
    const double tol = 1e-6 * std::fabs(N);
    EXPECT_NEAR(G11(2, 2) - K11(2, 2), 1.2 * N / L, tol);
    EXPECT_NEAR(G11(3, 3) - K11(3, 3), 1.2 * N / L, tol);
    EXPECT_NEAR(G12(6, 6) - K12(6, 6), -N * L / 30, tol);
    EXPECT_DOUBLE_EQ(G11(1, 1), K11(1, 1));
    EXPECT_DOUBLE_EQ(G11(4, 4), K11(4, 4));
  }
}

TEST(BeamStiffness, GeometricStiffnessIsTheConsistentBeamColumnMatrix)
{
  // Textbook geometric stiffness of a bar in tension N on (v1, rz1, v2, rz2):
  // N/L [6/5, L/10, -6/5, L/10; .., 2L^2/15, -L/10, -L^2/30; ..]. On
  // (w1, ry1, w2, ry2) the rotation is -dw/dx, so the couplings change sign.
  const double L = 1.5, N = 2e4;
  const double g[4][4] = {{6.0 / 5, L / 10, -6.0 / 5, L / 10},
                          {L / 10, 2 * L * L / 15, -L / 10, -L * L / 30},
                          {-6.0 / 5, -L / 10, 6.0 / 5, -L / 10},
                          {L / 10, -L * L / 30, -L / 10, 2 * L * L / 15}};
  struct Plane {
    int dof[4];  // the four degrees in the 12 of the element
    double sign[4];
  } planes[] = {{{2, 6, 8, 12}, {1, 1, 1, 1}}, {{3, 5, 9, 11}, {1, -1, 1, -1}}};
  Matriu G[3];
  for (Matriu& b : G) {
    b.Resize(6, 6);
    b = 0.0;
  }
  ReaVec R(12);
  R = 0.0;
  R[0] = -N;
  R[6] = N;
  AddBeamGeometricStiffness(0, 6, L, R, G[0], G[1], G[2]);
  // Entry (i, j) of the 12 x 12 matrix from the blocks, K21 = K12t.
  const auto at = [&](int i, int j) {
    if (i <= 6 && j <= 6)
      return G[0](i, j);
    if (i <= 6)
      return G[1](i, j - 6);
    if (j <= 6)
      return G[1](j, i - 6);
    return G[2](i - 6, j - 6);
  };
  double expected[13][13] = {};
  for (const Plane& p : planes)
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        expected[p.dof[a]][p.dof[b]] = p.sign[a] * p.sign[b] * g[a][b] * N / L;
  for (int i = 1; i <= 12; ++i)
    for (int j = 1; j <= 12; ++j)
      EXPECT_NEAR(at(i, j), expected[i][j], 1e-12 * N) << i << "," << j;
}

TEST(BeamStiffness, GeometricStiffnessTakesTheMeanOfTheEndAxialForces)
{
  // The first end stores compression positive, the second tension. A span
  // load makes the force vary along the beam: 3e4 N of compression at the
  // first end and 1e4 N of tension at the second are a mean compression of
  // 1e4 N. Without span loads the ends are exact opposites and the mean is
  // the first end's force to the bit.
  const double L = 2.0;
  struct Case {
    double first, second, tension;
  } cases[] = {{3e4, 1e4, -1e4}, {-0.1 * std::numbers::pi, 0.1 * std::numbers::pi, 0.1 * std::numbers::pi}};
  for (const Case& c : cases) {
    ReaVec R(12);
    R = 0.0;
    R[0] = c.first;
    R[6] = c.second;
    Matriu G[3];
    for (Matriu& b : G) {
      b.Resize(6, 6);
      b = 0.0;
    }
    AddBeamGeometricStiffness(0, 6, L, R, G[0], G[1], G[2]);
    EXPECT_EQ(G[0](2, 2), 1.2000000000000002 * c.tension / L) << c.first;
    EXPECT_EQ(G[1](6, 6), -0.03333333333333333 * c.tension * L) << c.first;
  }
}

TEST(BeamStiffness, PDeltaAmplifiesTheLateralDeflectionOfACompressedColumn)
{
  Material m;
  MakeBeam(m);
  const int n = 10;
  const double L = 4.0;
  const double Pcr = std::numbers::pi * std::numbers::pi * E * I / (4 * L * L);
  const double P = 0.5 * Pcr;
  const double H = 100.0;
  const std::vector<double> linear = SolveColumn(m, n, L, -P, H, nullptr);
  const ReaVec R = EndForces(m, n, L, linear);
  EXPECT_NEAR(R[0], P, 1e-6 * P);  // compression is positive at node 1
  const std::vector<double> second = SolveColumn(m, n, L, -P, H, &R);

  const double tip1 = linear[6 * n + 1];
  const double tip2 = second[6 * n + 1];
  EXPECT_NEAR(tip1, H * L * L * L / (3 * E * I), 1e-9 * tip1);
  // Beam-column closed form: H/(P k) (tan kL - kL), k = sqrt(P/EI).
  const double k = std::sqrt(P / (E * I));
  const double exact = H / (P * k) * (std::tan(k * L) - k * L);
  EXPECT_NEAR(tip2, exact, 1e-4 * exact);
  EXPECT_NEAR(tip2 / tip1, 1.0 / (1.0 - P / Pcr), 0.03 * 2.0);
}

// The assembled diagonal of a degree of a node: of the node's own
// equations (element 0) or of the element's hinge run.
double Diagonal(const NumberedModel& m, const DenseTestSolver& k, int32_t node, int32_t degree, int32_t element)
{
  for (int32_t eq = 1; eq <= m.equations; ++eq) {
    int32_t n = 0, d = 0, count = 0;
    const Elem* hinged = nullptr;
    int axes = 0;
    m.assambler.GiveNodeOfEquation(eq, n, d, hinged, axes, count);
    if (n == node && d == degree && (hinged ? hinged->Number : 0) == element)
      return k.Values()(eq, eq);
  }
  ADD_FAILURE() << "no equation of node " << node << " degree " << degree << " element " << element;
  return 0.0;
}

TEST(BeamStiffness, BeamHingedAtBothEndsKeepsATorsionalStiffness)
{
  // Three beams of L = 2 m along x, G J / L = 8e5 N m. Hinges releasing the
  // torsion of the middle one at both its ends (beam hinges) give it runs of
  // its own, where its first node's torsion is raised by 1.0001 and its
  // second node's kept; without them the torsions add on the nodes.
  const std::string line =
      "problem type 3d\n" +
      MeshBlock("linear", 2, 3, "1 0 0 0\n2 2 0 0\n3 4 0 0\n4 6 0 0\n", "1 1 2 1\n2 2 3 1\n3 3 4 1\n") +
      "materials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\n";
  const double GJ = 8e10 * 2e-5 / 2.0;
  struct Case {
    const char* hinges;
    int hinged;
    double first, second;  // torsion of the middle beam's ends
  } cases[] = {{"", 0, 2.0 * GJ, 2.0 * GJ},
               {"rotules\n2 000100 name=T\n3 000100 name=T\nend\nelem_rotules\n2 name=T\nend\n", 2, 1.0001 * GJ, GJ}};
  for (const Case& c : cases) {
    NumberedModel m(line, c.hinges);
    ASSERT_EQ(m.assambler.BeamEndsInBeamRotules(*m.GiveElem(2)), c.hinged != 0) << c.hinges;
    DenseTestSolver k(m.equations);
    FillStiffnessBeams(*m.project, 0, m.assambler, k, nullptr);
    EXPECT_NEAR(Diagonal(m, k, 2, 4, c.hinged), c.first, 1e-9 * GJ) << c.hinges;
    EXPECT_NEAR(Diagonal(m, k, 3, 4, c.hinged), c.second, 1e-9 * GJ) << c.hinges;
  }
}

TEST(BeamStiffnessFatal, ExcessiveCompressionEndsTheRun)
{
  Material m;
  MakeBeam(m);
  const double L = 2.0;
  ReaVec R(24);
  R = 0.0;
  R[12] = 1e3 * E * I / (L * L);  // element index 1: far beyond buckling
  R[18] = -R[12];
  Matriu K11, K12, K22;
  EXPECT_FATAL(
      FormBeamBlocks(m, 7, L * L, 1, &R, 1, 6, K11, K12, K22), 2,
      FatalOutput("Error when applying P-Delta method. Element 7 is not stable due to excessive compression.\n"));
}

}  // namespace
}  // namespace strakon
