// Start-up pressure of a run with total pressure, and the flow schemes that
// no phase calls: fractional step, segregated momentum with null-gradient
// conditions, explicit monolithic sub-stepping, Stokes, penalty, simplified
// Euler and potential pressure.
#include <algorithm>
#include <array>
#include <cmath>

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/equations/transport.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

const char* const kVelocityNames[3] = {"Fluid Velocity X", "Fluid Velocity Y", "Fluid Velocity Z"};

// Per velocity component: the unknown, its right-hand side, its working
// right-hand side and its fixed set; count 2 in 2D.
struct Components {
  explicit Components(FluidDomain& d)
      : u{&d.Vx, &d.Vy, &d.Vz},
        b{&d.Work1, &d.Work2, &d.Work3},
        w{&d.WorkX, &d.WorkY, &d.WorkZ},
        fixed{&d.FixedVx, &d.FixedVy, &d.FixedVz},
        count(d.State.spaceDimension == 2 ? 2 : 3)
  {}
  ReaVec* u[3];
  const ReaVec* b[3];
  ReaVec* w[3];
  const BitVec* fixed[3];
  int count;
};

// The smoothing of a solved component: its exempt set is the component's
// fixed set with the normal and line nodes.
void SmoothComponent(FluidDomain& d, ReaVec& u, const BitVec& fixed)
{
  if (d.VelocitySmoothing == 0)
    return;
  d.FreeTurbulenceNodes = fixed;
  for (int i = 1; i <= d.NodeCount; ++i)
    if (d.NormalVelocityNodes.Test(i) || d.VelocityLineNodes.Test(i))
      d.FreeTurbulenceNodes.Set(i);
  d.ImproveResults(u, d.FreeTurbulenceNodes, d.VelocitySmoothing);
}

// The domain's gradient matrices D_x, D_y, D_z.
std::array<const SparseMatrix*, 3> Gradients(const FluidDomain& d)
{
  return {d.Dx.get(), d.Dy.get(), d.Dz.get()};
}

// b += sign sum_k D_k^T u_k (transposed) or sum_k D_k u_k, D the gradient
// matrices.
void AddDivergence(const std::array<const SparseMatrix*, 3>& D, ReaVec* const u[3], ReaVec& b, bool transposed,
                   double sign)
{
  PoolReaVec t(b.Length());
  for (int k = 0; k < 3; ++k) {
    if (u[k]->Length() == 0)
      continue;
    if (transposed)
      D[k]->TransMultiply(*u[k], t);
    else
      D[k]->Multiply(*u[k], t);
    b.AddScaled(t, sign);
  }
}

}  // namespace

// Pr is the kinematic pressure, so the source carries no density: the
// field then balances a gravity volume force for any density.
void FluidDomain::SolveInitialPressure()
{
  const RunState& run = State;
  if (run.useTotalPressure == 0 || EquationFlags[equation::Pressure] == 0)
    return;
  TimeTable timer("Solving Initial Pressure");
  const auto n = static_cast<std::uint32_t>(NodeCount);
  SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
  ReaVec b(n, 0.0), c(n, 0.0);
  {
    ReaVec g(n);
    const auto D = Gradients(*this);
    for (std::uint32_t k = 0; k < 3; ++k) {
      g = run.gravity[k + 1];
      D[k]->TransMultiplyAdd(g, b);
    }
  }
  BitVec& W = FreeTurbulenceNodes;
  W = FixedPr;
  if (EquationFlags[equation::Pseudoconcentration] != 0)
    for (int i = 0; i < NodeCount; ++i)
      if (std::fabs(Ps.Data()[i]) < 0.25 * run.psedLength)
        W.Set(i + 1);
  if (W.IsEmpty())
    b -= b.Sum() / n;
  for (int i = 0; i < NodeCount; ++i)
    if (W.Test0(i)) {
      b.Data()[i] = 0.0;
      SystemMatrix->UnitRow(i);
    }
  DiffusionSolver->Solve(b, c, *SystemMatrix, FixedPr, LumpedMass, 1, "");
  for (int i = 0; i < NodeCount; ++i)
    if (!FixedPr.Test0(i))
      Pr.Data()[i] += c.Data()[i];
  if (run.pressureOriginGiven != 0 && run.pressureOrigin.Length() == 3) {
    double height = 0.0;
    const double* x[3] = {GiveNodeX(1, 1), GiveNodeY(1, 1), GiveNodeZ(1, 1)};
    for (std::uint32_t k = 0; k < 3; ++k)
      height += run.gravity[k + 1] * (*x[k] - run.pressureOrigin[k + 1]);
    Pr -= Pr[1] - height;
  }
}

void FluidDomain::SolveBasicPressure(int prepareOnly)
{
  TimeTable timer("Solving Basic Pressure");
  const ReaVec old[3] = {MomentumRhsX, MomentumRhsY, MomentumRhsZ};
  CalcVolumeForces(MomentumRhsX, MomentumRhsY, MomentumRhsZ);
  if (prepareOnly != 0)
    return;
  ReaVec* const w[3] = {&WorkX, &WorkY, &WorkZ};
  const ReaVec* const f[3] = {&MomentumRhsX, &MomentumRhsY, &MomentumRhsZ};
  const ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  for (int k = 0; k < 3; ++k) {
    w[k]->SetDifference(old[k], *f[k]);
    *w[k] *= DtTheta;
    *w[k] -= *u[k];
  }
  SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
  ReaVec& b = Work1;
  b = 0.0;
  AddDivergence(Gradients(*this), w, b, true, -1.0);
  ConstrainVelocity(WorkX, WorkY, WorkZ);
  AddDivergence(Gradients(*this), w, b, true, 1.0);
  AddDivergence(Gradients(*this), w, b, false, 1.0);
  b *= InvDt;
  LaplacianMatrix->MultiplyAddTo(Pr, b);
  FixPressure(b);
  DiffusionSolver->SolveInPlace(b, Pr, *SystemMatrix, 1, "Pressure (Initial)", LumpedMass);
}

void FluidDomain::SolveFractionalStepMomentum()
{
  if (EquationFlags[equation::FractionalStep] == 0)
    return;
  TimeTable timer("Solving Navier Stokes - Fractional Step");
  {
    TimeTable momentum("Solving Fractional Step Momentum");
    {
      TimeTable assembling("Assembling System");
      BuildMomentumSetUp();
    }
    const Components c(*this);
    for (int k = 0; k < c.count; ++k) {
      *c.w[k] = *c.b[k];
      SolveUnknownFree(unknown::VelocityX + k, *c.u[k], *SystemMatrix, *c.w[k], k == 0 ? 1 : 0, kVelocityNames[k]);
      SmoothComponent(*this, *c.u[k], *c.fixed[k]);
    }
  }
  SolveFractionalStepPressure();
  SolveFractionalStepProjection();
}

void FluidDomain::SolveMomentum()
{
  if (EquationFlags[equation::Velocity] == 0)
    return;
  TimeTable timer("Solving Velocity (Momentum Equation)");
  TimeTable inner("Solving Momentum Equation");
  BuildMomentumSetUp();
  const Components c(*this);
  ReaVec* const* u = c.u;
  ReaVec* const* w = c.w;
  const BitVec* const* fixed = c.fixed;
  for (int k = 0; k < c.count; ++k) {
    MomentumMatrix->CopyValues(*SystemMatrix);
    *w[k] = *c.b[k];
    for (int i = 0; i < NodeCount; ++i) {
      if (fixed[k]->Test0(i)) {
        w[k]->Data()[i] = u[k]->Data()[i];
        MomentumMatrix->UnitRow(i);
      } else if (SymmetryNodes.Test0(i) && !SymmetryPlaneNodes.Test0(i) && !FixedGradientVariables.IsFree(i + 1)) {
        w[k]->Data()[i] = 0.0;
        MomentumMatrix->SetDirectionalRow(i, *FixedGradientVariables.Get(i + 1), *Dx, *Dy, *Dz);
      }
    }
    const ReaVec before(*u[k]);
    SolveUnknown(unknown::VelocityX + k, *u[k], *MomentumMatrix, *w[k], *fixed[k], kVelocityNames[k]);
    SmoothComponent(*this, *u[k], *fixed[k]);
    double largest = 0.0;
    for (int i = 0; i < NodeCount; ++i)
      if (!FreeTurbulenceNodes.Test0(i) || VelocitySmoothing == 0)
        largest = std::max(largest, std::fabs(u[k]->Data()[i] - before.Data()[i]));
    const auto code = static_cast<std::uint32_t>(k + 1);
    ProblemValuesA[code] = ProblemValuesB[code];
    ProblemValuesB[code] = largest;
  }
  ImposeVelocityConditions();
  if (IntegrationScheme != timescheme::ForwardEuler)
    CalcVelocityBoundaries();
}

void FluidDomain::SolveFractionalStepPressure()
{
  if (EquationFlags[equation::FractionalStep] == 0)
    return;
  TimeTable timer("Solving Fractional Step Pressure");
  const RunState& run = State;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec& tau = TauV;
  SizeTo(tau, n);
  const bool stabilised = run.step > 1 && SplitPressure == 0;
  ReaVec& b = Work1;
  b = 0.0;
  {
    PoolReaVec nu(n), t(n);
    EffectiveViscosity(nu);
    for (std::uint32_t i = 0; i < n; ++i) {
      const double h = ElementSize.Data()[i];
      tau.Data()[i] =
          stabilised ? std::max(1.0 / (4.0 * nu.Data()[i] / (h * h) + 1.0 / (Tau.Data()[i] + 1e-14)), TauPMin) : 0.0;
    }
    SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
    const auto D = Gradients(*this);
    if (NSPressStab != 0 && SplitPressure == 0) {
      for (int k = 0; k < 3; ++k) {
        D[k]->Multiply(Pr, t);
        t *= InvLumpedMass;
        D[k]->TransMultiplyAdd(t, b);
      }
      b *= tau;
    }
    if (SplitPressure == 0)
      LaplacianMatrix->MultiplyAddScaled(Prc, b, Dt);
    ReaVec* const u[3] = {&Vx, &Vy, &Vz};
    ReaVec* const start[3] = {&Vx_, &Vy_, &Vz_};
    PoolReaVec r(n, 0.0), change[3] = {PoolReaVec(n), PoolReaVec(n), PoolReaVec(n)};
    ReaVec* const difference[3] = {&change[0], &change[1], &change[2]};
    for (int k = 0; k < 3; ++k)
      change[k].SetDifference(*u[k], *start[k]);
    AddDivergence(Gradients(*this), difference, r, true, -1.0);
    if (IntegrationScheme == timescheme::CrankNicolson)
      r *= 2.0;
    AddDivergence(Gradients(*this), start, r, false, 1.0);
    b.SubProduct(Dn, r);
    t = tau;
    t += Dt;
    b /= t;
    if (Cm.Length() != 0) {
      PoolReaVec c(Cm);
      c *= InvDtTheta * InvDtTheta;
      SystemMatrix->AddScaledRowsMapped(c, *MassMatrix);
      MassMatrix->Multiply(Prc, t);
      b.AddProduct(c, t);
    }
  }
  FixPressure(b);
  DiffusionSolver->Solve(b, Pr, *SystemMatrix, FixedPr, LumpedMass, 1, "Pressure");
  if (Cm.Length() != 0)
    for (std::uint32_t i = 0; i < n; ++i)
      Dn.Data()[i] = Dn_.Data()[i] + Cm.Data()[i] * (Pr.Data()[i] - Prc.Data()[i]);
}

void FluidDomain::SolveFractionalStepProjection()
{
  if (EquationFlags[equation::FractionalStep] == 0)
    return;
  TimeTable timer("Solving Fractional Step Projection");
  PoolReaVec change(Pr);
  if (SplitPressure == 0)
    change -= Prc;
  change.DivideBounded(Dn, 1e-14);
  ProjectVelocity(change);
}

void FluidDomain::BuildNavierStokesRhs(const ReaVec& u, const ReaVec& s, ReaVec& b, int type)
{
  fluvane::BuildNavierStokesRhs(TransportOf(*this), u, s, b, type);
}

void FluidDomain::SolveNavierStokesIteration()
{
  if (EquationFlags[equation::NavierStokes] == 0)
    return;
  TimeTable timer("Solving Momentum Navier Stokes");
  const int substeps = static_cast<int>(std::floor(DtTheta / (0.35 * Tau.Min()))) + 1;
  const double delta = DtTheta / substeps;
  ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  ReaVec* const b[3] = {&Work1, &Work2, &Work3};
  ReaVec* const kept[3] = {&WorkX, &WorkY, &WorkZ};
  {
    TimeTable assembling("Assembling System");
    BuildMomentumMatrix(false);
    for (int k = 0; k < 3; ++k)
      BuildNavierStokesRhs(*u[k], EmptyReaVec, *b[k], NSAdvecStab);
    CalcWallTerms(Work1, Work2, Work3);
    for (int k = 0; k < 3; ++k)
      *kept[k] = *b[k];
  }
  TimeTable solving("Solving");
  const auto n = static_cast<std::uint32_t>(NodeCount);
  PoolReaVec s(n), r(n);
  s.SetProduct(LumpedMass, Dn);
  for (int step = 0; step < substeps; ++step) {
    for (int k = 0; k < 3; ++k) {
      SystemMatrix->Multiply(*u[k], r);
      r.SetDifference(*b[k], r);
      r /= s;
      u[k]->AddScaled(r, delta);
    }
    ImposeVelocityConditions();
    for (int k = 0; k < 3; ++k)
      *b[k] = *kept[k];
  }
  for (std::uint32_t code = 1; code <= 3; ++code)
    ProblemValuesA[code] = ProblemValuesB[code] = 0.0;
}

void FluidDomain::SolveMomentumStokes()
{
  if (EquationFlags[equation::Stokes] == 0)
    return;
  TimeTable timer("Solving Momentum Stokes");
  if (!(Vs.Min() > 0.0))
    FatalError("Cannot solve Stokes problem with null viscosity");
  SystemMatrix->SetScaledMapped(*MassMatrix, InvDtTheta);
  SystemMatrix->AddScaledRowsMapped(KVs, *LaplacianMatrix);
  BuildMassRhs(Vx_, EmptyReaVec, Work1);
  BuildMassRhs(Vy_, EmptyReaVec, Work2);
  BuildMassRhs(Vz_, EmptyReaVec, Work3);
  CalcWallTerms(Work1, Work2, Work3);
  const double reference = State.referenceVelocity;
  for (int i = 0; i < NodeCount; ++i) {
    const double speed = std::sqrt(Vx.Data()[i] * Vx.Data()[i] + Vy.Data()[i] * Vy.Data()[i] +
                                   (Vz.Length() ? Vz.Data()[i] * Vz.Data()[i] : 0.0));
    const double h = ElementSize.Data()[i], q = std::max(speed, 0.001 * reference) / h;
    Tau.Data()[i] = 1.0 / (4.0 * KVs.Data()[i] / (h * h) + 2.0 * q);
  }
  SolveNavierStokesMonolithic();
}

// The set-up of a monolithic solve; what follows it is not settled.
void FluidDomain::SolveNavierStokesMonolithic()
{
  if (EquationFlags[equation::NavierStokes] == 0)
    return;
  TimeTable timer("Solving Momentum Navier Stokes");
  TimeTable assembling("Assembling System");
  BuildMomentumSetUp();
}

void FluidDomain::SolvePenaltyPressure(double epsilon)
{
  if (EquationFlags[equation::Pressure] == 0)
    return;
  TimeTable timer("Solving Pressure (Penalty Method)");
  SystemMatrix->CopyValuesMapped(*MassMatrix);
  PrFixed = Pr;
  ReaVec& b = Work1;
  b = 0.0;
  ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  AddDivergence(Gradients(*this), u, b, false, 1.0 / epsilon);
  MassMatrix->MultiplyAddTo(PrFixed, b);
  FixPressure(b);
  const double norm = DiffusionSolver->Solve(b, Pr, *SystemMatrix, FixedPr, LumpedMass, 1, "Pressure");
  ProblemValuesA[4] = ProblemValuesB[4];
  ProblemValuesB[4] = norm;
  if (FixedPr.IsEmpty())
    Pr -= Pr[1];
}

void FluidDomain::SolveSimplifiedEuler()
{
  if (EquationFlags[equation::SimplifiedEuler] == 0)
    return;
  TimeTable timer("Solving Simplified Euler");
  SystemMatrix->SetScaledMapped(*MassMatrix, InvDtTheta);
  BuildMassRhs(Vx_, EmptyReaVec, Work1);
  BuildMassRhs(Vy_, EmptyReaVec, Work2);
  BuildMassRhs(Vz_, EmptyReaVec, Work3);
  const ReaVec pressure(Pr);
  Pr -= Prc;
  CalcWallTerms(Work1, Work2, Work3);
  Pr = pressure;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  PoolReaVec s(InvLumpedMass), before(n);
  s *= DtTheta;
  s /= Dn;
  before.SetModule(Vx, Vy, Vz);
  Vx.SetProduct(Work1, s);
  Vy.SetProduct(Work2, s);
  Vz.SetProduct(Work3, s);
  ImposeVelocityConditions();
  double sum = 0.0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const double speed =
        std::sqrt(Vx.Data()[i] * Vx.Data()[i] + Vy.Data()[i] * Vy.Data()[i] + Vz.Data()[i] * Vz.Data()[i]);
    sum += LumpedMass.Data()[i] * std::fabs(speed - before.Data()[i]);
  }
  State.incrementSums[1] += sum;
}

void FluidDomain::SolvePotentialPressure()
{
  if (EquationFlags[equation::SimplifiedEuler] == 0)
    return;
  TimeTable timer("Solving Potential Pressure");
  const double mean = State.meanSpeed;
  const double floor = mean < 1e-14 ? 1e-14 : 0.05 * ElementSize.Min() / mean;
  for (int i = 0; i < NodeCount; ++i) {
    const double speed = std::sqrt(Vx.Data()[i] * Vx.Data()[i] + Vy.Data()[i] * Vy.Data()[i] +
                                   (Vz.Length() ? Vz.Data()[i] * Vz.Data()[i] : 0.0));
    const double t = std::tanh(speed / (0.06 * mean));
    Tau.Data()[i] = std::max(0.5 * ElementSize.Data()[i] * t * t / (speed + 1e-14), floor);
  }
  SolvePressure(0);
}

}  // namespace fluvane
