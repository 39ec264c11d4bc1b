#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fluvane/domain/equations/flowschemes.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/model/flowcore_testing.h"
#include "ground/base/error_testing.h"
#include "ground/base/owningplex.h"

namespace fluvane {
namespace {

// A 6 x 6 unit square with a swirling velocity, its boundary fixed, and the
// convective matrices of that velocity.
struct Swirl {
  Swirl() : grid(test::TriangleGrid(6, 6)), f(grid.first, grid.second, test::ScratchName("s.dat"), 2, 0.1)
  {
    FluidDomain& d = *f;
    d.State.referenceVelocity = 1.0;
    d.KVs = 0.05;
    d.Vs = 0.05;
    d.Vx = d.Vx_ = f.Field([](double x, double y, double) { return std::sin(3 * y) * x * (1 - x); });
    d.Vy = d.Vy_ = f.Field([](double x, double y, double) { return -std::sin(3 * x) * y * (1 - y); });
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
      if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0) {
        d.FixedVx.Set(i);
        d.FixedVy.Set(i);
      }
    }
    d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  }
  std::pair<std::string, std::string> grid;
  test::FlowDomain f;
};

// Without a pressure gradient or volume forces, the variant with
// null-gradient conditions solves what the segregated component solves do;
// a null-gradient node gets a zero derivative along its direction.
TEST(FlowSchemes, NullGradientMomentum)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.SplitPressure = 1;
  const ReaVec x0 = d.Vx, y0 = d.Vy;
  d.BuildMomentumSystem();
  d.SolveVelocityX(0);
  d.SolveVelocityY(0);
  d.ImposeVelocityConditions();
  const ReaVec x1 = d.Vx, y1 = d.Vy;
  d.Vx = x0, d.Vy = y0;
  d.SolveMomentum();
  for (std::uint32_t i = 1; i <= x0.Length(); ++i) {
    EXPECT_NEAR(d.Vx[i], x1[i], 1e-9) << i;
    EXPECT_NEAR(d.Vy[i], y1[i], 1e-9) << i;
  }
  // Node 15 (interior): du/dx = dv/dx = 0 there after the solve.
  d.SymmetryNodes.Set(15);
  d.FixedGradientVariables.Put(15, std::make_unique<ReaVec>(3, 0.0));
  (*d.FixedGradientVariables.Get(15))[1] = 1.0;
  d.SolveMomentum();
  EXPECT_NEAR(d.Dx->RowProduct(14, d.Vx), 0.0, 1e-9);
  EXPECT_NEAR(d.Dx->RowProduct(14, d.Vy), 0.0, 1e-9);
}

TEST(FlowSchemes, ExplicitSubSteppingKeepsAUniformFlow)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.Vx = d.Vx_ = 1.0;
  d.Vy = d.Vy_ = 0.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  d.ProblemValuesB[1] = 3.0;
  d.SolveNavierStokesIteration();
  for (std::uint32_t i = 1; i <= d.Vx.Length(); ++i) {
    EXPECT_NEAR(d.Vx[i], 1.0, 1e-12);
    EXPECT_NEAR(d.Vy[i], 0.0, 1e-12);
  }
  EXPECT_EQ(d.ProblemValuesB[1], 0.0);
  // The explicit right-hand side of type 0: the source times the volumes.
  ReaVec b(36), source(36, 2.0);
  d.BuildNavierStokesRhs(d.Vx, source, b, 0);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(b[i], 2.0 * d.LumpedMass[i], 1e-15);
}

// At rest the penalty and the basic pressure keep a pressure fixed at the
// first node; the Stokes set-up refuses a null viscosity; the flag-19
// steps do nothing without their flag.
TEST(FlowSchemes, PressuresAtRestAndRefusals)
{
  Swirl s;
  FluidDomain& d = *s.f;
  d.Vx = d.Vx_ = d.Vy = d.Vy_ = 0.0;
  const ReaVec linear = s.f.Field([](double x, double y, double) { return 2.0 * x - 3.0 * y; });
  d.Pr = linear;
  d.FixedPr.Set(1);
  d.SolvePenaltyPressure(1e-3);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(d.Pr[i], linear[i], 1e-9) << i;
  d.SolveBasicPressure(0);
  for (std::uint32_t i = 1; i <= 36; ++i)
    EXPECT_NEAR(d.Pr[i], linear[i], 1e-8) << i;
  d.SolveSimplifiedEuler();
  d.SolvePotentialPressure();
  EXPECT_EQ(d.Vx.MaxAbs(), 0.0);
  d.EquationFlags[18] = 1;
  d.Vs[3] = 0.0;
  EXPECT_FATAL(d.SolveMomentumStokes(), 1, test::FatalReport("Cannot solve Stokes problem with null viscosity"));
}

// Entry (r, c) of a chain matrix: row r times the unit vector of column c.
double At(const SparseMatrix& m, int r, int c)
{
  ReaVec unit(3, 0.0);
  unit[static_cast<std::uint32_t>(c + 1)] = 1.0;
  return m.RowProduct(r, unit);
}

// The three-node chain as the schemes' view: the velocity along x alone (y
// and z empty), D_x = C (the chain's C at u = 1 is int N_a dN_b/dx), D_y =
// D_z = 0, dt = theta dt = 1/2, rho = 1, h = 1, nu = 0.1, tau_c = 0.4.
struct SchemeChain {
  SchemeChain()
  {
    for (BitVec* b : {&fixed[0], &fixed[1], &fixed[2], &fixedPressure, &normal, &line, &symmetry, &plane, &exempt})
      b->Resize(3);
    run.step = 2;
  }
  FlowSchemeView View()
  {
    return {3,
            1,
            {&u[0], &u[1], &u[2]},
            {&un[0], &un[1], &un[2]},
            {&rhs[0], &rhs[1], &rhs[2]},
            {&work[0], &work[1], &work[2]},
            {&forces[0], &forces[1], &forces[2]},
            p,
            pn,
            held,
            none,
            rho,
            rho,
            none,
            tau,
            tauV,
            nu,
            nu,
            h,
            chain.lumped,
            chain.inverse,
            &chain.system,
            &momentum,
            &chain.mass,
            &chain.laplacian,
            {&chain.convection, &zero, &zero},
            &solver,
            {&fixed[0], &fixed[1], &fixed[2]},
            fixedPressure,
            normal,
            line,
            symmetry,
            plane,
            exempt,
            directions,
            valuesA,
            valuesB,
            false,
            0,
            false,
            true,
            false,
            0.5,
            2.0,
            0.5,
            2.0,
            0.01,
            run};
  }
  static constexpr auto Values = test::NodeChain::Values;
  test::NodeChain chain;
  SystemSparseMatrix zero{chain.pattern}, momentum{chain.pattern};
  ReaVec u[3] = {Values({0, 1, 2}), ReaVec(3, 0.0), ReaVec(3, 0.0)},
         un[3] = {ReaVec(3, 0.0), ReaVec(3, 0.0), ReaVec(3, 0.0)}, rhs[3] = {ReaVec(3), ReaVec(3), ReaVec(3)},
         work[3] = {ReaVec(3), ReaVec(3), ReaVec(3)}, forces[3];
  ReaVec p = Values({0, 1, 2}), pn = p, held, none, rho = Values({1, 1, 1}), tau = Values({0.4, 0.4, 0.4}), tauV,
         nu = Values({0.1, 0.1, 0.1}), h = Values({1, 1, 1}), valuesA{5, 0.0}, valuesB{5, 0.0};
  BitVec fixed[3], fixedPressure, normal, line, symmetry, plane, exempt;
  OwningPlex<ReaVec> directions{1, "Directions"};
  Solver solver{Solver::StabBiConjugateGradient, 1e-13, 200, "diffusion"};
  RunState run{};
};

// The fractional-step pressure system, by hand: with u^n = p = p^n = x,
// u = u^n + (1, 0, 0) and tau = 1 / (4 nu / h^2 + 1 / tau_c) = 1 / 2.9,
//   D^T M_L^-1 D p = C^T (1, 1, 1) = (-1, 0, 1) = L p^n,
//   r = -c C^T (1, 0, 0) + C x = c (1/2, -1/2, 0) + (1/2, 1, 1/2),
//   b = [dt (tau + 1) (-1, 0, 1) - r] / (tau + dt),
// c = 1, or 2 under Crank-Nicolson; before the second step tau = 0.
TEST(FlowSchemeView, FractionalStepPressureOfTheChain)
{
  for (int step : {1, 2})
    for (bool crankNicolson : {false, true}) {
      SCOPED_TRACE(testing::Message() << "step " << step << (crankNicolson ? " Crank-Nicolson" : ""));
      SchemeChain s;
      s.run.step = step;
      s.un[0] = s.u[0];
      s.u[0][1] += 1.0;
      FlowSchemeView v = s.View();
      v.crankNicolson = crankNicolson;
      SetFractionalStepPressure(v, s.nu);
      const double tau = step == 2 ? 1.0 / 2.9 : 0.0, c = crankNicolson ? 2.0 : 1.0;
      const double r[3] = {0.5 * c + 0.5, -0.5 * c + 1.0, 0.5}, lp[3] = {-1, 0, 1};
      for (std::uint32_t i = 1; i <= 3; ++i) {
        EXPECT_NEAR(s.tauV[i], tau, 1e-13);
        EXPECT_NEAR(s.rhs[0][i], (0.5 * (tau + 1.0) * lp[i - 1] - r[i - 1]) / (tau + 0.5), 1e-13) << i;
      }
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(At(s.chain.system, i, j), s.chain.K[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)],
                      1e-15);
      // The projection's increment (p - p^n) / rho.
      s.p[3] = 5.0;
      ReaVec change(s.p);
      SetProjectionIncrement(v, change);
      EXPECT_EQ(change[3], 3.0);
      EXPECT_EQ(change[1], 0.0);
    }
}

// The start-up pressure of the chain under gravity g along x with node 1
// held: L c = D^T g = g (-1, 0, 1) with c_1 = 0 gives c = g x; shifted to
// the origin x_0 = 2, p = g (x - 2) + p_0 - p_0(1) for the start p_0 = x.
TEST(FlowSchemeView, HydrostaticStartUpOfTheChain)
{
  SchemeChain s;
  const double g = -9.81;
  s.run.gravity[1] = g;
  s.fixedPressure.Set(1);
  const FlowSchemeView v = s.View();
  SolveInitialPressure(v);
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(s.p[i], (i - 1) * (1.0 + g), 1e-10) << i;
  s.run.pressureOrigin = test::NodeChain::Values({2, 0, 0});
  ShiftToPressureOrigin(v, {0.0, 0.0, 0.0});
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(s.p[i], (i - 1) * (1.0 + g) - 2.0 * g, 1e-10) << i;
}

// The penalty system A = M, b = D u / epsilon + M p: D x = C x = (1/2, 1,
// 1/2) and M x = (1/6, 1, 5/6). A component of that system with a
// prescribed node 1 and a null-gradient node 3 along x: identity row 0 (w =
// u), row 1 kept, row 2 that of D_x (w = 0). The explicit sub-step u += delta (b - A u) / s.
TEST(FlowSchemeView, PenaltyComponentAndExplicitSystemsOfTheChain)
{
  SchemeChain s;
  const FlowSchemeView v = s.View();
  SetPenaltyPressureSystem(v, 0.5);
  const double Dx[3] = {0.5, 1, 0.5}, Mx[3] = {1.0 / 6, 1, 5.0 / 6};
  for (std::uint32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(s.rhs[0][i], Dx[i - 1] / 0.5 + Mx[i - 1], 1e-14) << i;
    EXPECT_EQ(s.held[i], s.p[i]);
  }
  EXPECT_NEAR(At(s.chain.system, 1, 1), 2.0 / 3, 1e-15);

  s.rhs[0] = test::NodeChain::Values({7, 8, 9});
  s.fixed[0].Set(1);
  s.symmetry.Set(3);
  s.directions.Put(3, std::make_unique<ReaVec>(test::NodeChain::Values({1, 0, 0})));
  SetComponentSystem(v, 0);
  const double rows[3][3] = {{1, 0, 0}, {1.0 / 6, 2.0 / 3, 1.0 / 6}, {0, -0.5, 0.5}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(At(s.momentum, i, j), rows[i][j], 1e-15) << i << "," << j;
  EXPECT_EQ(s.work[0][1], 0.0);
  EXPECT_EQ(s.work[0][2], 8.0);
  EXPECT_EQ(s.work[0][3], 0.0);

  // A = M, b = M (1, 1, 1) + (1/2, 1, 1/2): the step from u = x adds delta
  // (b - M x) / M_L.
  s.chain.system.CopyValuesMapped(s.chain.mass);
  s.rhs[0] = test::NodeChain::Values({1.0 / 2 + 1.0 / 6 + 0.5, 1 + 1 + 1, 1.0 / 2 + 5.0 / 6 + 0.5});
  for (ReaVec* b : {&s.rhs[1], &s.rhs[2]})
    *b = test::NodeChain::Values({0, 0, 0});
  AdvanceExplicitly(v, s.chain.lumped, 0.1);
  const double step[3] = {(0.5 + 0.5) / 0.5, 2.0, (0.5 + 0.5) / 0.5};
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(s.u[0][i], (i - 1) + 0.1 * step[i - 1], 1e-14) << i;
  EXPECT_EQ(ExplicitSubsteps(v), 4);  // floor(0.5 / (0.35 x 0.4)) + 1
}

// The stabilisation times of Stokes, 1 / (4 nu / h^2 + 2 max(|u|, 0.001 U)
// / h), and of the potential pressure, max(h tanh^2(|u| / (0.06 m)) / (2
// |u|), 0.05 min h / m).
TEST(FlowSchemeView, StokesAndPotentialTimesOfTheChain)
{
  SchemeChain s;
  s.run.referenceVelocity = 10.0;
  s.run.meanSpeed = 1.0;
  const FlowSchemeView v = s.View();
  SetStokesTau(v);
  const double stokes[3] = {1.0 / (0.4 + 0.02), 1.0 / (0.4 + 2.0), 1.0 / (0.4 + 4.0)};
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(s.tau[i], stokes[i - 1], 1e-15) << i;
  SetPotentialTau(v);
  EXPECT_NEAR(s.tau[1], 0.05, 1e-15);
  for (std::uint32_t i = 2; i <= 3; ++i) {
    const double t = std::tanh((i - 1) / 0.06);
    EXPECT_NEAR(s.tau[i], 0.5 * t * t / ((i - 1) + 1e-14), 1e-15) << i;
  }
}

}  // namespace
}  // namespace fluvane
