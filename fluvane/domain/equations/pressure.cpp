// Divergence-free pressure step, the end-of-step velocity projection and
// the imposition of the velocity conditions.
//
// The pressure step of the fractional-step scheme (Chorin, 1968) with
// pressure-gradient projection (Codina and Blasco, 1997; Codina, 2001), row
// by row with the nodal time tauP:
//
//   L p = [dt L p* + tauP G^T M_L^-1 G p* + a sum_k D_k^T (u_k - u_k^n) - sum_k D_k u_k^n] / (dt + tauP)
//
//   L      pressure Laplacian (in the solid domain the sum of the
//          directional Laplacians), M_L lumped mass, D_k the gradient
//          matrices, p* the pressure of the last iteration
//   a      2 for Crank-Nicolson, else 1
//   tauP   1 / (4 nu / h^2 + 1 / tau) with viscosity; without it
//          min(tau, h tanh^2(|u| / (0.02 U)) / (2 |u|)), U the mean speed;
//          bounded below by TauPMin
//
// NS_PressStab 2nd order drops the projected term tauP G^T M_L^-1 G p*.
//
// At convergence the step enforces D u = -tauP (L p - G^T M_L^-1 G p): each
// node's volume passes on, beside the velocity's flux, the stabilisation
// flux tauP (L p - G^T M_L^-1 G p), large where the pressure curves next to
// a boundary. A transpiration free surface takes both in its flux
// (PressureStabilisationFlux), so that its nodes balance mass as the
// interior's do; with the velocity's alone, the stabilisation flux next to
// the surface, in phase with the wave's pressure g eta, fed the wave: a
// body's steady train stood up to 15 % above linear theory on fine meshes.
// In slow water tauP (h / 2|u|, or h^2 / 4 nu) exceeds the wave period many
// times: a sloshing tank's wave grew by half in two periods. There the time
// also counts the step, 1 / tauP = 1 / tauP + 2 / dt (the transient form of
// Tezduyar, Mittal, Ray and Shih, 1992), so that tauP <= dt / 2. A
// compressible fluid adds c / (dt (dt + tauP)) M (p - p_c) with c = 1/C^2 and
// then updates the density, rho = rho_0 (1 + c (p - p_c)). The pressure of a
// domain without a fixed node is referred to its first node.
#include "fluvane/domain/equations/pressure.h"

#include <cmath>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

// Line, normal and fixed-component rules at node i (0-based) of a
// velocity triple; fixed components take the start-of-step values.
void ConstrainNode(const VelocityConditionsView& d, int i, ReaVec* const u[3])
{
  const int node = i + 1;
  double v[3], e[3];
  for (int c = 0; c < 3; ++c)
    v[c] = u[c]->Length() != 0 ? u[c]->Data()[i] : 0.0;
  if (d.lineNodes.Test0(i)) {
    DirectionOf(*d.lines.Get(node), e);
    KeepOnLine(d.wallVelocity, node, e, v);
  }
  if (d.normalNodes.Test0(i)) {
    DirectionOf(*d.normals.Get(node), e);
    const double p = *d.normalVelocity.Get(node) - (e[0] * v[0] + e[1] * v[1] + e[2] * v[2]);
    for (int c = 0; c < 3; ++c)
      v[c] += p * e[c];
  }
  for (int c = 0; c < 3; ++c) {
    if (u[c]->Length() == 0)
      continue;
    u[c]->Data()[i] = d.fixed[c]->Test0(i) ? d.previous[c]->Data()[i] : v[c];
  }
}

// out += G^T M_L^-1 G p = sum_k D_k^T M_L^-1 D_k p, the divergence of the
// projected pressure gradient.
void AddProjectedLaplacian(const PressureView& v, const ReaVec& p, ReaVec& out)
{
  PoolReaVec t(out.Length());
  for (int k = 0; k < 3; ++k) {
    v.gradient[k]->Multiply(p, t);
    t *= v.invLumpedMass;
    v.gradient[k]->TransMultiplyAdd(t, out);
  }
}

// The right-hand side of the nodal pressure system, b / (dt + tauP); A
// holds L.
void BuildPressureRhs(const PressureView& v)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  const SparseMatrix* const* D = v.gradient;
  ReaVec& bp = v.rhs;
  bp = 0.0;
  PoolReaVec t(n);
  if (v.projected) {
    AddProjectedLaplacian(v, v.pressure, bp);
    bp *= v.tauP;
  }
  v.system->MultiplyAdd(v.iterate, bp, v.dt);
  PoolReaVec r(n, 0.0);
  for (int k = 0; k < 3; ++k) {
    t.SetDifference(*v.velocity[k], *v.start[k]);
    D[k]->TransMultiplyAdd(t, r);
  }
  // Crank-Nicolson holds div u(n+1) = div (2 u - u_start) = 0 on a fixed
  // mesh. On a moving one the step-start velocity sits on nodes that have
  // moved (a turned rigid rotation has div 2 Omega sin(a) there): the
  // velocity of the weighted point is held divergence-free where it is.
  if (v.crankNicolson && !v.meshMoves)
    r *= 2.0;
  for (int k = 0; k < 3; ++k)
    D[k]->MultiplySubtractFrom(*v.start[k], r);
  bp += r;
  v.tauP += v.dt;
  bp /= v.tauP;
  if (v.compressibility.Length() == 0)
    return;
  // c / (dt (dt + tauP)) M (p - p_c)
  PoolReaVec c(v.compressibility);
  c *= v.invDt;
  c /= v.tauP;
  v.system->AddScaledRowsMapped(c, *v.mass);
  v.mass->Multiply(v.startPressure, t);
  bp.AddProduct(c, t);
}

}  // namespace

double CalcPressureTau(double tau, double nu, double q, double h, double meanSpeed)
{
  if (nu >= 1e-14)
    return 1.0 / (4.0 * nu / (h * h) + 1.0 / (tau + 1e-14));
  if (q < 1e-14)
    return 1e-14;
  const double t = std::tanh(std::fabs(q / (0.02 * meanSpeed)));
  return std::min(tau, 0.5 * h * t * t / (q + 1e-14));
}

double CalcPressureTauDiffusive(double nu, double, double h)
{
  return 1.0 / (4.0 * nu / (h * h));
}

PressureView PressureOf(FluidDomain& d)
{
  return {d.NodeCount,
          d.SystemMatrix.get(),
          d.Work1,
          d.LaplacianMatrix.get(),
          {d.LaplacianXX.get(), d.LaplacianYY.get(), d.LaplacianZZ.get()},
          d.MassMatrix.get(),
          {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          d.LumpedMass,
          d.InvLumpedMass,
          d.ElementSize,
          d.Tau,
          d.TauV,
          d.TauPMin,
          d.MinTauPRatio,
          {&d.Vx, &d.Vy, &d.Vz},
          {&d.Vx_, &d.Vy_, &d.Vz_},
          d.EquationFlags[equation::MeshDeformation] != 0,
          {&d.Mx, &d.My, &d.Mz},
          d.KVs,
          d.Vt,
          d.Pr,
          d.PrFixed,
          d.Prc,
          d.FixedPr,
          d.Cm,
          d.Dn,
          d.Dn_,
          d.NSPressStab != 0,
          d.IntegrationScheme == timescheme::CrankNicolson,
          d.EquationFlags[equation::Transpiration] != 0,
          d.Dt,
          d.InvDt,
          d.DtTheta,
          d.InvDtTheta,
          d.State};
}

void SetPressureTau(const PressureView& v, const ReaVec& nu)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  SizeTo(v.tauP, n);
  PoolReaVec q(n);
  q.SetModule(*v.velocity[0], *v.velocity[1], *v.velocity[2]);
  if (v.meshMoves) {
    PoolReaVec r(n);
    q = 0.0;
    for (int k = 0; k < 3; ++k) {
      r = *v.velocity[k];
      r.SubScaled(*v.meshDisplacement[k], v.invDtTheta);
      q.AddProduct(r, r);
    }
    q.sqroot();
  }
  const double* h = v.elementSize.Data();
  if (v.tau.Length() != 0) {
    for (std::uint32_t i = 0; i < n; ++i)
      v.tauP.Data()[i] = CalcPressureTau(v.tau.Data()[i], nu.Data()[i], q.Data()[i], h[i], v.run.meanSpeed);
  } else {
    for (std::uint32_t i = 0; i < n; ++i)
      v.tauP.Data()[i] = CalcPressureTauDiffusive(nu.Data()[i], q.Data()[i], h[i]);
    double weighted = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
      weighted += v.lumpedMass.Data()[i] * v.tauP.Data()[i];
    v.tauPMin = weighted / v.lumpedMass.Sum() * v.minTauPRatio;
  }
  v.tauP.LimitMin(v.tauPMin);
  if (!v.freeSurface)
    return;
  const double rate = 2.0 * v.invDt;
  for (std::uint32_t i = 0; i < n; ++i)
    v.tauP.Data()[i] = 1.0 / (1.0 / v.tauP.Data()[i] + rate);
}

void PressureStabilisationFlux(const PressureView& v, ReaVec& flux, ReaVec& own)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  SizeTo(flux, n);
  SizeTo(own, n);
  v.laplacian->Multiply(v.pressure, flux);
  if (v.projected) {
    PoolReaVec projected(n, 0.0);
    AddProjectedLaplacian(v, v.pressure, projected);
    flux -= projected;
  }
  const double* laplacian = v.laplacian->StoredValues();
  for (std::uint32_t i = 0; i < n; ++i) {
    const double tauP = v.tauP.Data()[i] - v.dt;
    flux.Data()[i] *= tauP;
    own.Data()[i] = tauP * laplacian[v.laplacian->position(static_cast<int>(i), static_cast<int>(i))];
  }
}

void BuildPressureSystem(const PressureView& v, bool directional)
{
  if (directional) {
    v.system->CopyValuesMapped(*v.directional[0]);
    v.system->AddValuesMapped(*v.directional[1]);
    if (v.run.spaceDimension == 3)
      v.system->AddValuesMapped(*v.directional[2]);
  } else {
    v.system->CopyValuesMapped(*v.laplacian);
  }
  BuildPressureRhs(v);
}

void FixPressure(const PressureView& v, ReaVec& b)
{
  if (v.fixed.IsEmpty()) {
    b -= b.Sum() / v.nodeCount;
    return;
  }
  for (int i = 0; i < v.nodeCount; ++i)
    if (v.fixed.Test0(i)) {
      b.Data()[i] = v.pressure.Data()[i];
      v.system->UnitRow(i);
    }
}

void FinishPressure(const PressureView& v, bool free)
{
  // Without a fixed node the first node's pressure is 0, or with total
  // pressure the value the start-up pressure referred to the origin.
  if (free)
    v.pressure -= v.pressure[1] - (v.run.useTotalPressure != 0 ? v.iterate[1] : 0.0);
  if (v.compressibility.Length() == 0)
    return;
  const double* c = v.compressibility.Data();
  const double* p = v.pressure.Data();
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(v.nodeCount); ++i)
    v.density.Data()[i] = v.startDensity.Data()[i] * (1.0 + c[i] * (p[i] - v.startPressure.Data()[i]));
}

void ProjectVelocity(const PressureView& v, const ReaVec& change)
{
  PoolReaVec g(change.Length());
  for (int k = 0; k < 3; ++k) {
    v.gradient[k]->Multiply(change, g);
    g *= v.invLumpedMass;
    v.velocity[k]->SubScaled(g, v.dtTheta);
  }
}

void ConstrainVelocity(const VelocityConditionsView& v, ReaVec* const u[3])
{
  for (int i = 0; i < v.nodeCount; ++i)
    ConstrainNode(v, i, u);
}

void ImposeVelocityConditions(const VelocityConditionsView& v, ReaVec* const u[3])
{
  if (v.normalOrLine) {
    ConstrainVelocity(v, u);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    if (u[c]->Length() == 0)
      continue;
    for (int i = 0; i < v.nodeCount; ++i)
      if (v.fixed[c]->Test0(i))
        u[c]->Data()[i] = v.previous[c]->Data()[i];
  }
}

void TotalDomain::SolvePressure()
{
  if (Fluid)
    Fluid->SolvePressure(0);
  if (Solid)
    Solid->SolvePressure(1);
}

void FluidDomain::SolvePressure(int domainKind)
{
  if (EquationFlags[equation::Pressure] == 0)
    return;
  TimeTable timer("Solving Pressure (Divergence Free)");
  const PressureView v = PressureOf(*this);
  {
    PoolReaVec nu(static_cast<std::uint32_t>(NodeCount));
    EffectiveViscosity(nu);
    SetPressureTau(v, nu);
    PrFixed = Pr;
    if (State.assemblingType == assembling::Elemental) {
      // Element by element from the pressure of the step's start, p*, the
      // compressibility (0 without one) into SystemMatrix and Work1.
      PoolReaVec c(static_cast<std::uint32_t>(NodeCount), 0.0);
      if (Cm.Length() != 0)
        c = Cm;
      AssemblePressureSystem(Prc, PrFixed, nu, c, Work1);
    } else {
      BuildPressureSystem(v, domainKind == 1);
    }
  }
  const bool free = FixedPr.IsEmpty() != 0;
  FixPressure(Work1);
  SolveUnknown(unknown::Pressure, Pr, *SystemMatrix, Work1, FixedPr, "Pressure");
  FinishPressure(v, free);
  if (EquationFlags[equation::Transpiration] == 0 || domainKind != 0)
    return;
  if (State.assemblingType == assembling::Elemental)
    AssemblePressureFlux(PressureFlux, PressureFluxOwn);
  else
    PressureStabilisationFlux(v, PressureFlux, PressureFluxOwn);
}

void FluidDomain::FixPressure(ReaVec& b)
{
  fluvane::FixPressure(PressureOf(*this), b);
}

void FluidDomain::SolveVelocityProjection()
{
  if (EquationFlags[equation::NavierStokes] == 0 && EquationFlags[equation::Stokes] == 0)
    return;
  const RunState& run = State;
  if (run.incrementRatios[2] > 0.1 * run.convergenceNorms[2] && run.iteration > 1)
    return;
  TimeTable timer("Solving Velocity Projection");
  PoolReaVec change(static_cast<std::uint32_t>(NodeCount));
  change.SetDifference(Pr, PrFixed);
  ProjectVelocity(change);
}

void FluidDomain::ProjectVelocity(const ReaVec& change)
{
  fluvane::ProjectVelocity(PressureOf(*this), change);
  ImposeVelocityConditions();
}

void FluidDomain::ImposeVelocityConditions()
{
  ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  fluvane::ImposeVelocityConditions(VelocityConditionsOf(*this), u);
}

void FluidDomain::ImposeVelocityConstraints(ReaVec& ux, ReaVec& uy, ReaVec& uz)
{
  ReaVec* const u[3] = {&ux, &uy, &uz};
  fluvane::ConstrainVelocity(VelocityConditionsOf(*this), u);
}

void FluidDomain::ConstrainVelocity(ReaVec& ux, ReaVec& uy, ReaVec& uz)
{
  ImposeVelocityConstraints(ux, uy, uz);
}

}  // namespace fluvane
