#include <gtest/gtest.h>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/pressure.h"
#include "ground/base/bitvec.h"

namespace fluvane {
namespace {

// Entry (i, j) of a sparse matrix (0-based), the row's product with e_j.
double Entry(const SparseMatrix& a, int i, int j)
{
  ReaVec e(3, 0.0);
  e.Data()[j] = 1.0;
  return a.RowProduct(i, e);
}

// The pressure view over the three-node chain: dt = theta dt = 1/2, tauP
// = 1/2 on entry, D_x = C (the gradient matrix int N_a dN_b/dx of the linear
// elements), D_y = D_z = 0; u_x = (1, 2, 3), u_x^n = (0, 0, 1), p* = p =
// (0, 1, 0), p_c = (1, 1, 1). A solid's directional Laplacians are
// L_xx = K and L_yy = M.
struct PressureChain {
  PressureView View()
  {
    return {3,
            &chain.system,
            b,
            &chain.laplacian,
            {&chain.laplacian, &chain.mass, &chain.mass},
            &chain.mass,
            {&chain.convection, &zero, &zero},
            chain.lumped,
            chain.inverse,
            ones,
            tau,
            tauP,
            tauPMin,
            2.0,
            {&u[0], &u[1], &u[2]},
            {&start[0], &start[1], &start[2]},
            false,
            {&u[0], &u[1], &u[2]},
            laminar,
            eddy,
            p,
            iterate,
            startPressure,
            fixed,
            c,
            density,
            startDensity,
            projected,
            crankNicolson,
            freeSurface,
            0.5,
            2.0,
            0.5,
            2.0,
            run};
  }

  test::NodeChain chain;
  SystemSparseMatrix zero{chain.pattern};
  ReaVec b = ReaVec(3, 0.0), ones = test::NodeChain::Values({1, 1, 1}), tau = ones,
         tauP = test::NodeChain::Values({0.5, 0.5, 0.5});
  double tauPMin = 0.0;
  ReaVec u[3] = {test::NodeChain::Values({1, 2, 3}), ReaVec(3, 0.0), ReaVec(3, 0.0)},
         start[3] = {test::NodeChain::Values({0, 0, 1}), ReaVec(3, 0.0), ReaVec(3, 0.0)};
  ReaVec laminar = test::NodeChain::Values({0.25, 0.25, 0.25}), eddy, p = test::NodeChain::Values({0, 1, 0}),
         iterate = p, startPressure = ones, c, density = ones, startDensity = ones;
  BitVec fixed{3};
  bool projected = false, crankNicolson = false, freeSurface = false;
  RunState run;
};

// A = L (+ c/(dt (dt + tauP)) M), with dt + tauP = 1:
//   b = dt L p* + tauP C^T M_L^-1 C p* + a C^T (u - u^n) - C u^n (+ c/dt M p_c)
// by hand: dt K p* = (-1/2, 1, -1/2), C^T M_L^-1 C p* = (-1/2, 1, -1/2),
// C^T (u - u^n) = C^T (1, 2, 2) = (-3/2, -1/2, 2), C u^n = (0, 1/2, 1/2);
// with c = 1/2 the compressible terms are M and M p_c = (1/2, 1, 1/2). A
// solid's A = K + M also enters dt A p* = (-5/12, 4/3, -5/12).
TEST(Pressure, SystemOnAThreeNodeView)
{
  struct Case {
    const char* name;
    bool projected, crankNicolson, compressible, directional;
    double b[3];
  };
  const Case cases[] = {
      {"plain", false, false, false, false, {-2.0, 0.0, 1.0}},
      {"projected", true, false, false, false, {-2.25, 0.5, 0.75}},
      {"Crank-Nicolson", false, true, false, false, {-3.5, -0.5, 3.0}},
      {"compressible", false, false, true, false, {-1.5, 1.0, 1.5}},
      {"directional", false, false, false, true, {-23.0 / 12, 1.0 / 3, 13.0 / 12}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PressureChain chain;
    chain.projected = k.projected;
    chain.crankNicolson = k.crankNicolson;
    chain.run.spaceDimension = 2;
    if (k.compressible)
      chain.c = test::NodeChain::Values({0.5, 0.5, 0.5});
    BuildPressureSystem(chain.View(), k.directional);
    const auto& K = chain.chain.K;
    const auto& M = chain.chain.M;
    const bool withMass = k.compressible || k.directional;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(chain.b.Data()[i], k.b[i], 1e-14) << i;
      EXPECT_EQ(chain.tauP.Data()[i], 1.0);
      for (std::size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(Entry(chain.chain.system, static_cast<int>(i), static_cast<int>(j)),
                    K[i][j] + (withMass ? M[i][j] : 0.0), 1e-15)
            << i << "," << j;
    }
  }
}

// Without a convective time tauP = 1 / (4 nu / h^2) = 1, and tauPMin the
// ratio 2 times its volume-weighted mean, which then bounds tauP.
TEST(Pressure, ViscousTimeOnAThreeNodeView)
{
  PressureChain chain;
  chain.tau = ReaVec();
  SetPressureTau(chain.View(), chain.laminar);
  EXPECT_EQ(chain.tauPMin, 2.0);
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(chain.tauP[i], 2.0);
}

// Under a transpiration surface the time also counts the step: tauP = 2
// from the viscous form becomes 1 / (1/2 + 2 / dt) = 2/9 with dt = 1/2.
TEST(Pressure, FreeSurfaceBoundsTheTimeByTheStep)
{
  for (const bool surface : {false, true}) {
    PressureChain chain;
    chain.tau = ReaVec();
    chain.freeSurface = surface;
    SetPressureTau(chain.View(), chain.laminar);
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_DOUBLE_EQ(chain.tauP[i], surface ? 1.0 / 4.5 : 2.0) << surface;
  }
}

// The singular system loses the mean of b; a prescribed node takes the
// identity row and its pressure. After the solve a free pressure is
// referred to node 1 and the density follows rho_0 (1 + c (p - p_c)). The
// projection u_x -= theta dt M_L^-1 C change with change = (0, 1, 0):
// M_L^-1 C change = (1, 0, -1).
TEST(Pressure, ConditionsDensityAndProjectionOnAThreeNodeView)
{
  PressureChain chain;
  const PressureView v = chain.View();
  ReaVec b = test::NodeChain::Values({1, 2, 6});
  FixPressure(v, b);
  EXPECT_EQ(b[1], -2.0);
  EXPECT_EQ(b[2], -1.0);
  EXPECT_EQ(b[3], 3.0);
  chain.fixed.Set(2);
  FixPressure(v, b);
  EXPECT_EQ(b[2], 1.0);
  EXPECT_EQ(Entry(chain.chain.system, 1, 1), 1.0);
  EXPECT_EQ(Entry(chain.chain.system, 1, 0), 0.0);

  chain.p = test::NodeChain::Values({2, 3, 5});
  chain.c = test::NodeChain::Values({0.5, 0.5, 0.5});
  FinishPressure(v, true);
  const double p[3] = {0, 1, 3};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(chain.p.Data()[i], p[i]);
    EXPECT_EQ(chain.density.Data()[i], 1.0 + 0.5 * (p[i] - 1.0));
  }

  ProjectVelocity(v, test::NodeChain::Values({0, 1, 0}));
  EXPECT_EQ(chain.u[0][1], 0.5);
  EXPECT_EQ(chain.u[0][2], 2.0);
  EXPECT_EQ(chain.u[0][3], 3.5);
}

}  // namespace
}  // namespace fluvane
