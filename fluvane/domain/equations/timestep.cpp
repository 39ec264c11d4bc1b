// The time step of a fluid or solid domain's unknowns: new step, end of step,
// conditional boundary values, linked-node maps and the reference sizes of
// the convergence test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "fluvane/domain/equations/timestep.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// Takes a domain's unknowns into a time step and out of it. NewTimeStep sets the time factors,
// renews the function-driven boundary values and, for a fluid, the material fields, and then what
// depends on them; FinishTimeStep closes the step. HeldNodes ties the two together: Begin comes
// first, then the Hold calls, EnterHalfStep, and Restore at the end. CalcReferenceValues writes
// the reference sizes into the run state, speeds before pressure, because the pressure size is
// built from the speed. The arithmetic sits in free functions on a TimeStepView, which the
// domain's methods call with their own vectors.
std::uint32_t U(int i)
{
  return static_cast<std::uint32_t>(i);
}

// Densities below it divide as it, as in the kinematic viscosity.
constexpr double kDensityFloor = 1e-14;

// The kinematic pressure of the condition, Pr = PrFixed = p / rho.
void HoldPressure(FluidDomain& d, const FluidDomain::PrescribedPressure& c)
{
  // Without a density field the value is taken as it is. With one, p = 2000 at a density of 1000
  // is held as 2.
  const double rho = d.Dn.Length() > 0 ? std::max(d.Dn[U(c.node)], kDensityFloor) : 1.0;
  d.Pr[U(c.node)] = d.PrFixed[U(c.node)] = c.value / rho;
}

// Fatal below zero (or below the floor); the warning when exactly zero.
void CheckProperty(const ReaVec& v, const char* fatal, const char* nullWarning)
{
  // A property for which zero is acceptable, such as the viscosity, passes a null nullWarning and
  // raises nothing at zero.
  const double smallest = v.Min();
  if (smallest < 0.0)
    FatalError(fatal);
  if (nullWarning && smallest == 0.0)
    Warning(0, nullWarning);
}

}  // namespace

// The step is centred (theta = 0.5) only under Crank-Nicolson once the start-up flag is cleared;
// otherwise it is fully implicit. For dt = 0.1 the centred step gives dtTheta = 0.05, invDtTheta =
// 20 and invDt = 10. The time increment must not be zero, as both inverses divide by it.
TimeFactors StepTimeFactors(bool crankNicolson, const RunState& run)
{
  TimeFactors f{};
  f.theta = crankNicolson && run.startUpFlag == 0 ? 0.5 : 1.0;
  f.dt = run.timeIncrement;
  f.dtTheta = f.dt * f.theta;
  f.invDtTheta = 1.0 / f.dtTheta;
  f.invDt = 1.0 / f.dt;
  return f;
}

// Volume-weighted mean of each component. An empty component vector counts as zero.
// run.meanVelocity must already hold three entries, which NewTimeStep ensures before the call.
void SetMeanVelocity(const TimeStepView& v, double volume)
{
  for (std::uint32_t c = 1; c <= 3; ++c) {
    const ReaVec& u = *v.velocity[c - 1];
    v.run.meanVelocity[c] = u.Length() > 0 ? ReaVec::Dot(v.lumpedMass, u) / volume : 0.0;
  }
}

// Sets the largest nodal speed as reference velocity, and the mean speed beside it. Overwrites
// workY, so a caller must not keep anything there.
void SetReferenceSpeeds(const TimeStepView& v, double volume)
{
  RunState& run = v.run;
  v.workY.SetModule(*v.velocity[0], *v.velocity[1], *v.velocity[2]);
  double u = v.workY.Max();
  if (u < 1e-14) {
    // A fluid at rest gives no speed to scale with, so one is estimated from the reference length
    // and gravity. With length 1, dt = dtTheta = 0.1 and gravity 9.81 the candidates are 1 and
    // 1.962, and the larger is used. The closing 1e-14 keeps the result positive when both are
    // zero.
    u = std::max(0.1 * run.referenceLength / v.dt, 2.0 * run.gravityNorm * v.dtTheta) + 1e-14;
    run.meanSpeed = 1e-14;
  } else {
    ReaVec mean(3, 0.0);
    for (std::uint32_t c = 1; c <= 3; ++c)
      if (v.velocity[c - 1]->Length() > 0)
        mean[c] = ReaVec::Dot(v.lumpedMass, *v.velocity[c - 1]) / volume;
    run.meanSpeed = mean.Norm();
    // Opposite flows can cancel in the mean although the largest speed is not small. The floor
    // keeps both the mean speed and the mean vector from vanishing.
    if (run.meanSpeed < 1e-14)
      mean[1] = run.meanSpeed = 1e-14;
    run.meanVelocity = mean;
  }
  run.referenceVelocity = u;
}

// The volume factor puts the result on the scale of the increment norm, which SolveUnknown sums
// with the nodal volumes. SetReferenceSpeeds must run first, since both speeds read below come
// from it.
double VelocityReference(const TimeStepView& v, double volume)
{
  SetReferenceSpeeds(v, volume);
  RunState& run = v.run;
  const double u = run.referenceVelocity;
  if (v.meshMoves) {
    v.workX.SetModule(*v.meshVelocity[0], *v.meshVelocity[1], *v.meshVelocity[2]);
    const double s = 0.5 * (ReaVec::Dot(v.lumpedMass, v.workX) / volume / v.dtTheta + run.meanSpeed);
    return volume * (s >= 0.2 * u ? s : 0.2 * u);
  }
  // The mean speed counts unless it falls below a fifth of the largest speed. With volume 2,
  // largest speed 5 and mean 0.6, the floor 0.2 x 5 = 1 applies and the result is 2. The
  // moving-mesh branch keeps the same floor.
  return volume * (0.2 * u > run.meanSpeed ? 0.2 * u : run.meanSpeed);
}

// Takes the larger of the greatest pressure magnitude and the dynamic pressure. With magnitude 3,
// density 2 and reference velocity 2 the second, 0.5 x 2 x 4 = 4, is used. run.referenceVelocity
// must be current, so SetReferenceSpeeds comes before this.
double PressureReference(const ReaVec& pressure, const ReaVec& density, const RunState& run, double volume)
{
  const double u = run.referenceVelocity;
  return volume * std::max(pressure.MaxAbs() + 1e-14, 0.5 * density.MaxAbs() * u * u);
}

// Gives each node the value of the node it is linked to, and zero where the link is -1. Links (2,
// 2, -1) turn (5, 7, 9) into (7, 7, 0). Source and target must be different vectors, as a later
// node may read an entry that was already written.
void MapNodalVector(const IntVec& linkedNodes, const ReaVec& source, ReaVec& target)
{
  // Without links every node maps to none.
  for (std::uint32_t i = 1; i <= source.Length(); ++i) {
    const int k = linkedNodes.Length() > 0 ? linkedNodes[static_cast<int>(i)] : -1;
    target[i] = k == -1 ? 0.0 : source[U(k)];
  }
}

// Unlike MapNodalVector, leaves a node without a link, or linked to itself, as it was in target.
// Links (1, 1, -1) with source (5, 7, 9) write only node 2, which gets 5.
void CopyLinkedValues(const IntVec& linkedNodes, const ReaVec& source, ReaVec& target)
{
  // A first entry of -1 stands for a map without links, and the whole copy is skipped.
  if (linkedNodes.Length() == 0 || linkedNodes[1] == -1)
    return;
  for (std::uint32_t i = 1; i <= source.Length(); ++i) {
    const int k = linkedNodes[static_cast<int>(i)];
    if (k != static_cast<int>(i) && k != -1)
      target[i] = source[U(k)];
  }
}

namespace {

// The domain's view: its velocity, mesh velocity and work vectors.
TimeStepView TimeStepOf(FluidDomain& d)
{
  // The entries are matched by position, so their order must follow the fields of TimeStepView.
  // WorkX and WorkY are handed over as scratch space and lose their contents in the
  // reference-speed functions.
  return {{&d.Vx, &d.Vy, &d.Vz},
          {&d.Mx, &d.My, &d.Mz},
          d.LumpedMass,
          d.WorkX,
          d.WorkY,
          d.EquationFlags[equation::MeshDeformation] != 0,
          d.Dt,
          d.DtTheta,
          d.State};
}

}  // namespace

// The order matters. Boundary values come before the limits taken from them, density before the
// prescribed pressures and the kinematic viscosity that divide by it, and the viscosity before the
// wall distances that read it.
void FluidDomain::NewTimeStep()
{
  RunState& run = State;
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  const TimeFactors factors = StepTimeFactors(IntegrationScheme == timescheme::CrankNicolson, run);
  Theta = factors.theta;
  Dt = factors.dt;
  DtTheta = factors.dtTheta;
  InvDtTheta = factors.invDtTheta;
  InvDt = factors.invDt;
  HeldNodes.Begin(Theta);
  if (run.speedRampFlag) {
    const double f = run.velocityRatio;
    // Both time levels get the scaled velocity, so the ramp itself does not appear as a change
    // over the step. It precedes ApplyFunctionValues, so nodes driven by a varying function end at
    // their function value and not at a scaled one.
    for (auto [v, previous] : {std::pair{&Vx, &Vx_}, std::pair{&Vy, &Vy_}, std::pair{&Vz, &Vz_}}) {
      if (v->Length() == 0)
        continue;
      *v *= f;
      *previous = *v;
    }
    int cursor = 0;
    while (double* vn = NormalVelocity.Next(cursor))
      *vn *= f;
  }
  ApplyFunctionValues();
  CalcNodalPropertyBySet(unknown::Density, Dn);
  if (Dn.Min() < 1e-14)
    FatalError("Wrong fluid density field (Density < 0.0) found.\n\tCheck material data.");
  HoldPrescribedPressures();
  HoldSurfacePressure(DtTheta);
  if (flag(equation::Velocity)) {
    CalcNodalPropertyBySet(unknown::Viscosity, Vs);
    CheckProperty(Vs, "Wrong fluid viscosity field (Viscosity < 0.0) found.\n\tCheck material data.", nullptr);
    KVs.SetQuotient(Vs, Dn);
  }
  if (flag(equation::Temperature)) {
    CalcNodalPropertyBySet(unknown::SpecificHeat, Cp);
    CalcNodalPropertyBySet(unknown::Conductivity, Kis);
    CheckProperty(Cp, "Wrong specific heat field (Cp < 0.0) found.\n\tCheck material data.",
                  "Null specific heat found.\n\tCheck material data.");
    CheckProperty(Kis, "Wrong conductivity field (K < 0.0) found.\n\tCheck material data.",
                  "Null conductivity found.\n\tCheck material data.");
  }
  if (flag(equation::Compressibility)) {
    CalcNodalPropertyBySet(unknown::Compressibility, Cm);
    CheckProperty(Cm, "Wrong compressibility field (1/C^2 < 0.0) found.\n\tCheck material data.", nullptr);
    // Keeps the density at the start of the step, before any solve of this step changes the field.
    Dn_ = Dn;
  }
  if (flag(equation::Energy)) {
    CalcNodalPropertyBySet(unknown::KineticEnergy, EN);
    CheckProperty(EN, "Wrong energy field (Energy < 0.0) found.\n\tCheck material data.", nullptr);
  }
  ApplyConditionalFunctions();
  if (flag(equation::PhiProblems) || flag(equation::Species))
    CheckProblemsInitialData();
  if (flag(equation::Temperature)) {
    // These bounds are the clipping range of the temperature solve. They are read after the
    // function and conditional values are in place; taken earlier, they could exclude a new
    // boundary temperature and clip the free nodes beside it.
    run.maxLimits[3] = Tm.Max();
    run.minLimits[3] = Tm.Min();
  }
  HeldNodes.EnterHalfStep();
  UpdateWallDistances();
  if (PK.Length() > 0)
    CalcTurbulenceProduction(PK);
  if (Wc.Length() > 0)
    CalcVorticity(Wc);
  // SetMeanVelocity writes entries 1 to 3 in place, so the vector has to be sized before the first
  // call.
  if (run.meanVelocity.Length() == 0)
    run.meanVelocity = ReaVec(3, 1e-14);
  SetMeanVelocity(TimeStepOf(*this), run.totalFluidVolume);
  if (run.time > 0.0) {
    // Warns when the mean flow would cross the domain's diagonal in fewer than about 25 lengths of
    // DtTheta. With diagonal 1 and mean speed 1, DtTheta = 0.05 gives 20 and warns, while 0.02
    // gives 50 and does not. The call above renews only the mean components, not meanSpeed.
    const double diagonal = (MaxCoordinates - MinCoordinates).Norm();
    if (diagonal > 1e-14 && diagonal / (run.meanSpeed * DtTheta + 1e-14) < 25)
      Warning(3, "Found (Velocity x Time_Increment) too high.\n\t",
              "Time Increment may be too high for this analysis.");
  }
}

// Stores p itself and not p / rho, so HoldPrescribedPressures can divide by the density of each
// new step. If a node is prescribed twice, both entries stay in the list and the later one wins,
// as they are applied in order.
void FluidDomain::PrescribePressure(int node, double p)
{
  FixedPr.Set(node);
  PrescribedPressures.push_back({node, p});
  HoldPressure(*this, PrescribedPressures.back());
}

// Passes over nodes that a conditional function has freed since, and nodes whose pressure a
// function drives, so that a stored constant does not overwrite either.
void FluidDomain::HoldPrescribedPressures()
{
  for (const PrescribedPressure& c : PrescribedPressures)
    if (FixedPr.Test(c.node) && !FunctionPr.Test(c.node))
      HoldPressure(*this, c);
}

void FluidDomain::ApplyFunctionValues()
{
  if (!InitialDataFunctions)
    return;
  struct Entry {
    int code;
    ReaVec* current;
    ReaVec* kept;
    const BitVec* bits;
    bool active;
  };
  // The velocities are active even without a velocity equation, because a prescribed flow still
  // needs its function values. A component without storage drops out by its zero length.
  for (const Entry& e :
       {Entry{unknown::VelocityX, &Vx, &Vx_, &FunctionVx, true},
        Entry{unknown::VelocityY, &Vy, &Vy_, &FunctionVy, true},
        Entry{unknown::VelocityZ, &Vz, &Vz_, &FunctionVz, true},
        Entry{unknown::Pressure, &Pr, &Prc, &FunctionPr, EquationFlags[equation::Pressure] != 0},
        Entry{unknown::Temperature, &Tm, &Tm_, &FunctionTm, EquationFlags[equation::Temperature] != 0}}) {
    FluidFunction* f = InitialDataFunctions->GiveFluidFunction(e.code);
    if (!f || !e.active || e.current->Length() == 0)
      continue;
    const bool varies = f->IsVariable() != 0;
    for (int i = 1; i <= NodeCount; ++i) {
      if (!e.bits->Test(i))
        continue;
      // A varying function is evaluated anew and held. A constant one needs no evaluation: the
      // node just takes its kept value back.
      if (varies)
        HoldBoth(*e.current, *e.kept, i, f->EvaluateFluid(i), e.current == &Pr);
      else
        (*e.current)[U(i)] = (*e.kept)[U(i)];
    }
  }
}

// Outside the preparing mode the previous level is set to g as well. An extrapolation to 2 g - u_n
// then returns g itself, since u_n = g.
void FluidDomain::HoldBoth(ReaVec& u, ReaVec& previous, int node, double g, bool sameLevel)
{
  HeldNodes.Hold(u, previous, node, g, sameLevel);
  if (!HeldNodes.Preparing())
    previous[U(node)] = g;
}

void FluidDomain::UpdateWallDistances()
{
  if (BodyMeshes.Count() == 0)
    return;
  // The coupling functions are added for every body, even when the wall-distance part below is
  // skipped.
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->AddCouplingFunctions();
  // Without a velocity equation there is no wall law to shift the distance.
  if (Ds.Length() == 0 || LinkedNodes.Length() == 0 || WallCoefficient.Length() == 0)
    return;
  CalcWallSpeed(WorkX);
  WorkY.SetProduct(WallCoefficient, WorkX);
  WorkY.sqroot();
  // The new distances are built in a copy because the shift of the linked nodes below needs the
  // old ones in Ds.
  WorkZ = Ds;
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->SetWallDistance(WorkZ, WorkY, KVs);
  for (int i = 1; i <= NodeCount; ++i) {
    const int k = LinkedNodes[i];
    // A linked node moves by as much as its wall node did. If the wall node goes from 0.01 to
    // 0.015, a node at 0.11 ends at 0.115.
    if (k != i && k != -1)
      WorkZ[U(i)] += WorkZ[U(k)] - Ds[U(k)];
  }
  Ds = WorkZ;
}

void SolidDomain::NewTimeStep()
{
  const TimeFactors factors = StepTimeFactors(IntegrationScheme == timescheme::CrankNicolson, State);
  Theta = factors.theta;
  Dt = factors.dt;
  DtTheta = factors.dtTheta;
  InvDtTheta = factors.invDtTheta;
  TauVMax = MaxTauVRatio * DtTheta;
  // The floor keeps the lower bounds positive even for a ratio of zero.
  TauVMin = std::max(MinTauVRatio * DtTheta, 1e-14);
  TauPMax = MaxTauPRatio * DtTheta;
  TauPMin = std::max(MinTauPRatio * DtTheta, 1e-14);
  HeldNodes.Begin(Theta);
  // Function-driven boundary values of the new time, in the current values.
  const auto refresh = [this](int code, ReaVec& v, ReaVec& previous, const BitVec& driven) {
    FluidFunction* f = InitialDataFunctions ? InitialDataFunctions->GiveFluidFunction(code) : nullptr;
    if (!f || v.Length() == 0 || f->IsVariable() == 0)
      return;
    for (int i = 1; i <= NodeCount; ++i)
      if (driven.Test(i))
        HeldNodes.Hold(v, previous, i, f->EvaluateFluid(i), &v == &Pr);
  };
  if (EquationFlags[equation::Velocity]) {
    refresh(unknown::VelocityX, Vx, Vx_, FunctionVx);
    refresh(unknown::VelocityY, Vy, Vy_, FunctionVy);
    refresh(unknown::VelocityZ, Vz, Vz_, FunctionVz);
  }
  if (EquationFlags[equation::Pressure])
    refresh(unknown::Pressure, Pr, Prc, FunctionPr);
  if (EquationFlags[equation::Temperature])
    refresh(unknown::Temperature, Tm, Tm_, FunctionTm);
  MaterialFields(true);
  HoldPrescribedPressures();
  if (HeldNodes.Preparing()) {
    // The step starts from u_n as the last one ended: no extrapolation
    // here, which would carry the held nodes to 2 g - u_n.
    ApplyConditionalFunctions();
    CheckProblemsInitialData();
  } else {
    UpdateUnknowns(Theta);
    CheckProblemsInitialData();
    UpdateProblems(Theta);
  }
  WidenTemperatureRange();
  HeldNodes.EnterHalfStep();
}

// Restore has to follow UpdateUnknowns, whose extrapolation would otherwise leave its mark on the
// held nodes. All bodies store their previous state before any coupling function is sent, and the
// domain sends its own before the bodies do.
void FluidDomain::FinishTimeStep()
{
  UpdateMesh(Theta);
  UpdateUnknowns(Theta);
  HeldNodes.Restore();
  ImposeMovedBodyVelocities();
  if (EquationFlags[equation::PhiProblems] != 0 || EquationFlags[equation::Species] != 0)
    UpdateProblems(Theta);
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->StorePrevious();
  SendCouplingFunctions();
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->SendCouplingFunctions();
}

void FluidDomain::ApplyConditionalFunctions()
{
  if (!ConditionalFunctions)
    return;
  // Function k decides (c > 0 fixes, c < 0 frees, 0 leaves), the initial
  // function k gives the value, held in u (with u_n, HoldBoth; the
  // pressure's p* is of the same level) and stored in the pressure's fixed
  // values.
  const auto apply = [this](int k, const BitVec& conditional, BitVec& fixed, ReaVec& u, ReaVec& previous,
                            ReaVec* fixedValues) {
    // The three velocity components share one set of conditional nodes, but each has its own
    // deciding function and its own fixed set, so a node can be fixed in one direction and free in
    // another.
    FluidFunction* decide = ConditionalFunctions->GiveFluidFunction(k);
    if (!decide || conditional.IsEmpty())
      return;
    FluidFunction* value = InitialDataFunctions ? InitialDataFunctions->GiveFluidFunction(k) : nullptr;
    for (int i = 1; i <= NodeCount; ++i) {
      if (!conditional.Test(i))
        continue;
      const double c = decide->EvaluateFluid(i);
      // Without a value function the node is fixed at whatever it holds now. Freeing clears only
      // the flag, and the value stays as the start for the solve. A c that is not a number fails
      // both comparisons and changes nothing.
      if (c > 0.0) {
        fixed.Set(i);
        if (value) {
          const double x = value->EvaluateFluid(i);
          if (fixedValues && fixedValues->Length() > 0)
            (*fixedValues)[U(i)] = x;
          if (u.Length() > 0 && previous.Length() > 0)
            HoldBoth(u, previous, i, x, &u == &Pr);
        }
      } else if (c < 0.0) {
        fixed.Clear(i);
      }
    }
  };
  apply(unknown::VelocityX, ConditionalV, FixedVx, Vx, Vx_, nullptr);
  apply(unknown::VelocityY, ConditionalV, FixedVy, Vy, Vy_, nullptr);
  apply(unknown::VelocityZ, ConditionalV, FixedVz, Vz, Vz_, nullptr);
  apply(unknown::Pressure, ConditionalPr, FixedPr, Pr, Prc, &PrFixed);
  apply(unknown::Temperature, ConditionalTm, FixedTm, Tm, Tm_, nullptr);
}

void FluidDomain::MapNodalVector(const ReaVec& source, ReaVec& target)
{
  fluvane::MapNodalVector(LinkedNodes, source, target);
}

void FluidDomain::CopyLinkedValues(const ReaVec& source, ReaVec& target)
{
  fluvane::CopyLinkedValues(LinkedNodes, source, target);
}

double FluidDomain::VelocityReference(double volume)
{
  return fluvane::VelocityReference(TimeStepOf(*this), volume);
}

double FluidDomain::PressureReference(double volume) const
{
  return fluvane::PressureReference(Pr, Dn, State, volume);
}

// Each size carries the volume so that it compares with the volume-weighted increment norms. The
// velocity branch comes first, because PressureReference reads the reference velocity that either
// of its paths sets.
void FluidDomain::CalcReferenceValues()
{
  RunState& run = State;
  const double volume = run.totalFluidVolume;
  if (run.assemblingType != assembling::Elemental)
    CalcConvectiveMatrixes(Vx, Vy, Vz);
  // A prescribed flow that no equation solves still sets the reference
  // speed: it scales the stabilisation of the transported scalars.
  if (EquationFlags[equation::Velocity] != 0)
    run.referenceValues[1] = VelocityReference(volume);
  else
    SetReferenceSpeeds(TimeStepOf(*this), volume);
  if (EquationFlags[equation::Pressure] != 0)
    run.referenceValues[2] = PressureReference(volume);
  // With volume 2 and a largest magnitude of 300 the size is 300. A uniform change of 3 has the
  // norm 6, a relative change of 0.02. The small addend keeps the size above zero for a zero
  // field.
  if (EquationFlags[equation::Temperature] != 0)
    run.referenceValues[3] = volume * (0.5 * Tm.MaxAbs() + 1e-14);
  // The smallest element size serves as the floor, so a vanishing field still gives a usable
  // scale.
  if (EquationFlags[equation::Transpiration] != 0)
    run.referenceValues[12] = volume * std::max(Bt.MaxAbs(), run.minElementSize);
}

}  // namespace fluvane
