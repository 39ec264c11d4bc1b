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
// NS_PressStab 2nd order drops the projected term tauP G^T M_L^-1 G p*. A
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

// The unit direction of a plex entry as three components.
void Components(const ReaVec& v, double (&d)[3])
{
  for (std::uint32_t c = 0; c < 3; ++c)
    d[c] = c < v.Length() ? v.Data()[c] : 0.0;
}

// Line, normal and fixed-component rules at node i (0-based) of a
// velocity triple; fixed components take the start-of-step values.
void ConstrainNode(FluidDomain& d, int i, ReaVec* const u[3])
{
  const int node = i + 1;
  double v[3], e[3];
  for (int c = 0; c < 3; ++c)
    v[c] = u[c]->Length() != 0 ? u[c]->Data()[i] : 0.0;
  if (d.VelocityLineNodes.Test0(i)) {
    Components(*d.FixedVelocityLine.Get(node), e);
    const double m = e[0] * v[0] + e[1] * v[1] + e[2] * v[2];
    for (int c = 0; c < 3; ++c)
      v[c] = m * e[c];
  }
  if (d.NormalVelocityNodes.Test0(i)) {
    Components(*d.NormalToSurface.Get(node), e);
    const double p = *d.NormalVelocity.Get(node) - (e[0] * v[0] + e[1] * v[1] + e[2] * v[2]);
    for (int c = 0; c < 3; ++c)
      v[c] += p * e[c];
  }
  const BitVec* const fixed[3] = {&d.FixedVx, &d.FixedVy, &d.FixedVz};
  const ReaVec* const start[3] = {&d.Vx_, &d.Vy_, &d.Vz_};
  for (int c = 0; c < 3; ++c) {
    if (u[c]->Length() == 0)
      continue;
    u[c]->Data()[i] = fixed[c]->Test0(i) ? start[c]->Data()[i] : v[c];
  }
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
  const RunState& run = State;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  const SparseMatrix* const D[3] = {Dx.get(), Dy.get(), Dz.get()};
  const ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  const ReaVec* const start[3] = {&Vx_, &Vy_, &Vz_};
  ReaVec& bp = Work1;
  SizeTo(TauV, n);
  {
    PoolReaVec q(n), nu(n);
    q.SetModule(Vx, Vy, Vz);
    if (EquationFlags[equation::MeshDeformation] != 0) {
      const ReaVec* const mesh[3] = {&Mx, &My, &Mz};
      PoolReaVec r(n);
      q = 0.0;
      for (int k = 0; k < 3; ++k) {
        r = *u[k];
        r.SubScaled(*mesh[k], InvDtTheta);
        q.AddProduct(r, r);
      }
      q.sqroot();
    }
    EffectiveViscosity(nu);
    const double* h = ElementSize.Data();
    if (Tau.Length() != 0) {
      for (std::uint32_t i = 0; i < n; ++i)
        TauV.Data()[i] = CalcPressureTau(Tau.Data()[i], nu.Data()[i], q.Data()[i], h[i], run.meanSpeed);
    } else {
      for (std::uint32_t i = 0; i < n; ++i)
        TauV.Data()[i] = CalcPressureTauDiffusive(nu.Data()[i], q.Data()[i], h[i]);
      double weighted = 0.0;
      for (std::uint32_t i = 0; i < n; ++i)
        weighted += LumpedMass.Data()[i] * TauV.Data()[i];
      TauPMin = weighted / LumpedMass.Sum() * MinTauPRatio;
    }
    TauV.LimitMin(TauPMin);
    PrFixed = Pr;
    if (run.assemblingType == assembling::Elemental) {
      // Element by element from the pressure of the step's start, p*, the
      // compressibility (0 without one) into SystemMatrix and bp.
      PoolReaVec c(n, 0.0);
      if (Cm.Length() != 0)
        c = Cm;
      AssemblePressureSystem(Prc, PrFixed, nu, c, bp);
    } else {
      if (domainKind == 1) {
        SystemMatrix->CopyValuesMapped(*LaplacianXX);
        SystemMatrix->AddValuesMapped(*LaplacianYY);
        if (run.spaceDimension == 3)
          SystemMatrix->AddValuesMapped(*LaplacianZZ);
      } else {
        SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
      }
      bp = 0.0;
      PoolReaVec t(n);
      if (NSPressStab != 0) {
        for (int k = 0; k < 3; ++k) {
          D[k]->Multiply(Pr, t);
          t *= InvLumpedMass;
          D[k]->TransMultiplyAdd(t, bp);
        }
        bp *= TauV;
      }
      SystemMatrix->MultiplyAdd(PrFixed, bp, Dt);
      PoolReaVec r(n, 0.0);
      for (int k = 0; k < 3; ++k) {
        t.SetDifference(*u[k], *start[k]);
        D[k]->TransMultiplyAdd(t, r);
      }
      if (IntegrationScheme == timescheme::CrankNicolson)
        r *= 2.0;
      for (int k = 0; k < 3; ++k)
        D[k]->MultiplySubtractFrom(*start[k], r);
      bp += r;
      TauV += Dt;
      bp /= TauV;
      if (Cm.Length() != 0) {
        PoolReaVec c(Cm);
        c *= InvDt;
        c /= TauV;
        SystemMatrix->AddScaledRowsMapped(c, *MassMatrix);
        MassMatrix->Multiply(Prc, t);
        bp.AddProduct(c, t);
      }
    }
  }
  const bool free = FixedPr.IsEmpty() != 0;
  FixPressure(bp);
  SolveUnknown(unknown::Pressure, Pr, *SystemMatrix, bp, FixedPr, "Pressure");
  // Without a fixed node the first node's pressure is 0, or with total
  // pressure the value the start-up pressure referred to the origin.
  if (free)
    Pr -= Pr[1] - (run.useTotalPressure != 0 ? PrFixed[1] : 0.0);
  if (Cm.Length() != 0)
    for (std::uint32_t i = 0; i < n; ++i)
      Dn.Data()[i] = Dn_.Data()[i] * (1.0 + Cm.Data()[i] * (Pr.Data()[i] - Prc.Data()[i]));
}

void FluidDomain::FixPressure(ReaVec& b)
{
  if (FixedPr.IsEmpty()) {
    b -= b.Sum() / NodeCount;
    return;
  }
  for (int i = 0; i < NodeCount; ++i)
    if (FixedPr.Test0(i)) {
      b.Data()[i] = Pr.Data()[i];
      SystemMatrix->UnitRow(i);
    }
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
  PoolReaVec g(change.Length());
  const SparseMatrix* const D[3] = {Dx.get(), Dy.get(), Dz.get()};
  ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  for (int k = 0; k < 3; ++k) {
    D[k]->Multiply(change, g);
    g *= InvLumpedMass;
    u[k]->SubScaled(g, DtTheta);
  }
  ImposeVelocityConditions();
}

void FluidDomain::ImposeVelocityConditions()
{
  ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  if (HasNormalOrLineConditions) {
    for (int i = 0; i < NodeCount; ++i)
      ConstrainNode(*this, i, u);
    return;
  }
  const BitVec* const fixed[3] = {&FixedVx, &FixedVy, &FixedVz};
  const ReaVec* const start[3] = {&Vx_, &Vy_, &Vz_};
  for (int c = 0; c < 3; ++c) {
    if (u[c]->Length() == 0)
      continue;
    for (int i = 0; i < NodeCount; ++i)
      if (fixed[c]->Test0(i))
        u[c]->Data()[i] = start[c]->Data()[i];
  }
}

void FluidDomain::ImposeVelocityConstraints(ReaVec& ux, ReaVec& uy, ReaVec& uz)
{
  ReaVec* const u[3] = {&ux, &uy, &uz};
  for (int i = 0; i < NodeCount; ++i)
    ConstrainNode(*this, i, u);
}

void FluidDomain::ConstrainVelocity(ReaVec& ux, ReaVec& uy, ReaVec& uz)
{
  ImposeVelocityConstraints(ux, uy, uz);
}

}  // namespace fluvane
