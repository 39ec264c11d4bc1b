// Start-up pressure of a run with total pressure, and the flow schemes that
// no phase calls: fractional step, segregated momentum with null-gradient
// conditions, explicit monolithic sub-stepping, Stokes, penalty, simplified
// Euler and potential pressure.
#include <algorithm>
#include <array>
#include <cmath>

#include "fluvane/domain/equations/flowschemes.h"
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

// b += sign sum_k D_k^T u_k (transposed) or sum_k D_k u_k, D the gradient
// matrices.
void AddDivergence(const FlowSchemeView& v, const ReaVec* const u[3], ReaVec& b, bool transposed, double sign)
{
  PoolReaVec t(b.Length());
  for (int k = 0; k < 3; ++k) {
    // An empty component, such as z in 2D, is passed over before its gradient matrix is touched.
    if (u[k]->Length() == 0)
      continue;
    if (transposed)
      v.gradient[k]->TransMultiply(*u[k], t);
    else
      v.gradient[k]->Multiply(*u[k], t);
    b.AddScaled(t, sign);
  }
}

// |u| at node i; an empty z component counts 0.
double Speed(const FlowSchemeView& v, int i)
{
  // Data() counts from 0 while operator[] and the node numbers count from 1; the loops over i in
  // this code use the former.
  const ReaVec &x = *v.velocity[0], &y = *v.velocity[1], &z = *v.velocity[2];
  return std::sqrt(x.Data()[i] * x.Data()[i] + y.Data()[i] * y.Data()[i] +
                   (z.Length() ? z.Data()[i] * z.Data()[i] : 0.0));
}

}  // namespace

// The callers here use codes 1 to 3 for the velocity components and 4 for the penalty pressure.
// The old value moves to A before B is overwritten, so a second call for a code within one
// iteration drops the value before it.
void RecordProblemValue(const FlowSchemeView& v, std::uint32_t code, double value)
{
  v.problemValuesA[code] = v.problemValuesB[code];
  v.problemValuesB[code] = value;
}

void SolveInitialPressure(const FlowSchemeView& v)
{
  const RunState& run = v.run;
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  // The solve works on a copy of L because rows are replaced below and the Laplacian itself must
  // stay as it is.
  v.system->CopyValuesMapped(*v.laplacian);
  ReaVec b(n, 0.0), c(n, 0.0);
  {
    ReaVec g(n);
    for (std::uint32_t k = 0; k < 3; ++k) {
      // Each gravity component is spread as a constant over the nodes, so D^T g is its product
      // with the gradients of the shape functions.
      g = run.gravity[k + 1];
      v.gradient[k]->TransMultiplyAdd(g, b);
    }
  }
  BitVec& W = v.exempt;
  // W is the domain's FreeTurbulenceNodes under another name. SmoothComponent overwrites it too,
  // so its content holds only until the next user.
  W = v.fixedPressure;
  // With a psedLength of 0.4, nodes whose level set value lies within 0.1 of zero are held as
  // well.
  if (v.levelSet)
    for (int i = 0; i < v.nodeCount; ++i)
      if (std::fabs(v.pseudoconcentration.Data()[i]) < 0.25 * run.psedLength)
        W.Set(i + 1);
  // With no node held, L has the constant vector in its null space, and the system has a solution
  // only if the right-hand side sums to zero. Taking off the mean ensures that.
  if (W.IsEmpty())
    b -= b.Sum() / n;
  // A unit row with a zero right-hand side makes the correction c vanish at a held node.
  for (int i = 0; i < v.nodeCount; ++i)
    if (W.Test0(i)) {
      b.Data()[i] = 0.0;
      v.system->UnitRow(i);
    }
  // The solver is given only the prescribed nodes; those near the front are held by their unit
  // rows alone.
  v.diffusionSolver->Solve(b, c, *v.system, v.fixedPressure, v.lumpedMass, 1, "");
  // Prescribed nodes are left out, so their pressure keeps its exact value whatever the solver
  // leaves in c.
  for (int i = 0; i < v.nodeCount; ++i)
    if (!v.fixedPressure.Test0(i))
      v.pressure.Data()[i] += c.Data()[i];
}

// With gravity (0, 0, -10), node 1 at z = 2 and the origin at z = 5, the height term is -10 * (2 -
// 5) = 30. The whole field then shifts by one constant so that node 1 gets 30, and pressure
// differences stay unchanged.
void ShiftToPressureOrigin(const FlowSchemeView& v, const double (&first)[3])
{
  double height = 0.0;
  for (std::uint32_t k = 0; k < 3; ++k)
    height += v.run.gravity[k + 1] * (first[k] - v.run.pressureOrigin[k + 1]);
  v.pressure -= v.pressure[1] - height;
}

void SetBasicPressureVelocity(const FlowSchemeView& v, const ReaVec (&old)[3])
{
  for (int k = 0; k < 3; ++k) {
    // For old = 5, f = 3, theta dt = 0.1 and u = 1 this gives w = 0.1 * 2 - 1 = -0.8.
    v.work[k]->SetDifference(old[k], *v.forces[k]);
    *v.work[k] *= v.dtTheta;
    *v.work[k] -= *v.velocity[k];
  }
  v.system->CopyValuesMapped(*v.laplacian);
  ReaVec& b = *v.rhs[0];
  b = 0.0;
  // This subtracts D^T of the unconstrained w. AddBasicPressureRhs adds D^T of the constrained w
  // to the same vector, so what remains of the pair is D^T of the change the constraint made. The
  // vector b must therefore survive between the two calls.
  AddDivergence(v, v.work, b, true, -1.0);
}

void AddBasicPressureRhs(const FlowSchemeView& v)
{
  ReaVec& b = *v.rhs[0];
  AddDivergence(v, v.work, b, true, 1.0);
  AddDivergence(v, v.work, b, false, 1.0);
  // The scaling comes before L p is added, so only the divergence terms are divided by dt.
  b *= v.invDt;
  v.laplacian->MultiplyAddTo(v.pressure, b);
}

void SetComponentSystem(const FlowSchemeView& v, int k)
{
  ReaVec& u = *v.velocity[k];
  ReaVec& w = *v.work[k];
  const BitVec& fixed = *v.fixed[k];
  // The rows replaced below differ from one component to the next, so each starts from a new copy
  // and the shared system matrix stays intact.
  v.momentum->CopyValues(*v.system);
  w = *v.rhs[k];
  for (int i = 0; i < v.nodeCount; ++i) {
    // A prescribed velocity is tested first and so wins at a node that also carries a
    // null-gradient mark.
    if (fixed.Test0(i)) {
      w.Data()[i] = u.Data()[i];
      v.momentum->UnitRow(i);
    } else if (v.symmetry.Test0(i) && !v.symmetryPlane.Test0(i) && !v.directions.IsFree(i + 1)) {
      // Directions are stored by node number, from 1, and matrix rows count from 0. A marked node
      // without a stored direction keeps its momentum row.
      w.Data()[i] = 0.0;
      v.momentum->SetDirectionalRow(i, *v.directions.Get(i + 1), *v.gradient[0], *v.gradient[1], *v.gradient[2]);
    }
  }
}

double LargestChange(const FlowSchemeView& v, int k, const ReaVec& before)
{
  const ReaVec& u = *v.velocity[k];
  double largest = 0.0;
  // With smoothing on, exempt must still hold the set that SmoothComponent built for this same
  // component, so the call belongs right after it. Without smoothing that set is not renewed and
  // the test passes it by. The result is 0 when no node counts.
  for (int i = 0; i < v.nodeCount; ++i)
    if (!v.exempt.Test0(i) || v.velocitySmoothing == 0)
      largest = std::max(largest, std::fabs(u.Data()[i] - before.Data()[i]));
  return largest;
}

void SetFractionalStepPressure(const FlowSchemeView& v, const ReaVec& nu)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  ReaVec& tau = v.tauV;
  SizeTo(tau, n);
  const bool stabilised = v.run.step > 1 && !v.splitPressure;
  ReaVec& b = *v.rhs[0];
  b = 0.0;
  PoolReaVec t(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double h = v.elementSize.Data()[i];
    // For nu = 0.01, h = 0.1 and tau_c = 0.5 the sum is 4 + 2, so tau = 1/6. The 1e-14 keeps the
    // division finite for a zero tau_c, which gives a tau near 1e-14 that the lower limit then
    // raises.
    tau.Data()[i] =
        stabilised ? std::max(1.0 / (4.0 * nu.Data()[i] / (h * h) + 1.0 / (v.tau.Data()[i] + 1e-14)), v.tauPMin) : 0.0;
  }
  v.system->CopyValuesMapped(*v.laplacian);
  if (v.pressureStabilisation && !v.splitPressure) {
    for (int k = 0; k < 3; ++k) {
      v.gradient[k]->Multiply(v.pressure, t);
      t *= v.invLumpedMass;
      v.gradient[k]->TransMultiplyAdd(t, b);
    }
    // The nodal tau multiplies the projected gradient term only, so this has to come before L p^n
    // is added with its own factor dt.
    b *= tau;
  }
  if (!v.splitPressure)
    v.laplacian->MultiplyAddScaled(v.startPressure, b, v.dt);
  PoolReaVec r(n, 0.0), change[3] = {PoolReaVec(n), PoolReaVec(n), PoolReaVec(n)};
  ReaVec* const difference[3] = {&change[0], &change[1], &change[2]};
  for (int k = 0; k < 3; ++k)
    change[k].SetDifference(*v.velocity[k], *v.start[k]);
  // r collects the divergence with the opposite sign, -D^T (u - u^n) + D u^n, and SubProduct turns
  // it round when it goes into b.
  AddDivergence(v, difference, r, true, -1.0);
  // Doubling here, before D u^n is added, confines the Crank-Nicolson factor to the velocity
  // change.
  if (v.crankNicolson)
    r *= 2.0;
  AddDivergence(v, v.start, r, false, 1.0);
  b.SubProduct(v.density, r);
  // The divisor is tau + dt at each node; where tau is 0 it reduces to dt, so the division never
  // loses its time step.
  t = tau;
  t += v.dt;
  b /= t;
  if (v.compressibility.Length() != 0) {
    // The compressible terms follow the division and are not scaled by it. The factor is applied
    // to a copy because UpdateCompressibleDensity needs c_m unchanged; 1 / (theta dt) = 10 gives
    // 100 c_m.
    PoolReaVec c(v.compressibility);
    c *= v.invDtTheta * v.invDtTheta;
    v.system->AddScaledRowsMapped(c, *v.mass);
    v.mass->Multiply(v.startPressure, t);
    b.AddProduct(c, t);
  }
}

void UpdateCompressibleDensity(const FlowSchemeView& v)
{
  if (v.compressibility.Length() == 0)
    return;
  // The density is computed from the start-of-step values and not from its current one, so
  // repeated calls within a step do not accumulate.
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(v.nodeCount); ++i)
    v.density.Data()[i] =
        v.startDensity.Data()[i] + v.compressibility.Data()[i] * (v.pressure.Data()[i] - v.startPressure.Data()[i]);
}

void SetProjectionIncrement(const FlowSchemeView& v, ReaVec& change)
{
  if (!v.splitPressure)
    change -= v.startPressure;
  change.DivideBounded(v.density, 1e-14);
}

int ExplicitSubsteps(const FlowSchemeView& v)
{
  // For theta dt = 0.1 and a smallest tau of 0.1, 0.1 / 0.035 = 2.86 gives 3 substeps. Adding 1
  // after the floor keeps a substep below 0.35 min tau even when the ratio is a whole number. The
  // smallest tau must be positive.
  return static_cast<int>(std::floor(v.dtTheta / (0.35 * v.tau.Min()))) + 1;
}

void AdvanceExplicitly(const FlowSchemeView& v, const ReaVec& s, double delta)
{
  PoolReaVec r(static_cast<std::uint32_t>(v.nodeCount));
  for (int k = 0; k < 3; ++k) {
    // Each component reads only its own values and b, so the order of the components does not
    // matter. The divisor s must be nonzero at every node.
    v.system->Multiply(*v.velocity[k], r);
    r.SetDifference(*v.rhs[k], r);
    r /= s;
    v.velocity[k]->AddScaled(r, delta);
  }
}

void SetStokesMatrix(const FlowSchemeView& v)
{
  // Written as a negated comparison, the test also refuses a minimum that is not a number.
  if (!(v.dynamicViscosity.Min() > 0.0))
    FatalError("Cannot solve Stokes problem with null viscosity");
  // The scaled mass matrix overwrites the system, so the viscous part has to be added after it.
  v.system->SetScaledMapped(*v.mass, v.invDtTheta);
  v.system->AddFluxMeanMapped(v.viscosity, *v.laplacian);
}

void SetStokesTau(const FlowSchemeView& v)
{
  const double reference = v.run.referenceVelocity;
  for (int i = 0; i < v.nodeCount; ++i) {
    // The lower limit on the speed keeps the convective term above zero in still fluid: u = 0, U =
    // 1, h = 0.1 and nu = 0.01 give q = 0.01 and tau = 1 / (4 + 0.02) = 0.249.
    const double h = v.elementSize.Data()[i], q = std::max(Speed(v, i), 0.001 * reference) / h;
    v.tau.Data()[i] = 1.0 / (4.0 * v.viscosity.Data()[i] / (h * h) + 2.0 * q);
  }
}

void SetPenaltyPressureSystem(const FlowSchemeView& v, double epsilon)
{
  v.system->CopyValuesMapped(*v.mass);
  // The pressure is copied before the solve overwrites it. Where D u is zero, the system gives
  // back this held pressure.
  v.heldPressure = v.pressure;
  ReaVec& b = *v.rhs[0];
  b = 0.0;
  AddDivergence(v, v.velocity, b, false, 1.0 / epsilon);
  v.mass->MultiplyAddTo(v.heldPressure, b);
}

void SetExplicitVelocity(const FlowSchemeView& v, ReaVec& before)
{
  PoolReaVec s(v.invLumpedMass);
  s *= v.dtTheta;
  s /= v.density;
  // The old speed has to be taken before the loop overwrites the velocity.
  before.SetModule(*v.velocity[0], *v.velocity[1], *v.velocity[2]);
  for (int k = 0; k < 3; ++k)
    v.velocity[k]->SetProduct(*v.rhs[k], s);
}

void AddSpeedIncrement(const FlowSchemeView& v, const ReaVec& before)
{
  const ReaVec &x = *v.velocity[0], &y = *v.velocity[1], &z = *v.velocity[2];
  double sum = 0.0;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(v.nodeCount); ++i) {
    const double speed = std::sqrt(x.Data()[i] * x.Data()[i] + y.Data()[i] * y.Data()[i] + z.Data()[i] * z.Data()[i]);
    // Only the magnitude counts: a velocity that turns without changing its length adds nothing.
    // The sum goes on top of what incrementSums[1] already holds.
    sum += v.lumpedMass.Data()[i] * std::fabs(speed - before.Data()[i]);
  }
  v.run.incrementSums[1] += sum;
}

void SetPotentialTau(const FlowSchemeView& v)
{
  const double mean = v.run.meanSpeed;
  const double floor = mean < 1e-14 ? 1e-14 : 0.05 * v.elementSize.Min() / mean;
  for (int i = 0; i < v.nodeCount; ++i) {
    const double speed = Speed(v, i);
    // The squared tanh falls faster than the speed, so tau drops in slow regions until the floor
    // takes over. For a mean of 1, h = 0.1 and a speed of 0.06, tanh(1)^2 = 0.58 gives tau = 0.48;
    // at a speed of 1 it is 0.05.
    const double t = std::tanh(speed / (0.06 * mean));
    v.tau.Data()[i] = std::max(0.5 * v.elementSize.Data()[i] * t * t / (speed + 1e-14), floor);
  }
}

namespace {

// The domain's view.
FlowSchemeView FlowSchemeOf(FluidDomain& d)
{
  // The values are matched to the fields by position, so a new field must go to the same place in
  // both lists. The names cross: rhs is Work1 to Work3, work is WorkX to WorkZ, and forces is
  // MomentumRhsX to MomentumRhsZ. Matrix pointers, flags and time factors are taken at the call,
  // so a view does not see a later replacement of them, while references and vector pointers
  // follow the domain.
  return {d.NodeCount,
          d.State.spaceDimension == 2 ? 2 : 3,
          {&d.Vx, &d.Vy, &d.Vz},
          {&d.Vx_, &d.Vy_, &d.Vz_},
          {&d.Work1, &d.Work2, &d.Work3},
          {&d.WorkX, &d.WorkY, &d.WorkZ},
          {&d.MomentumRhsX, &d.MomentumRhsY, &d.MomentumRhsZ},
          d.Pr,
          d.Prc,
          d.PrFixed,
          d.Ps,
          d.Dn,
          d.Dn_,
          d.Cm,
          d.Tau,
          d.TauV,
          d.KVs,
          d.Vs,
          d.ElementSize,
          d.LumpedMass,
          d.InvLumpedMass,
          d.SystemMatrix.get(),
          d.MomentumMatrix.get(),
          d.MassMatrix.get(),
          d.LaplacianMatrix.get(),
          {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          d.DiffusionSolver.get(),
          {&d.FixedVx, &d.FixedVy, &d.FixedVz},
          d.FixedPr,
          d.NormalVelocityNodes,
          d.VelocityLineNodes,
          d.SymmetryNodes,
          d.SymmetryPlaneNodes,
          d.FreeTurbulenceNodes,
          d.FixedGradientVariables,
          d.ProblemValuesA,
          d.ProblemValuesB,
          d.EquationFlags[equation::Pseudoconcentration] != 0,
          d.VelocitySmoothing,
          d.SplitPressure != 0,
          d.NSPressStab != 0,
          d.IntegrationScheme == timescheme::CrankNicolson,
          d.Dt,
          d.InvDt,
          d.DtTheta,
          d.InvDtTheta,
          d.TauPMin,
          d.State};
}

// The smoothing of a solved component: its exempt set is the component's
// fixed set with the normal and line nodes.
void SmoothComponent(FluidDomain& d, const FlowSchemeView& v, int k)
{
  if (v.velocitySmoothing == 0)
    return;
  // The set is rebuilt for each component, since the prescribed nodes differ between them.
  // LargestChange reads it afterwards.
  v.exempt = *v.fixed[k];
  for (int i = 1; i <= v.nodeCount; ++i)
    if (v.normalVelocity.Test(i) || v.velocityLine.Test(i))
      v.exempt.Set(i);
  d.ImproveResults(*v.velocity[k], v.exempt, v.velocitySmoothing);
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
  const FlowSchemeView v = FlowSchemeOf(*this);
  // The qualification is needed because the member of the same name hides the free function.
  fluvane::SolveInitialPressure(v);
  if (run.pressureOriginGiven != 0 && run.pressureOrigin.Length() == 3)
    ShiftToPressureOrigin(v, {*GiveNodeX(1, 1), *GiveNodeY(1, 1), *GiveNodeZ(1, 1)});
}

void FluidDomain::SolveBasicPressure(int prepareOnly)
{
  TimeTable timer("Solving Basic Pressure");
  // The old forces are copied first because CalcVolumeForces writes into the same three vectors.
  const ReaVec old[3] = {MomentumRhsX, MomentumRhsY, MomentumRhsZ};
  CalcVolumeForces(MomentumRhsX, MomentumRhsY, MomentumRhsZ);
  if (prepareOnly != 0)
    return;
  const FlowSchemeView v = FlowSchemeOf(*this);
  SetBasicPressureVelocity(v, old);
  // The constraint acts on w between the two halves of the right-hand side, which depend on this
  // order.
  ConstrainVelocity(WorkX, WorkY, WorkZ);
  AddBasicPressureRhs(v);
  FixPressure(Work1);
  DiffusionSolver->SolveInPlace(Work1, Pr, *SystemMatrix, 1, "Pressure (Initial)", LumpedMass);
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
    const FlowSchemeView v = FlowSchemeOf(*this);
    // The components share one SystemMatrix here, while SolveMomentum rebuilds MomentumMatrix for
    // each.
    for (int k = 0; k < v.components; ++k) {
      *v.work[k] = *v.rhs[k];
      SolveUnknownFree(unknown::VelocityX + k, *v.velocity[k], *SystemMatrix, *v.work[k], k == 0 ? 1 : 0,
                       kVelocityNames[k]);
      SmoothComponent(*this, v, k);
    }
  }
  // The pressure system reads the velocity just solved, and the projection then needs the new
  // pressure, so the three steps keep this order.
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
  const FlowSchemeView v = FlowSchemeOf(*this);
  for (int k = 0; k < v.components; ++k) {
    SetComponentSystem(v, k);
    // The copy is taken before the solve, as the change is measured against it after smoothing.
    const ReaVec before(*v.velocity[k]);
    SolveUnknown(unknown::VelocityX + k, *v.velocity[k], *MomentumMatrix, *v.work[k], *v.fixed[k], kVelocityNames[k]);
    SmoothComponent(*this, v, k);
    RecordProblemValue(v, static_cast<std::uint32_t>(k + 1), LargestChange(v, k, before));
  }
  // The conditions follow the loop, so the recorded changes do not include what they alter.
  ImposeVelocityConditions();
  if (IntegrationScheme != timescheme::ForwardEuler)
    CalcVelocityBoundaries();
}

void FluidDomain::SolveFractionalStepPressure()
{
  if (EquationFlags[equation::FractionalStep] == 0)
    return;
  TimeTable timer("Solving Fractional Step Pressure");
  const FlowSchemeView v = FlowSchemeOf(*this);
  {
    PoolReaVec nu(static_cast<std::uint32_t>(NodeCount));
    EffectiveViscosity(nu);
    SetFractionalStepPressure(v, nu);
  }
  FixPressure(Work1);
  DiffusionSolver->Solve(Work1, Pr, *SystemMatrix, FixedPr, LumpedMass, 1, "Pressure");
  // The density follows the pressure and so is updated after the solve; the projection divides by
  // this new density.
  UpdateCompressibleDensity(v);
}

void FluidDomain::SolveFractionalStepProjection()
{
  if (EquationFlags[equation::FractionalStep] == 0)
    return;
  TimeTable timer("Solving Fractional Step Projection");
  // The increment is formed in a copy, so Pr keeps the full pressure.
  PoolReaVec change(Pr);
  SetProjectionIncrement(FlowSchemeOf(*this), change);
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
  const FlowSchemeView v = FlowSchemeOf(*this);
  const int substeps = ExplicitSubsteps(v);
  const double delta = DtTheta / substeps;
  {
    TimeTable assembling("Assembling System");
    BuildMomentumMatrix(false);
    for (int k = 0; k < 3; ++k)
      BuildNavierStokesRhs(*v.velocity[k], EmptyReaVec, *v.rhs[k], NSAdvecStab);
    CalcWallTerms(Work1, Work2, Work3);
    AddTransposedViscousTerm();
    // The assembled right-hand sides are kept in WorkX to WorkZ, from which each substep restores
    // Work1 to Work3.
    for (int k = 0; k < 3; ++k)
      *v.work[k] = *v.rhs[k];
  }
  TimeTable solving("Solving");
  PoolReaVec s(static_cast<std::uint32_t>(NodeCount));
  s.SetProduct(LumpedMass, Dn);
  // The matrix, b and s stay fixed over the substeps; only the velocity moves, with its conditions
  // imposed again after each advance.
  for (int step = 0; step < substeps; ++step) {
    AdvanceExplicitly(v, s, delta);
    ImposeVelocityConditions();
    for (int k = 0; k < 3; ++k)
      *v.rhs[k] = *v.work[k];
  }
  // The explicit advance measures no change, so both the current and the last values of the
  // velocity codes are cleared.
  for (std::uint32_t code = 1; code <= 3; ++code)
    ProblemValuesA[code] = ProblemValuesB[code] = 0.0;
}

void FluidDomain::SolveMomentumStokes()
{
  if (EquationFlags[equation::Stokes] == 0)
    return;
  TimeTable timer("Solving Momentum Stokes");
  const FlowSchemeView v = FlowSchemeOf(*this);
  SetStokesMatrix(v);
  BuildMassRhs(Vx_, EmptyReaVec, Work1);
  BuildMassRhs(Vy_, EmptyReaVec, Work2);
  BuildMassRhs(Vz_, EmptyReaVec, Work3);
  CalcWallTerms(Work1, Work2, Work3);
  SetStokesTau(v);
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
  const FlowSchemeView v = FlowSchemeOf(*this);
  SetPenaltyPressureSystem(v, epsilon);
  FixPressure(Work1);
  // The value recorded for the pressure is the one the solver returns.
  RecordProblemValue(v, 4, DiffusionSolver->Solve(Work1, Pr, *SystemMatrix, FixedPr, LumpedMass, 1, "Pressure"));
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
  // The wall terms are evaluated with Pr - Prc in place of the pressure. Restoring Pr from a copy,
  // and not by adding Prc back, avoids rounding differences.
  const ReaVec pressure(Pr);
  Pr -= Prc;
  CalcWallTerms(Work1, Work2, Work3);
  Pr = pressure;
  const FlowSchemeView v = FlowSchemeOf(*this);
  PoolReaVec before(static_cast<std::uint32_t>(NodeCount));
  SetExplicitVelocity(v, before);
  ImposeVelocityConditions();
  // The increment is taken after the conditions, so it measures the velocity that is kept.
  AddSpeedIncrement(v, before);
}

void FluidDomain::SolvePotentialPressure()
{
  if (EquationFlags[equation::SimplifiedEuler] == 0)
    return;
  TimeTable timer("Solving Potential Pressure");
  // This overwrites the domain's Tau, so it comes before the pressure solve.
  SetPotentialTau(FlowSchemeOf(*this));
  SolvePressure(0);
}

}  // namespace fluvane
