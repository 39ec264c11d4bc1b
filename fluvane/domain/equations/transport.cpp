// Transport systems of the nodal assembly mode: each system is a
// combination of the operator matrices on the domain's one pattern, and the
// nodal fields computed from the gradient matrices.
//
// The convection-diffusion-reaction step of a scalar phi, implicit in time
// with weight theta, stabilised by orthogonal subscales (Codina, 2000):
//
//   c [M/(theta dt) + C(u) + tau S(u)] phi + K(nu) phi + M_L diag(r) phi
//     = c [M phi^n/(theta dt) + tau g] + M s
//
//   c       row capacity (1 in the plain form; rho c_p for temperature;
//           the general form scales C and S by a second factor f)
//   g       C^T M_L^-1 C a, the projected convection of the current iterate
//           a: type 1 ("4th order") in full, type 2 ("auto") weighted where
//           a is smooth, type 0 ("2nd order") none
//   tau     1 / (4 (nu / c) / h^2 + 1 / tau_c), tau_c the convective time of
//           the convection matrices, clamped to [TauVMin, TauVMax]
#include <algorithm>
#include <cmath>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/equations/transport.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

bool Has(const ReaVec& v)
{
  return v.Length() != 0;
}

void AddReactionAndDiffusion(const TransportView& v, const ReaVec& nu, const ReaVec& r)
{
  if (Has(r))
    v.system->AddDiagonalProduct(r, v.lumpedMass);
  if (Has(nu))
    v.system->AddFluxMeanMapped(nu, *v.laplacian);
}

// b = k M un (times c when given) plus M s; the stabilisation vector g of
// types 1 and 2 into g, false for any other type.
bool TransportRhs(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec* c, const ReaVec& s,
                  ReaVec& b, int type, ReaVec& g)
{
  v.mass->Multiply(un, b);
  b *= v.invDtTheta;
  if (c)
    b *= *c;
  if (Has(s))
    v.mass->MultiplyAddTo(s, b);
  if (type != 1 && type != 2)
    return false;
  PoolReaVec t(a.Length());
  v.convectiveA->Multiply(a, t);
  t *= v.invLumpedMass;
  v.convectiveA->TransMultiply(t, g);
  if (type == 2)
    ApplyAutoStabilisation(*v.mass, v.invLumpedMass, a, g);
  g *= v.tauV;
  return true;
}

}  // namespace

void SetTransportTau(const TransportView& v, const ReaVec& nu, const ReaVec* c)
{
  if (!Has(nu)) {
    v.tauV = v.tau;
  } else {
    SizeTo(v.tauV, v.tau.Length());
    double* tau = v.tauV.Data();
    const double *a = v.tau.Data(), *d = nu.Data(), *h = v.elementSize.Data();
    for (std::uint32_t i = 0; i < v.tau.Length(); ++i) {
      const double effective = c ? d[i] / std::max(c->Data()[i], 1e-14) : d[i];
      tau[i] = CalcStabilisationTau(a[i], effective, h[i]);
    }
  }
  v.tauV.limit(v.tauVMax, v.tauVMin);
}

void BuildTransportMatrix(const TransportView& v, const ReaVec& nu, const ReaVec& r)
{
  v.system->SetScaledMapped(*v.mass, v.invDtTheta);
  AddReactionAndDiffusion(v, nu, r);
  v.system->AddValues(*v.convectiveA);
  v.system->AddScaledRows(v.tauV, *v.convectiveB);
}

void BuildTransportMatrixDiffusive(const TransportView& v, const ReaVec& c, const ReaVec& nu, const ReaVec& r)
{
  v.system->SetScaledMapped(*v.mass, v.invDtTheta);
  v.system->AddValues(*v.convectiveA);
  v.system->AddScaledRows(v.tauV, *v.convectiveB);
  v.system->ScaleRows(c);
  AddReactionAndDiffusion(v, nu, r);
}

void BuildTransportMatrixGeneral(const TransportView& v, const ReaVec& c, const ReaVec& f, const ReaVec& nu,
                                 const ReaVec& r)
{
  v.system->SetScaledMapped(*v.mass, v.invDtTheta);
  v.system->ScaleRows(c);
  v.system->AddScaledRows(f, *v.convectiveA);
  PoolReaVec tauF(v.tauV.Length());
  tauF.SetProduct(v.tauV, f);
  v.system->AddScaledRows(tauF, *v.convectiveB);
  AddReactionAndDiffusion(v, nu, r);
}

void BuildTransportRhs(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& s, ReaVec& b, int type)
{
  PoolReaVec g(b.Length());
  if (TransportRhs(v, a, un, nullptr, s, b, type, g))
    b += g;
}

void BuildTransportRhsDiffusive(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& c,
                                const ReaVec& s, ReaVec& b, int type)
{
  PoolReaVec g(b.Length());
  if (TransportRhs(v, a, un, &c, s, b, type, g))
    b.AddProduct(g, c);
}

void BuildTransportRhsGeneral(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& c,
                              const ReaVec& f, const ReaVec& s, ReaVec& b, int type)
{
  PoolReaVec g(b.Length());
  if (TransportRhs(v, a, un, &c, s, b, type, g))
    b.AddProduct(g, f);
}

void BuildMassRhs(const TransportView& v, const ReaVec& un, const ReaVec& s, ReaVec& b)
{
  v.mass->Multiply(un, b);
  b *= v.invDtTheta;
  if (Has(s))
    v.mass->MultiplyAddTo(s, b);
}

void CalcConvectionIndicator(const TransportView& v, const ReaVec& x, const ReaVec& a, ReaVec& indicator, ReaVec& work)
{
  v.convectiveA->Multiply(x, indicator);
  indicator *= v.invLumpedMass;
  v.mass->Multiply(indicator, work);
  work *= v.invLumpedMass;
  for (std::uint32_t i = 0; i < indicator.Length(); ++i) {
    const double p = a.Data()[i], q = work.Data()[i];
    indicator.Data()[i] = std::min(1.0, 2.0 * (1.0 - std::fabs(p - q) / (std::fabs(p) + std::fabs(q) + 1e-14)));
  }
}

bool CalcRatioRange(const ReaVec& p, ReaVec& q, const ReaVec& v, double& max, double& min)
{
  bool result = false;
  for (std::uint32_t i = 1; i <= v.Length(); ++i) {
    if (p[i] != 0.0 || q[i] != 0.0)
      result = true;
    if (q[i] > 0.0) {
      const double r = p[i] / q[i];
      if (r > max)
        max = r;
      else if (r < min)
        min = r;
    } else {
      if (p[i] < 0.0)
        min = -1e100;
      else if (p[i] > 0.0)
        max = 1e100;
      q[i] = 0.0;
    }
  }
  return result;
}

ReaVec& ApplyAutoStabilisation(const SymmetricSparseMatrix& mass, const ReaVec& invLumpedMass, const ReaVec& u,
                               ReaVec& q)
{
  PoolReaVec average(u.Length());
  mass.Multiply(u, average);
  for (std::uint32_t i = 0; i < u.Length(); ++i) {
    const double a = std::fabs(u.Data()[i]);
    if (a <= 1e-14)
      continue;
    const double b = std::fabs(average.Data()[i] * invLumpedMass.Data()[i]);
    const double w = 1.5 - 5.0 * std::fabs((b - a) / (a + b));
    if (!(w >= 0.0))
      q.Data()[i] = 0.0;
    else if (w < 1.0)
      q.Data()[i] *= w;
  }
  return q;
}

void BuildNavierStokesRhs(const TransportView& v, const ReaVec& u, const ReaVec& s, ReaVec& b, int type)
{
  b = 0.0;
  if (s.Length() != 0)
    b.SetProduct(s, v.lumpedMass);
  if (type != 1 && type != 2)
    return;
  PoolReaVec t(u.Length()), g(u.Length());
  v.convectiveA->Multiply(u, t);
  t *= v.invLumpedMass;
  v.convectiveA->TransMultiply(t, g);
  if (type == 2)
    ApplyAutoStabilisation(*v.mass, v.invLumpedMass, u, g);
  b.AddProduct(v.tauV, g);
}

// The domain's transport systems over its own matrices and fields. The
// set-ups call the matrix and right-hand side methods, which a domain may
// override (the solid's right-hand side is the mass term alone).
TransportView TransportOf(FluidDomain& d)
{
  return {d.SystemMatrix.get(),
          d.MassMatrix.get(),
          d.LaplacianMatrix.get(),
          d.ConvectiveA.get(),
          d.ConvectiveB.get(),
          d.LumpedMass,
          d.InvLumpedMass,
          d.ElementSize,
          d.Tau,
          d.TauV,
          d.TauVMin,
          d.TauVMax,
          d.InvDtTheta};
}

void FluidDomain::SetupTransport(const ReaVec& a, const ReaVec& un, const ReaVec& s, const ReaVec& nu, const ReaVec& r,
                                 ReaVec& b, int type)
{
  SetTransportTau(TransportOf(*this), nu, nullptr);
  BuildTransportMatrix(nu, r);
  BuildTransportRhs(a, un, s, b, type);
}

void FluidDomain::SetupTransportDiffusive(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& s,
                                          const ReaVec& nu, const ReaVec& r, ReaVec& b, int type)
{
  SetTransportTau(TransportOf(*this), nu, &c);
  BuildTransportMatrixDiffusive(c, nu, r);
  BuildTransportRhsDiffusive(a, un, c, s, b, type);
}

void FluidDomain::SetupTransportGeneral(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& f,
                                        const ReaVec& s, const ReaVec& nu, const ReaVec& r, ReaVec& b, int type)
{
  SetTransportTau(TransportOf(*this), nu, &f);
  BuildTransportMatrixGeneral(c, f, nu, r);
  BuildTransportRhsGeneral(a, un, c, f, s, b, type);
}

void FluidDomain::BuildTransportMatrix(const ReaVec& nu, const ReaVec& r)
{
  fluvane::BuildTransportMatrix(TransportOf(*this), nu, r);
}

void FluidDomain::BuildTransportMatrixDiffusive(const ReaVec& c, const ReaVec& nu, const ReaVec& r)
{
  fluvane::BuildTransportMatrixDiffusive(TransportOf(*this), c, nu, r);
}

void FluidDomain::BuildTransportMatrixGeneral(const ReaVec& c, const ReaVec& f, const ReaVec& nu, const ReaVec& r)
{
  fluvane::BuildTransportMatrixGeneral(TransportOf(*this), c, f, nu, r);
}

void FluidDomain::BuildTransportRhs(const ReaVec& a, const ReaVec& un, const ReaVec& s, ReaVec& b, int type)
{
  fluvane::BuildTransportRhs(TransportOf(*this), a, un, s, b, type);
}

void FluidDomain::BuildTransportRhsDiffusive(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& s,
                                             ReaVec& b, int type)
{
  fluvane::BuildTransportRhsDiffusive(TransportOf(*this), a, un, c, s, b, type);
}

void FluidDomain::BuildTransportRhsGeneral(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& f,
                                           const ReaVec& s, ReaVec& b, int type)
{
  fluvane::BuildTransportRhsGeneral(TransportOf(*this), a, un, c, f, s, b, type);
}

void FluidDomain::BuildMassRhs(const ReaVec& un, const ReaVec& s, ReaVec& b)
{
  fluvane::BuildMassRhs(TransportOf(*this), un, s, b);
}

bool FluidDomain::CalcRatioRange(const ReaVec& p, ReaVec& q, const ReaVec& v, double& max, double& min) const
{
  return fluvane::CalcRatioRange(p, q, v, max, min);
}

ReaVec& FluidDomain::ApplyAutoStabilisation(const ReaVec& u, ReaVec& q)
{
  return fluvane::ApplyAutoStabilisation(*MassMatrix, InvLumpedMass, u, q);
}

void FluidDomain::CalcTurbulenceProduction(ReaVec&)
{
  const double* w = InvLumpedMass.Data();
  for (std::uint32_t i = 0; i < PK.Length(); ++i) {
    double g[3][3];
    VelocityGradientAt(*this, static_cast<int>(i), w[i], g);
    const auto sq = [](double x) { return x * x; };
    PK.Data()[i] = Vt.Data()[i] * (2.0 * (sq(g[0][0]) + sq(g[1][1]) + sq(g[2][2])) + sq(g[0][1] + g[1][0]) +
                                   sq(g[0][2] + g[2][0]) + sq(g[1][2] + g[2][1]));
  }
}

void FluidDomain::CalcVorticity(ReaVec& omega)
{
  const double* w = InvLumpedMass.Data();
  for (std::uint32_t i = 0; i < omega.Length(); ++i) {
    double g[3][3];
    VelocityGradientAt(*this, static_cast<int>(i), w[i], g);
    const double a = g[2][1] - g[1][2], b = g[2][0] - g[0][2], c = g[1][0] - g[0][1];
    omega.Data()[i] = std::sqrt(a * a + b * b + c * c);
  }
}

void FluidDomain::CalcConvectionIndicator(const ReaVec& x)
{
  fluvane::CalcConvectionIndicator(TransportOf(*this), x, WorkX, WorkY, WorkZ);
}

namespace {

// old = x; x solves SystemMatrix x = b in place; the problem values of the
// index take the weighted difference of WorkZ and Vx.
void SolveWith(FluidDomain& d, Solver& solver, ReaVec& x, ReaVec& b, ReaVec& old, int index)
{
  old = x;
  solver.SolveInPlace(b, x, *d.SystemMatrix, 1, "", d.LumpedMass);
  const auto k = static_cast<std::uint32_t>(index);
  d.ProblemValuesA[k] = d.ProblemValuesB[k];
  double sum = 0.0;
  for (std::uint32_t i = 0; i < d.LumpedMass.Length(); ++i)
    sum += d.LumpedMass.Data()[i] * std::fabs(d.WorkZ.Data()[i] - d.Vx.Data()[i]);
  d.ProblemValuesB[k] = sum;
}

}  // namespace

void FluidDomain::SolveConvectionDiffusion(ReaVec& x, ReaVec& b, ReaVec& old, int index)
{
  SolveWith(*this, *ConvectionDiffusionSolver, x, b, old, index);
}

void FluidDomain::SolveDiffusion(ReaVec& x, ReaVec& b, ReaVec& old, int index)
{
  SolveWith(*this, *DiffusionSolver, x, b, old, index);
}

}  // namespace fluvane
