#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/turbulence.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/optionsdomain_testing.h"
#include "fluvane/domain/model/turbulenceformulas.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A 2 x 2 square of unit quadrilaterals with its options, on its own run
// state: the limits and lengths a test sets stay with it.
using Options = test::OptionsDomain;

const char* kKAndLength = "Function EddyKineticEnergy \"1+x\" [m2/s2];\nFunction EddyLength \"0.09\" [m];\n";

// The second variable of each model from k and L, with its start-of-step
// copy; models without a k equation release k.
TEST(TurbulenceInitialValues, SecondVariablesFromKAndLength)
{
  {
    Options d("Solve_K_Epsilon", kKAndLength);
    for (std::uint32_t i = 1; i <= 9; ++i) {
      const double k = 1.0 + *d->GiveNodeX(static_cast<int>(i), 1);
      EXPECT_DOUBLE_EQ(d->Vt[i], std::sqrt(k) * 0.09);
      EXPECT_DOUBLE_EQ(d->EP[i], 0.09 * std::pow(k, 1.5) / 0.09);
      EXPECT_EQ(d->EP_[i], d->EP[i]);
      EXPECT_EQ(d->KE_[i], k);
    }
  }
  {
    Options d("Solve_K_Omega_SST", kKAndLength);
    EXPECT_DOUBLE_EQ(d->OM[1], 1.0 / 0.09);
    EXPECT_EQ(d->OM_[1], d->OM[1]);
  }
  {
    Options d("Solve_K_KT", kKAndLength);
    EXPECT_NEAR(d->KT[1], 1.0, 1e-14);  // sqrt(1) 0.09 / 0.09
  }
  {
    Options d("Solve_Spalart_Allmaras", kKAndLength);
    EXPECT_EQ(d->KE.Length(), 0u);
    for (std::uint32_t i = 1; i <= 9; ++i) {
      EXPECT_NEAR(CalcSAEddyViscosity(d->Vc[i], d->KVs[i]) / d->Vt[i], 1.0, 1e-3);
      EXPECT_EQ(d->Vc_[i], d->Vc[i]);
    }
  }
  {
    // Without a length function L is raised to 1e-14.
    Options d("Solve_Smagorinsky", "Function EddyKineticEnergy \"4\" [m2/s2];\n");
    EXPECT_EQ(d->KE.Length(), 0u);
    EXPECT_DOUBLE_EQ(d->Vt[1], 2e-14);
  }
}

// Steps of the turbulence sequence alone on a fluid at rest (no walls, no
// prescribed values), dt 0.01, Backward Euler, in the given assembly mode.
void Decay(FluidDomain& d, int steps, int assemblingType)
{
  d.State.assemblingType = assemblingType;
  d.SetTurbulenceLimits();
  d.Dt = d.DtTheta = 0.01;
  d.InvDt = d.InvDtTheta = 100.0;
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  for (int s = 0; s < steps; ++s) {
    d.UpdateUnknowns(1.0);
    d.SolveTurbulence();
  }
}

// Free decay of homogeneous turbulence: the production is 0, so only the
// models' destruction acts.
const char* kDecayStart = "Function EddyKineticEnergy \"1\" [m2/s2];\nFunction EddyLength \"0.09\" [m];\n";

// k(t) = k0 (1 + (C2 - 1) eps0 t / k0)^(-1 / (C2 - 1)), k0 = eps0 = 1, at t = 1.
double KEpsilonDecayed()
{
  return std::pow(1.0 + 0.92, -1.0 / 0.92);
}

// The default options (the reaction limits open) and the reaction limits
// opened by name give the same decay; so does a line that names only the
// k production limit, whose unnamed limits keep their defaults (they were
// once all 1e-14 then, and epsilon froze: its destruction held at 1e-28).
TEST(TurbulenceDecay, KEpsilonFollowsTheAnalyticDecay)
{
  const double exact = KEpsilonDecayed();
  EXPECT_NEAR(exact, 0.49211, 1e-5);
  for (const char* limits :
       {"", " EddyKEnergy_Production_Limit 1 Epsilon_Reaction_Limit 1e30", " EddyKEnergy_Production_Limit 1"})
    for (int type : {1, 2}) {
      Options d(std::string("Solve_K_Epsilon") + limits, kDecayStart);
      Decay(*d, 100, type);
      EXPECT_NEAR(d->KE[1] / exact, 1.0, 0.01) << "assembly " << type << limits;
      EXPECT_LT(d->KE.Max() - d->KE.Min(), 1e-8);
      EXPECT_NEAR(d->Vt[1], 0.09 * d->KE[1] * d->KE[1] / d->EP[1], 1e-14);
    }
}

TEST(TurbulenceDecay, KOmegaFollowsTheAnalyticDecay)
{
  // omega0 = sqrt(k0) / L = 1 / 0.09; k = k0 (1 + 0.075 omega0 t)^-1.2.
  const double omega0 = 1.0 / 0.09, a = 1.0 + 0.075 * omega0;
  for (const char* limits : {"", " Omega_Reaction_Limit 1e30"}) {
    Options d(std::string("Solve_K_Omega") + limits, kDecayStart);
    Decay(*d, 100, 1);
    EXPECT_NEAR(d->KE[1] / std::pow(a, -1.2), 1.0, 0.01) << limits;
    EXPECT_NEAR(d->OM[1] / (omega0 / a), 1.0, 0.01) << limits;
    EXPECT_LT(d->KE.Max() - d->KE.Min(), 1e-8);
  }
}

// A reaction limit the user names still holds the destruction at L_r times
// the production: 1 with no production leaves epsilon where it was.
TEST(TurbulenceDecay, ANamedReactionLimitHoldsEpsilon)
{
  Options d("Solve_K_Epsilon Epsilon_Reaction_Limit 1", kDecayStart);
  Decay(*d, 10, 1);
  EXPECT_NEAR(d->EP[1], 1.0, 1e-12);
  EXPECT_LT(d->KE[1], 0.95);
}

// Each limit named alone takes its value; every other keeps its default
// (k production 20, epsilon production 2000, epsilon reaction open, omega
// production 2000, omega reaction open, eddy viscosity 2000 and 2000).
TEST(TurbulenceLimits, ANamedLimitLeavesTheOthersAtTheirDefaults)
{
  const RunState defaults;
  const std::array<double, 7> expected{20, 2000, 1e30, 2000, 1e30, 2000, 2000};
  EXPECT_EQ(defaults.productionLimits, expected);
  const char* names[] = {"EddyKEnergy_Production_Limit", "Epsilon_Production_Limit", "Epsilon_Reaction_Limit",
                         "Omega_Production_Limit",       "Omega_Reaction_Limit",     "EddyViscoT_Production_Limit",
                         "EddyViscoT_Reaction_Limit"};
  for (std::size_t named = 0; named < 7; ++named) {
    Options d(std::string("Solve_K_Epsilon ") + names[named] + " 7", kDecayStart);
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_EQ(d.run.productionLimits[i], i == named ? 7.0 : expected[i]) << names[named] << " " << i;
  }
}

// The algebraic models away from walls (Ds 1e100), limits set wide: a
// uniform flow gives the lower limit, a simple shear u = 2 y gives
// (0.17 h)^2 2 (h = 1) and 2 L; near a wall the length is 0.41 y.
TEST(TurbulenceAlgebraic, SmagorinskyAndMixingLength)
{
  const char* start = "Function EddyKineticEnergy \"1\" [m2/s2];\nFunction EddyLength \"0.5\" [m];\n";
  for (const char* model : {"Solve_Smagorinsky", "Solve_Mixing_Length"}) {
    Options d(std::string(model) + " TVscMaximum 10", start);
    const bool smagorinsky = model[6] == 'S';
    d->SetTurbulenceLimits();
    d->Ds.Resize(9);
    d->Ds = 1e100;
    d->Vx = 1.0;
    smagorinsky ? d->SolveSmagorinskyModel() : d->SolveMixingLengthModel();
    const double lower = d.run.minLimits[11];
    EXPECT_NEAR(lower, 0.5 * 1e-14 + 1e-14, 1e-20);
    EXPECT_EQ(d->Vt.Max(), lower) << model;
    for (std::uint32_t i = 1; i <= 9; ++i)
      d->Vx[i] = 2.0 * *d->GiveNodeY(static_cast<int>(i), 1);
    d->Ds[1] = 0.1;
    smagorinsky ? d->SolveSmagorinskyModel() : d->SolveMixingLengthModel();
    for (std::uint32_t i = 2; i <= 9; ++i)
      EXPECT_NEAR(d->Vt[i], smagorinsky ? 0.17 * 0.17 * 2.0 : 2.0 * 0.5, 1e-12) << model << " node " << i;
    EXPECT_NEAR(d->Vt[1], smagorinsky ? 0.041 * 0.041 * 2.0 : 1.0, 1e-12);
  }
}

// K_KT with P = 0: KT grows by 0.225 k_ dt per step, up to its maximum
// limit; nu_t = 0.09 KT.
TEST(TurbulenceModels, KKtGrowsFromItsSource)
{
  for (const double maximum : {100.0, 1.001}) {
    Options d("Solve_K_KT TVscMaximum 100 KtauMaximum " + std::to_string(maximum), kDecayStart);
    ASSERT_NEAR(d->KT[1], 1.0, 1e-14);
    Decay(*d, 1, 1);
    for (std::uint32_t i = 1; i <= 9; ++i) {
      EXPECT_NEAR(d->KT[i], std::min(1.0 + 0.01 * 0.225, maximum), 1e-12);
      EXPECT_DOUBLE_EQ(d->Vt[i], 0.09 * d->KT[i]);
    }
  }
}

// The other transport models step a homogeneous field without leaving it
// uniform or finite; Baldwin-Lomax changes nothing.
TEST(TurbulenceModels, EveryModelStepsAHomogeneousField)
{
  for (const char* model :
       {"Solve_K_Omega_SST", "Solve_Spalart_Allmaras", "Solve_Kinetic_Energy", "Solve_Kinetic_Energy_2L",
        "Solve_K_Epsilon_2L", "Solve_K_Epsilon_LS", "Solve_K_Epsilon_LB", "Solve_Baldwin_Lomax"}) {
    Options d(model, kDecayStart);
    d.run.minimumLength = 1e-5;
    if (d->Ds.Length() > 0)
      d->Ds = 1.0;
    const double nut = d->Vt[1];
    Decay(*d, 3, 2);
    for (std::uint32_t i = 1; i <= 9; ++i) {
      EXPECT_TRUE(std::isfinite(d->Vt[i]) && d->Vt[i] > 0.0) << model;
      EXPECT_NEAR(d->Vt[i], d->Vt[1], 1e-10 * d->Vt[1]) << model;
    }
    if (std::string(model) == "Solve_Baldwin_Lomax") {
      EXPECT_EQ(d->Vt[1], nut);
    }
  }
}

// The wall values: u* = sqrt(f |u|) from the momentum step's wall friction
// coefficient. A wall with a friction law gives every variable its law's
// value; an inviscid wall changes only k unless "FixTurbulenceOnBodies" is
// set; then the limits clamp.
TEST(TurbulenceWallValues, FromTheFrictionCoefficient)
{
  const std::string nodes = "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n";
  // The domain's own limits opened wide for k, epsilon and nu_t.
  const auto wide = [](RunState& run) {
    for (int e : {6, 7, 11}) {
      run.minLimits[static_cast<std::size_t>(e)] = 1e-12;
      run.maxLimits[static_cast<std::size_t>(e)] = 1e6;
    }
  };
  const double u = std::sqrt(0.005 * 2.0), n = 1e-6 + 1e-14;
  const double law[3] = {u * u / std::sqrt(0.09) + 1e-14, u * u * u * u / (n * 50.0 * 0.41) + 1e-14, 1e-12 + 1e-14};
  struct Case {
    const char* wall;
    int fix;
    double k, epsilon, eddyViscosity;
  };
  const Case cases[] = {{"YplusWall Yplus 50", 0, law[0], law[1], law[2]},
                        {"YplusWall Yplus 50", 1, law[0], law[1], law[2]},
                        {"InvisWall", 0, 1e-12, 3.0, 0.5},
                        {"InvisWall", 1, 1e-12, 1e-12, 1e-12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wall << " fix " << c.fix);
    const std::string sets = test::FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                             test::BodyBlock(2, std::string("Name Plate ") + c.wall, "Linear", 2, "3 1 2\n");
    test::BodyDomain body(nodes, sets, {1, 2, 5, 22}, 2);
    FluidDomain& d = *body;
    wide(d.State);
    d.FixTurbulenceOnBodies = c.fix;
    d.Vx = 2.0;
    d.KVs = 1e-6;
    d.WallCoefficient = 0.005;  // u*^2 / (|u| + 1e-14): u* = 0.1
    d.KE = 7.0;
    d.EP = 3.0;
    d.Vt = 0.5;
    d.SetTurbulenceWallValues();
    const auto wall = static_cast<std::uint32_t>(body.Local(1));
    const auto free = static_cast<std::uint32_t>(body.Local(4));
    EXPECT_NEAR(d.KE[wall], c.k, 1e-15);
    EXPECT_NEAR(d.EP[wall], c.epsilon, 1e-9);
    EXPECT_NEAR(d.Vt[wall], c.eddyViscosity, 1e-20);
    EXPECT_EQ(d.KE[free], 7.0);
    EXPECT_EQ(d.EP[free], 3.0);
  }
  const std::string sets = test::FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                           test::BodyBlock(2, "Name Plate YplusWall Yplus 50", "Linear", 2, "3 1 2\n");
  // A maximum limit below the wall value of k clamps it.
  test::BodyDomain body(nodes, sets, {1, 2, 5, 22}, 2);
  FluidDomain& d = *body;
  wide(d.State);
  d.Vx = 2.0;
  d.KVs = 1e-6;
  d.WallCoefficient = 0.005;
  d.State.maxLimits[6] = 0.02;
  d.SetTurbulenceWallValues();
  EXPECT_EQ(d.KE[static_cast<std::uint32_t>(body.Local(1))], 0.02);
  d.State.maxLimits[6] = 1e6;
}

// A fixed-gradient node needs its direction: without one the step stops
// with the container's message (nodes 1 and 9 have one).
TEST(TurbulenceRows, FixedGradientWithoutDirectionIsFatal)
{
  Options d("Solve_K_Epsilon", kDecayStart);
  for (int node : {1, 9}) {
    d->SymmetryNodes.Set(node);
    d->FixedGradientVariables.Put(node, std::make_unique<ReaVec>(3, 0.0));
    (*d->FixedGradientVariables.Get(node))[2] = 1.0;
  }
  d->SymmetryNodes.Set(3);
  EXPECT_FATAL(Decay(*d, 1, 1), 1, test::FatalReport("Do not exist index 3 in Plex Fixed Gradient Variables"));
  // With their directions the zero-gradient rows keep a uniform field.
  d->SymmetryNodes.Clear(3);
  Decay(*d, 5, 1);
  EXPECT_LT(d->KE.Max() - d->KE.Min(), 1e-10);
  EXPECT_LT(d->KE[1], 1.0);
}

// Van Driest damping with a given u*: nu_t d, d = 0.2 DampingExp(-y u* /
// (26 nu))^2.
TEST(TurbulenceModels, VanDriestDamping)
{
  Options d("Solve_K_Epsilon_LB", kDecayStart);  // LB sizes the wall distance
  d->Ds = 2.0;
  const ReaVec frictionVelocity(9, 0.2);
  const double nut = d->Vt[1], a = DampingExp(-2.0 * 0.2 / (26.0 * d->KVs[1]));
  d->CalcEddyViscosity(frictionVelocity);
  EXPECT_DOUBLE_EQ(d->Vt[1], nut * 0.2 * a * a);
}

// The turbulence view of the three-node chain: D_x = C, D_y = D_z = 0, no
// symmetry nodes, 1/(theta dt) = 1, a run state of its own.
struct ChainView {
  turbulence::TurbulenceView View()
  {
    return {
        3,        &chain.system, nullptr, {&chain.convection, &zero, &zero}, chain.lumped, chain.inverse, directions,
        symmetry, 1.0,           run};
  }
  test::NodeChain chain;
  const SystemSparseMatrix zero{chain.pattern};
  const Plex<ReaVec> directions{1, "Directions"};
  const BitVec symmetry;
  RunState run{};
};

// The nodal gradients and the strain rate on a view of their own, no
// domain: on the three-node chain D_x is C, so for u = x the gradient
// C u / M_L = (1/2, 1, 1/2) / (1/2, 1, 1/2) = 1 at every node, ends
// included. Stretching u_x = x gives |S| = sqrt(2 (du_x/dx)^2) = sqrt(2),
// shearing u_y = x gives |S| = |du_y/dx| = 1. The bounds come from the
// view's own run state.
TEST(TurbulenceView, GradientAndStrainRateOfALinearField)
{
  ChainView chain;
  RunState& run = chain.run;
  const auto Values = test::NodeChain::Values;
  const turbulence::TurbulenceView view = chain.View();
  const ReaVec x = Values({0, 1, 2}), none = Values({0, 0, 0});
  ReaVec g(3), s;
  turbulence::Gradient(view, 0, x, g);
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(g[i], 1.0, 1e-14) << i;
  struct Case {
    const ReaVec *ux, *uy;
    double rate;
  };
  for (const Case& c : {Case{&x, &none, std::sqrt(2.0)}, Case{&none, &x, 1.0}}) {
    turbulence::CalcStrainRateInvariant(view, {c.ux, c.uy, &none}, s);
    ASSERT_EQ(s.Length(), 3u);
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR(s[i], c.rate, 1e-14) << i;
  }
  run.maxLimits[turbulence::kEddyViscosity] = 1.2;
  run.minLimits[turbulence::kEddyViscosity] = 0.5;
  s = Values({0.1, 1, 3});
  turbulence::Clamp(view.run, s, turbulence::kEddyViscosity);
  EXPECT_EQ(s[1], 0.5);
  EXPECT_EQ(s[2], 1.0);
  EXPECT_EQ(s[3], 1.2);
}

// The algebraic models and the wall damping on the chain, a shear u_y = x
// (|S| = 1 at every node, as above), nu = 0.01, h = 1, y = (0.1, 2.6, 5.2),
// L = (0.5, 0.5, 2), f = (0.5, 0.01, 0.02), nu_t within [1e-14, 1.2]; by
// hand:
//   Smagorinsky  l = min(0.17, 0.41 y) = (0.041, 0.17, 0.17), nu_t = l^2
//   mixing       nu_t = L = (0.5, 0.5, 1.2 clamped)
//   u*           sqrt(f |u|) = (0, 0.1, 0.2)
//   Van Driest   y u* / (26 nu) = (0, 1, 4): nu_t = 0.2 (1 - e^-x)^2 nu_t.
TEST(TurbulenceView, AlgebraicModelsAndWallDampingOnAChain)
{
  ChainView chain;
  const auto Values = test::NodeChain::Values;
  chain.run.minLimits[turbulence::kEddyViscosity] = 1e-14;
  chain.run.maxLimits[turbulence::kEddyViscosity] = 1.2;
  const ReaVec shear = Values({0, 1, 2}), none = Values({0, 0, 0}), nu = Values({0.01, 0.01, 0.01}),
               h = Values({1, 1, 1}), y = Values({0.1, 2.6, 5.2}), L = Values({0.5, 0.5, 2}),
               f = Values({0.5, 0.01, 0.02});
  ReaVec nut;
  const turbulence::EddyViscosityView view{chain.View(), {&none, &shear, &none}, nu, y, h, L, f, nut};
  const auto expect = [&nut](const std::vector<double>& values, const char* what) {
    ASSERT_EQ(nut.Length(), 3u) << what;
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR(nut[i], values[i - 1], 1e-14) << what << " node " << i;
  };
  turbulence::Smagorinsky(view);
  expect({0.041 * 0.041, 0.17 * 0.17, 0.17 * 0.17}, "Smagorinsky");
  turbulence::MixingLength(view);
  expect({0.5, 0.5, 1.2}, "mixing length");
  const ReaVec u = turbulence::FrictionVelocity(view, shear);
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(u[i], 0.1 * (i - 1), 1e-15) << i;
  nut = 1.0;
  turbulence::VanDriestDamping(view, u);
  const double a = 1.0 - std::exp(-1.0), b = 1.0 - std::exp(-4.0);
  expect({0.0, 0.2 * a * a, 0.2 * b * b}, "Van Driest");
}

// One K_KT step over a view of the chain with a lumped, point-implicit
// assembly in place of the domain's (a_ii = M_L,i (1/dt + R_i), b_i = M_L,i
// (phi^n_i / dt + P_i)), dt = 1, no prescribed or wall nodes, the limits
// wide: each equation's solution is (phi^n + P) / (1 + R). From k^n = 1,
// nu_t = 0.1, P_k = 0.2, k-tau^n = 2, by hand:
//   k:     R = 0.09 k / nu_t = 0.9, P = P_k = 0.2:  k = 1.2 / 1.9
//   k-tau: P = 0.225 k^n, R = 0.173 P_k / k:  k-tau = 2.225 / (1 + R)
//   nu_t = 0.09 k-tau.
TEST(TurbulenceView, KKtStepOnAChainWithALumpedAssembly)
{
  ChainView chain;
  RunState& run = chain.run;
  for (turbulence::Limit e : {turbulence::kKinetic, turbulence::kKt, turbulence::kEddyViscosity}) {
    run.minLimits[e] = 1e-14;
    run.maxLimits[e] = 1e6;
  }
  run.productionLimits[turbulence::kLk] = 1e30;
  Solver solver(Solver::BiConjugateGradient, 1e-14, 100, "chain");
  turbulence::TurbulenceView rows = chain.View();
  rows.solver = &solver;
  SystemSparseMatrix& a = chain.chain.system;
  const ReaVec& lumped = chain.chain.lumped;
  const auto lumpedAssembly = [&](const ReaVec&, const ReaVec& previous, ReaVec&, const ReaVec& source,
                                  const ReaVec& reaction, ReaVec& rhs) {
    a.Zero();
    for (std::uint32_t i = 1; i <= 3; ++i) {
      *a.Diagonal(static_cast<int>(i) - 1) = lumped[i] * (1.0 + reaction[i]);
      rhs[i] = lumped[i] * (previous[i] + source[i]);
    }
  };
  ReaVec k(3, 1.0), k_(3, 1.0), kt(3, 2.0), kt_(3, 2.0), nut(3, 0.1), unused(3, 0.0);
  const ReaVec production(3, 0.2), nu(3, 0.01);
  const BitVec none(3);
  const Plex<BodyMesh> bodies(1, "Body Meshes");
  const turbulence::ModelView view{rows,
                                   lumpedAssembly,
                                   chain.chain.pattern,
                                   bodies,
                                   k,
                                   k_,
                                   unused,
                                   unused,
                                   unused,
                                   unused,
                                   kt,
                                   kt_,
                                   unused,
                                   unused,
                                   nut,
                                   production,
                                   unused,
                                   nu,
                                   unused,
                                   unused,
                                   none,
                                   none,
                                   none,
                                   false};
  turbulence::SolveKKt(view);
  const double kNew = 1.2 / 1.9, ktNew = 2.225 / (1.0 + 0.173 * 0.2 / kNew);
  for (std::uint32_t i = 1; i <= 3; ++i) {
    EXPECT_NEAR(k[i], kNew, 1e-12) << i;
    EXPECT_NEAR(kt[i], ktNew, 1e-12) << i;
    EXPECT_NEAR(nut[i], 0.09 * ktNew, 1e-12) << i;
  }
}

}  // namespace
}  // namespace fluvane
