// The turbulence step sequence, the equation step the transport models
// share, the k equation and the k-epsilon models.
//
// Every model variable phi (k, epsilon, omega, k-tau, nu~) takes one step of
// the stabilised transport equation (TB_AdvecStab) with its diffusivity D,
// source P and reaction R,
//
//   [M/(theta dt) + C(u) + tau S(u)] phi + K(D) phi + M_L diag(R) phi
//     = M phi^n/(theta dt) + tau g + M P.
//
// The model's production and destruction rates are netted per node: a net
// gain goes to P (at most the production-limit factor times the
// destruction), a net loss to R, so the diagonal stays non-negative; P and
// R phi are then capped at phi_max / (2 theta dt). Prescribed and wall nodes
// are held, symmetry nodes take a zero normal derivative, and the result is
// bounded by the limits, a value below the lower one replaced from its
// neighbours.
//
// k-epsilon (Launder and Spalding, 1974), with the low-Reynolds damping
// functions of Launder and Sharma (1974) or Lam and Bremhorst (1981):
//
//   k:        D = nu + nu_t / sigma_k,  P = min(P_k, Lk (eps^n + 2e-14)),  R = eps / k^n
//   epsilon:  D = nu + nu_t / sigma_eps,  P = C1 f1 P_k eps / k,  R = C2 f2 eps / k
//   nu_t = f_mu C_mu k^2 / eps
#include "fluvane/domain/equations/turbulence.h"

#include <algorithm>
#include <cmath>

#include "ground/base/clock.h"

namespace fluvane {

namespace turbulence {

TurbulenceView TurbulenceOf(FluidDomain& d)
{
  return {d.NodeCount,
          d.SystemMatrix.get(),
          d.ConvectionDiffusionSolver.get(),
          {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          d.LumpedMass,
          d.InvLumpedMass,
          d.FixedGradientVariables,
          d.SymmetryNodes,
          d.InvDtTheta,
          d.State};
}

void Cap(const TurbulenceView& v, const ReaVec& phi, double phiMax, ReaVec& source, ReaVec& reaction)
{
  const double c = 0.5 * phiMax * v.invDtTheta;
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(v.nodeCount); ++i) {
    SourceReaction r{source[i], reaction[i]};
    CapRates(phi[i], c, r);
    source[i] = r.source;
    reaction[i] = r.reaction;
  }
}

ReaVec SolveRows(const TurbulenceView& v, const ReaVec& phi, ReaVec& rhs, const BitVec& prescribed,
                 const BitVec* alsoPrescribed, const std::string& text)
{
  SystemSparseMatrix& a = *v.system;
  for (int node = 1; node <= v.nodeCount; ++node) {
    const auto i = static_cast<std::uint32_t>(node);
    if (prescribed.Test(node) || (alsoPrescribed && alsoPrescribed->Test(node))) {
      a.UnitRow(node - 1);
      rhs[i] = phi[i];
    } else if (v.symmetry.Test(node)) {
      // Zero derivative along the node's direction.
      a.SetDirectionalRow(node - 1, *v.directions.Get(node), *v.gradient[0], *v.gradient[1], *v.gradient[2]);
      rhs[i] = 0.0;
    }
  }
  ReaVec solution = phi;
  v.solver->SolveInPlace(rhs, solution, a, 1, text, v.lumpedMass);
  return solution;
}

namespace {

// The domain's assembly of a turbulence equation, elemental or nodal.
void Assemble(FluidDomain& d, const ReaVec& phi, const ReaVec& previous, ReaVec& diffusivity, const ReaVec& source,
              ReaVec& reaction, ReaVec& rhs)
{
  d.ImproveResult(phi, diffusivity, reaction, diffusivity, d.TurbulenceSmoothing);
  if (d.State.assemblingType == assembling::Elemental) {
    const ReaVec ones(static_cast<std::uint32_t>(d.NodeCount), 1.0);
    d.AssembleConvectionDiffusionSystem(previous, ones, ones, source, diffusivity, reaction, rhs);
  } else {
    d.SetupTransport(phi, previous, source, diffusivity, reaction, rhs, d.TBAdvecStab);
  }
}

}  // namespace

ModelView ModelOf(FluidDomain& d)
{
  const auto assemble = [&d](const ReaVec& phi, const ReaVec& previous, ReaVec& diffusivity, const ReaVec& source,
                             ReaVec& reaction,
                             ReaVec& rhs) { Assemble(d, phi, previous, diffusivity, source, reaction, rhs); };
  return {TurbulenceOf(d),
          assemble,
          *d.Structure,
          d.BodyMeshes,
          d.KE,
          d.KE_,
          d.EP,
          d.EP_,
          d.OM,
          d.OM_,
          d.KT,
          d.KT_,
          d.Vc,
          d.Vc_,
          d.Vt,
          d.PK,
          d.Wc,
          d.KVs,
          d.Ds,
          d.TurbulenceWork,
          d.FixedKE,
          d.FixedTurbulence,
          d.WallNodes,
          d.FixTurbulenceOnBodies != 0};
}

ReaVec Solve(const ModelView& v, const ReaVec& phi, const ReaVec& previous, Coefficients& c, const BitVec& prescribed,
             const BitVec* alsoPrescribed, const std::string& text)
{
  ReaVec rhs(phi.Length(), 0.0);
  v.assemble(phi, previous, c.diffusivity, c.source, c.reaction, rhs);
  return SolveRows(v.rows, phi, rhs, prescribed, alsoPrescribed, text);
}

void CopyFree(const RunState& run, const ReaVec& solution, ReaVec& phi, const BitVec& prescribed,
              const BitVec* alsoPrescribed, Limit e)
{
  for (std::uint32_t i = 1; i <= phi.Length(); ++i) {
    const int node = static_cast<int>(i);
    if (!prescribed.Test(node) && !(alsoPrescribed && alsoPrescribed->Test(node)))
      phi[i] = solution[i];
  }
  Clamp(run, phi, e);
}

void Gradient(const TurbulenceView& v, int k, const ReaVec& u, ReaVec& g)
{
  v.gradient[k]->Multiply(u, g);
  g *= v.invLumpedMass;
}

void CalcStrainRateInvariant(const TurbulenceView& v, const ReaVec* const (&u)[3], ReaVec& out)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  // g[r][c] = d u_r / d x_c.
  ReaVec g[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      g[r][c].Resize(n);
      Gradient(v, c, *u[r], g[r][c]);
    }
  if (out.Length() != n)
    out.Resize(n);
  for (std::uint32_t i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int r = 0; r < 3; ++r)
      s += g[r][r][i] * g[r][r][i];
    s *= 2.0;
    for (const auto& [r, c] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      const double shear = g[r][c][i] + g[c][r][i];
      s += shear * shear;
    }
    out[i] = std::sqrt(s);
  }
}

void SolveEddyKineticEnergy(const ModelView& v, ReaVec& diffusivity, ReaVec& production, ReaVec& reaction)
{
  const RunState& run = v.rows.run;
  const double kMin = MinLimit(run, kKinetic), kMax = MaxLimit(run, kKinetic);
  Cap(v.rows, v.KE, kMax, production, reaction);
  ReaVec rhs(v.KE.Length(), 0.0);
  v.assemble(v.KE, v.KE_, diffusivity, production, reaction, rhs);
  const ReaVec x = SolveRows(v.rows, v.KE, rhs, v.FixedKE, &v.WallNodes, "Fluid turbulence: Eddy Kinetic Energy");
  ForEachNode(v, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (v.FixedKE.Test(node) || v.WallNodes.Test(node))
      return;
    v.KE[i] = x[i] >= kMin ? std::min(x[i], kMax) : std::max(v.graph.NeighbourMin(node - 1, x), kMin);
  });
}

namespace {

// Constants of the k-epsilon model; C1 = 1.45 rather than the often quoted
// 1.44, as the model has always been run.
constexpr double kCmu = 0.09, kSigmaK = 1.0, kSigmaEpsilon = 1.3, kC1 = 1.45, kC2 = 1.92;

// The k equation of the k-epsilon models: D = nu_t + nu, P_k = min(P,
// Lk (eps_ + 2e-14)), R_k = eps / k_.
void KEpsilonKineticEnergy(const ModelView& v)
{
  SolveKineticEnergy(
      v, [&v](std::uint32_t i) { return v.Vt[i] / kSigmaK + v.KVs[i]; },
      [&v](std::uint32_t i) { return v.EP[i] / v.KE_[i]; }, [&v](std::uint32_t i) { return v.EP_[i]; }, 2e-14);
}

// The damping functions of node i.
EpsilonDamping DampingAt(const ModelView& v, LowReynolds damping, std::uint32_t i)
{
  switch (damping) {
    case LowReynolds::LaunderSharma:
      return LaunderSharmaDamping(CalcTurbulentReynolds(v.KE[i], v.EP[i], v.KVs[i]));
    case LowReynolds::LamBremhorst:
      return LamBremhorstDamping(CalcTurbulentReynolds(v.KE[i], v.EP[i], v.KVs[i]),
                                 CalcWallReynolds(v.KE[i], v.Ds[i], v.KVs[i]));
    case LowReynolds::None:
      break;
  }
  return EpsilonDamping{1.0, 1.0, 1.0};
}

}  // namespace

void CalcEpsilonCoefficients(const ModelView& v, LowReynolds damping, ReaVec& D, ReaVec& source, ReaVec& reaction,
                             ReaVec& fmu)
{
  const RunState& run = v.rows.run;
  const double lp = Factor(run, kLep), lr = Factor(run, kLer);
  ForEachNode(v, [&](std::uint32_t i) {
    const EpsilonDamping f = DampingAt(v, damping, i);
    fmu[i] = f.fmu;
    D[i] = v.Vt[i] / kSigmaEpsilon + v.KVs[i];
    const double k = v.KE[i], eps = v.EP[i];
    const SourceReaction r = SplitRates(eps, kC1 * f.f1 * v.PK[i] / k, kC2 * f.f2 * eps / k, lp, lr);
    source[i] = r.source;
    reaction[i] = r.reaction;
  });
  Cap(v.rows, v.EP, MaxLimit(run, kEpsilon), source, reaction);
}

void SolveKEpsilon(const ModelView& v, LowReynolds damping)
{
  const RunState& run = v.rows.run;
  KEpsilonKineticEnergy(v);
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  Coefficients c(n);
  ReaVec fmu(n);
  CalcEpsilonCoefficients(v, damping, c.diffusivity, c.source, c.reaction, fmu);
  const BitVec held = HeldWallNodes(v);
  const BitVec* walls = &held;
  const ReaVec x = Solve(v, v.EP, v.EP_, c, v.FixedTurbulence, walls, "Fluid turbulence: Epsilon");
  const double epsMin = MinLimit(run, kEpsilon), epsMax = MaxLimit(run, kEpsilon);
  ForEachNode(v, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (v.FixedTurbulence.Test(node) || (walls && walls->Test(node)))
      return;
    v.EP[i] = x[i] >= epsMin ? std::min(x[i], epsMax) : v.graph.NeighbourSmallestAbove(node - 1, x, epsMin);
  });
  ForEachNode(v, [&](std::uint32_t i) {
    const double k = v.KE[i], eps = v.EP[i];
    v.Vt[i] = k >= 1e-14 && eps >= 1e-14 ? fmu[i] * kCmu * k * k / eps : 1e-14;
  });
  Clamp(run, v.Vt, kEddyViscosity);
}

void SolveKEpsilon2L(const ModelView& v)
{
  const RunState& run = v.rows.run;
  KEpsilonKineticEnergy(v);
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  Coefficients c(n);
  ReaVec fmu(n), rhs(n, 0.0);
  CalcEpsilonCoefficients(v, LowReynolds::None, c.diffusivity, c.source, c.reaction, fmu);
  v.assemble(v.EP, v.EP_, c.diffusivity, c.source, c.reaction, rhs);
  // The near-wall layer (Re_y <= 200, and every wall node) takes the
  // algebraic epsilon as a prescribed value.
  const double epsMin = MinLimit(run, kEpsilon), epsMax = MaxLimit(run, kEpsilon);
  ReaVec wallReynolds(n);
  BitVec layer(n);
  ForEachNode(v, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    wallReynolds[i] = CalcWallReynolds(v.KE[i], v.Ds[i], v.KVs[i]);
    if (v.FixedTurbulence.Test(node) || (wallReynolds[i] > 200.0 && !v.WallNodes.Test(node)))
      return;
    layer.Set(node);
    v.EP[i] = TwoLayerEpsilon(v.KE[i], v.Ds[i], wallReynolds[i], epsMin, epsMax);
  });
  const ReaVec x = SolveRows(v.rows, v.EP, rhs, v.FixedTurbulence, &layer, "Fluid turbulence: Epsilon");
  CopyFree(run, x, v.EP, v.FixedTurbulence, &v.WallNodes, kEpsilon);
  ForEachNode(v, [&](std::uint32_t i) { v.Vt[i] = TwoLayerEddyViscosity(v.KE[i], v.EP[i], v.Ds[i], wallReynolds[i]); });
  Clamp(run, v.Vt, kEddyViscosity);
}

}  // namespace turbulence

using namespace turbulence;

void FluidDomain::SolveTurbulence()
{
  TimeTable timer("Solving Turbulence");
  SolveSpalartAllmarasModel();
  SolveBaldwinLomaxModel();
  SolveKineticEnergyModel();
  SolveKOmegaModel();
  SolveKOmegaSSTModel();
  SolveKKtModel();
  SolveKEpsilonModel();
  SolveKEpsilon2LModel();
}

void FluidDomain::SolveEddyKineticEnergy(ReaVec& diffusivity, ReaVec& production, ReaVec& reaction)
{
  turbulence::SolveEddyKineticEnergy(ModelOf(*this), diffusivity, production, reaction);
}

void FluidDomain::CalcEpsilonCoefficients(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu)
{
  turbulence::CalcEpsilonCoefficients(ModelOf(*this), LowReynolds::None, diffusivity, source, reaction, fmu);
}

void FluidDomain::CalcEpsilonCoefficientsLS(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu)
{
  turbulence::CalcEpsilonCoefficients(ModelOf(*this), LowReynolds::LaunderSharma, diffusivity, source, reaction, fmu);
}

void FluidDomain::CalcEpsilonCoefficientsLB(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu)
{
  turbulence::CalcEpsilonCoefficients(ModelOf(*this), LowReynolds::LamBremhorst, diffusivity, source, reaction, fmu);
}

void FluidDomain::SolveKEpsilonModel()
{
  const LowReynolds damping = EquationFlags[equation::KEpsilonLB] != 0   ? LowReynolds::LamBremhorst
                              : EquationFlags[equation::KEpsilonLS] != 0 ? LowReynolds::LaunderSharma
                                                                         : LowReynolds::None;
  ModelStep(*this, equation::KEpsilon, [damping](const ModelView& v) { SolveKEpsilon(v, damping); });
}

void FluidDomain::SolveKEpsilon2LModel()
{
  ModelStep(*this, equation::KEpsilon2L, SolveKEpsilon2L);
}

}  // namespace fluvane
