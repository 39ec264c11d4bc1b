#include <gtest/gtest.h>

#include <cmath>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/pressure.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/bitvec.h"
#include "ground/base/error_testing.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/linalg/matrix.h"

namespace fluvane {
namespace {

TEST(FlowFields, VorticityOfARotationAndProductionOfAShear)
{
  const auto grid = test::TriangleGrid(4, 4);
  test::FlowDomain f(grid.first, grid.second, test::ScratchName("v.dat"), 2);
  FluidDomain& d = *f;
  d.Vx = f.Field([](double, double y, double) { return -0.75 * y; });
  d.Vy = f.Field([](double x, double, double) { return 0.75 * x; });
  ReaVec w(16, 0.0);
  d.CalcVorticity(w);
  for (std::uint32_t i = 1; i <= 16; ++i)
    EXPECT_NEAR(w[i], 1.5, 1e-12);
  // Simple shear u = gamma y: production nu_t gamma^2.
  d.Vx = f.Field([](double, double y, double) { return 2.0 * y; });
  d.Vy = 0.0;
  d.Vt.Resize(16, 0.3);
  d.PK.Resize(16, 0.0);
  d.CalcTurbulenceProduction(w);
  for (std::uint32_t i = 1; i <= 16; ++i)
    EXPECT_NEAR(d.PK[i], 0.3 * 4.0, 1e-11);
}

TEST(FlowFields, StabilisationTimes)
{
  // Viscous: 1 / (4 nu / h^2 + 1 / (tau + 1e-14)); inviscid: tau itself.
  EXPECT_NEAR(CalcStabilisationTau(0.5, 0.01, 0.2), 1.0 / (1.0 + 2.0), 1e-14);
  EXPECT_EQ(CalcStabilisationTau(0.5, 1e-15, 0.2), 0.5);
  // Pressure: the same when viscous; at rest 1e-14; else the tanh law capped by tau.
  EXPECT_NEAR(CalcPressureTau(0.5, 0.01, 3.0, 0.2, 1.0), 1.0 / 3.0, 1e-14);
  EXPECT_EQ(CalcPressureTau(0.5, 0.0, 0.0, 0.2, 1.0), 1e-14);
  const double t = std::tanh(0.01 / 0.02);
  EXPECT_NEAR(CalcPressureTau(5.0, 0.0, 0.01, 0.2, 1.0), 0.5 * 0.2 * t * t / (0.01 + 1e-14), 1e-12);
  EXPECT_EQ(CalcPressureTau(0.05, 0.0, 0.01, 0.2, 1.0), 0.05);
  EXPECT_NEAR(CalcPressureTauDiffusive(0.01, 7.0, 0.2), 1.0, 1e-14);
}

TEST(FlowFields, LocalFrames)
{
  for (const double d1 : {0.95, 0.3, -0.99, 0.0}) {
    ReaVec d(3);
    d[1] = d1;
    d[2] = std::sqrt((1 - d1 * d1) / 3.0);
    d[3] = std::sqrt(2 * (1 - d1 * d1) / 3.0);
    Matrix R;
    BuildLocalFrame(R, d, 3);
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= 3; ++b) {
        double dot = 0.0;
        for (int c = 1; c <= 3; ++c)
          dot += R(a, c) * R(b, c);
        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-14) << d1 << " rows " << a << " " << b;
      }
    EXPECT_EQ(R(1, 1), d1);
  }
  ReaVec d(3, 0.0);
  d[1] = 0.6, d[2] = 0.8;
  Matrix R;
  BuildLocalFrame(R, d, 2);
  EXPECT_EQ(R(2, 1), -0.8);
  EXPECT_EQ(R(2, 2), 0.6);
  EXPECT_EQ(R(3, 3), 0.0);
}

// Entry (i, j) of a sparse matrix (0-based), the row's product with e_j.
double Entry(const SparseMatrix& a, int i, int j)
{
  ReaVec e(3, 0.0);
  e.Data()[j] = 1.0;
  return a.RowProduct(i, e);
}

// The momentum view over the three-node chain in 2D: theta dt = 1/2,
// nu = 1/4 (laminar only), tau = h = 1, and D_x = C, which with the unit
// velocity is the gradient matrix int N_a dN_b/dx of the linear elements
// (D_y = D_z = 0). Node 1 has prescribed components, node 2 a normal
// velocity 0.3 along n = (1, 0), node 3 a line along (0, 1).
struct MomentumChain {
  MomentumChain()
  {
    for (BitVec& b : fixed)
      b.Set(1);
    normal.Set(2);
    line.Set(3);
    normals.Put(2, &n);
    lines.Put(3, &e);
    normalVelocities.Put(2, &un);
  }
  MomentumView View(double tauVMax)
  {
    return {&chain.system,
            &working,
            &chain.mass,
            &chain.laplacian,
            &chain.convection,
            &chain.streamline,
            {&chain.convection, &zero, &zero},
            {&u[0], &u[1], &u[2]},
            {&b[0], &b[1], &b[2]},
            {&w[0], &w[1], &w[2]},
            {&f[0], &f[1], &f[2]},
            p,
            laminar,
            eddy,
            ones,
            ones,
            tauV,
            0.0,
            tauVMax,
            2.0,
            split,
            2,
            {3,
             true,
             {&u[0], &u[1], &u[2]},
             {&start[0], &start[1], &start[2]},
             {&fixed[0], &fixed[1], &fixed[2]},
             normal,
             line,
             normals,
             normalVelocities,
             lines,
             wallVelocity,
             functionX,
             localToGlobal},
            converged,
            norms};
  }

  test::NodeChain chain;
  SystemSparseMatrix working{chain.pattern}, zero{chain.pattern};
  ReaVec u[3] = {ReaVec(3, 0.0), ReaVec(3, 0.0), ReaVec(3, 0.0)}, start[3] = {u[0], u[1], u[2]},
         b[3] = {u[0], u[1], u[2]}, w[3] = {u[0], u[1], u[2]}, f[3] = {u[0], u[1], u[2]};
  ReaVec p = test::NodeChain::Values({0, 1, 0}), laminar = test::NodeChain::Values({0.25, 0.25, 0.25}), eddy,
         ones = test::NodeChain::Values({1, 1, 1}), tauV, norms = ReaVec(4, 0.0);
  ReaVec n = test::NodeChain::Values({1, 0}), e = test::NodeChain::Values({0, 1});
  double un = 0.3;
  bool split = false;
  BitVec fixed[3] = {BitVec(3), BitVec(3), BitVec(3)}, normal{3}, line{3}, converged{3}, functionX{3};
  IntVec localToGlobal{3, 0};
  Plex<ReaVec> normals{4}, lines{4}, wallVelocity{4};
  Plex<double> normalVelocities{4};
};

// A = M/(theta dt) + K(nu) + C + tauV S with S = K on the chain; tauV =
// 1 / (4 nu / h^2 + 1 / tau) = 1/2 (to 1e-14), or clamped to 0.4. Without
// the mass term the matrix is K(nu) + C + tauV S.
TEST(Momentum, MatrixAndSourcesOnAThreeNodeView)
{
  MomentumChain c;
  const auto& M = c.chain.M;
  const auto& K = c.chain.K;
  const auto& C = c.chain.C;
  for (const bool withMass : {true, false}) {
    SCOPED_TRACE(withMass);
    const double tauV = withMass ? 0.4 : 0.5;
    BuildMomentumMatrix(c.View(withMass ? 0.4 : 10.0), withMass);
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR(c.tauV[i], tauV, 1e-13);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(Entry(c.chain.system, static_cast<int>(i), static_cast<int>(j)),
                    (withMass ? 2.0 * M[i][j] : 0.0) + 0.25 * K[i][j] + C[i][j] + tauV * K[i][j], 1e-13)
            << i << "," << j;
  }
  // b_x = M f_x - D_x p with f_x = (1, 0, 0), p = (0, 1, 0):
  // (1/3, 1/6, 0) - (1/2, 0, -1/2); split pressure keeps M f_x alone.
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split);
    c.split = split;
    c.f[0] = test::NodeChain::Values({1, 0, 0});
    for (ReaVec& b : c.b)
      b = 0.0;
    AddMomentumSources(c.View(10.0));
    const double expected[3] = {1.0 / 3 - (split ? 0.0 : 0.5), 1.0 / 6, split ? 0.0 : 0.5};
    for (std::uint32_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.b[0].Data()[i], expected[i], 1e-15) << i;
      EXPECT_EQ(c.b[1].Data()[i], 0.0);
    }
  }
}

// The conditions folded into a component's working system, by hand on the
// chain: node 1 prescribed (identity row, its value); node 2 with u . n =
// 0.3, n = (1, 0): the x row keeps its diagonal alone with b = A_22 0.3,
// the y row is the equation itself (P = e_y e_y^T); node 3 on the line
// (0, 1): the x row keeps its diagonal with b = 0, the y row the equation.
TEST(Momentum, VelocityConditionsFoldedOnAThreeNodeView)
{
  MomentumChain c;
  const MomentumView v = c.View(10.0);
  BuildMomentumMatrix(v, true);
  c.b[0] = test::NodeChain::Values({1, 2, 3});
  c.b[1] = test::NodeChain::Values({4, 5, 6});
  c.u[0] = test::NodeChain::Values({0.7, 0.1, 0.2});
  c.u[1] = test::NodeChain::Values({0.5, 0.6, 0.8});
  const SystemSparseMatrix& A = c.chain.system;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    FoldVelocityConditions(v, k);
    const double rows[3][3] = {{1, 0, 0},
                               {k == 0 ? 0.0 : Entry(A, 1, 0), Entry(A, 1, 1), k == 0 ? 0.0 : Entry(A, 1, 2)},
                               {0, k == 0 ? 0.0 : Entry(A, 2, 1), Entry(A, 2, 2)}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(Entry(c.working, i, j), rows[i][j], 1e-15) << i << "," << j;
    const double b[2][3] = {{0.7, Entry(A, 1, 1) * 0.3, 0.0}, {0.5, 5.0, 6.0}};
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(c.w[k].Data()[i], b[k][i], 1e-15) << i;
  }
  // The velocity itself is put on its conditions: u_x = 0.3 at node 2 and 0
  // on the line.
  EXPECT_EQ(c.u[0][1], 0.7);
  EXPECT_NEAR(c.u[0][2], 0.3, 1e-15);
  EXPECT_EQ(c.u[0][3], 0.0);
  EXPECT_EQ(c.u[1][3], 0.8);
}

// The boundary sweeps on a diagonal system A = 2 I: u = b / 2 at the free
// components, then node 2 back on u . n = 0.3 and node 3 on its line. A
// component that does not change (here z) marks its node converged, which
// the next sweep skips; node 1, all prescribed, is never marked.
TEST(Momentum, VelocityBoundariesOnAThreeNodeView)
{
  MomentumChain c;
  c.chain.system.SetScaledMapped(c.chain.mass, 0.0);
  for (int i = 0; i < 3; ++i)
    c.chain.system.UnitRow(i);
  c.chain.system.DivideValues(0.5);
  c.b[0] = test::NodeChain::Values({2, 4, 6});
  c.b[1] = test::NodeChain::Values({2, 2, 2});
  c.u[0] = test::NodeChain::Values({0.7, 0, 0});
  c.u[1] = test::NodeChain::Values({0.5, 0, 0});
  c.norms = 1e-3;
  CalcVelocityBoundaries(c.View(10.0));
  const double expected[2][3] = {{0.7, 0.3, 0.0}, {0.5, 1.0, 1.0}};
  for (int k = 0; k < 2; ++k)
    for (std::uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(c.u[k].Data()[i], expected[k][i], 1e-15) << k << " " << i;
  EXPECT_FALSE(c.converged.Test(1));
  EXPECT_TRUE(c.converged.Test(2));
  EXPECT_TRUE(c.converged.Test(3));
}

// The wall term puts the boundary mass times the friction coefficient on the
// momentum diagonal: a stress wall ("Cw_U2Wall", f = Cw |u|) along the bottom
// of a 100 x 1 strip adds f 100 / 2 at both ends. An end on a symmetry plane
// keeps its whole f, its row of the boundary mass holding only the wall
// inside the model (it kept 0.33 of f: 27.7 f and 38.8 f); a node of the
// interface band has none, its neighbour keeping f times its own mass.
TEST(Momentum, WallTermOnASymmetryPlaneAndInTheInterfaceBand)
{
  const struct {
    const char* name;
    int plane, band;  // the nodes on a symmetry plane and in the band (0: none)
    double first, second;
  } cases[] = {{"free", 0, 0, 50.0, 50.0}, {"plane", 1, 0, 50.0, 50.0}, {"band", 0, 2, 100.0 / 3, 100.0 / 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::BodyDomain body("1 0 0 0\n2 100 0 0\n3 0 1 0\n4 100 1 0\n",
                          test::FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                              test::BodyBlock(2, "Name Wall Cw_U2Wall Cw 0.0025", "Linear", 2, "3 1 2\n"),
                          {1, 2}, 2);
    body.run.referenceVelocity = 2.0;
    FluidDomain& f = *body;
    f.Vx = 2.0;
    f.Vy = 0.0;
    f.Vz = 0.0;
    f.KVs = 1e-6;
    if (c.plane != 0)
      f.SymmetryPlaneNodes.Set(body.Local(c.plane));
    if (c.band != 0)
      f.PsWork.Set(body.Local(c.band));
    f.SystemMatrix = std::make_unique<SystemSparseMatrix>(*f.Structure);
    ReaVec bx(4, 0.0), by(4, 0.0), bz(4, 0.0);
    f.CalcWallTerms(bx, by, bz);
    const double friction = 0.0025 * 2.0;
    EXPECT_NEAR(*f.SystemMatrix->Diagonal(body.Local(1) - 1), c.first * friction, 1e-12);
    EXPECT_NEAR(*f.SystemMatrix->Diagonal(body.Local(2) - 1), c.second * friction, 1e-12);
    EXPECT_EQ(bx.Norm(), 0.0);
  }
}

}  // namespace
}  // namespace fluvane
