/*
 * Gives the nodal unknowns their start values and, in each step, carries them from the theta level
 * to the end of the step. SetInitialValues evaluates the initial-data functions and then the
 * properties, twice, since each may depend on the other. Each pass ends in UpdateUnknowns with
 * theta = 1, which there mainly copies the values to the start-of-step vectors. The turbulence
 * variables are derived once, after both passes, from k and the eddy length.
 */
#include <cstdint>
#include <utility>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/turbulenceformulas.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// nu_t, k-tau, epsilon, omega and the Spalart-Allmaras variable from k and the
// turbulence length L (TurbulenceWork), after raising both to 1e-14.
void SetInitialTurbulence(FluidDomain& d)
{
  const auto flag = [&d](equation::Flag k) { return d.EquationFlags[k] != 0; };
  d.TurbulenceWork.LimitMin(1e-14);
  d.KE.LimitMin(1e-14);
  // v_j = f(k_j, L_j).
  const auto fromK = [&d](ReaVec& v, auto f) {
    for (std::uint32_t j = 1; j <= d.KE.Length(); ++j)
      v[j] = f(d.KE[j], d.TurbulenceWork[j]);
  };
  fromK(d.Vt, CalcEddyViscosityFromK);
  if (flag(equation::KKt))
    fromK(d.KT, CalcKtFromK);
  if (flag(equation::KEpsilon) || flag(equation::KEpsilon2L))
    fromK(d.EP, [](double k, double L) { return CalcEpsilonFromK(k, L, 1e-14); });
  if (flag(equation::KOmega) || flag(equation::KOmegaSST))
    fromK(d.OM, [](double k, double L) { return CalcOmegaFromK(k, L, 1e-14); });
  // This needs the eddy viscosity found above, so Vt must be filled first.
  if (flag(equation::SpalartAllmaras))
    for (std::uint32_t j = 1; j <= d.Vc.Length(); ++j)
      d.Vc[j] = CalcSANuTilde(d.Vt[j], d.KVs[j]);
  // The start-of-step copies hold the same values.
  for (auto [v, previous] : {std::pair{&d.KE, &d.KE_}, std::pair{&d.KT, &d.KT_}, std::pair{&d.EP, &d.EP_},
                             std::pair{&d.OM, &d.OM_}, std::pair{&d.Vc, &d.Vc_}})
    if (previous->Length() > 0)
      *previous = *v;
  // Models without a kinetic-energy equation hold no k.
  if (flag(equation::SpalartAllmaras) || flag(equation::Smagorinsky) || flag(equation::BaldwinLomax))
    d.KE.Resize(0);
}

}  // namespace

// Nodes in held keep the value of their boundary condition. Without a function for the code, or
// with an empty vector, v stays as it is.
void FluidDomain::CalcInitialValue(int code, ReaVec& v, const BitVec& held)
{
  FluidFunction* f = InitialDataFunctions ? InitialDataFunctions->GiveFluidFunction(code) : nullptr;
  if (!f || v.Length() == 0)
    return;
  for (int j = 1; j <= NodeCount; ++j)
    if (!held.Test(j))
      v[static_cast<std::uint32_t>(j)] = f->EvaluateFluid(j);
}

void FluidDomain::SetInitialValues()
{
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  // The second pass sees the properties and variables of the first.
  for (int pass = 0; pass < 2; ++pass) {
    CalcInitialValue(unknown::VelocityX, Vx, FixedVx);
    CalcInitialValue(unknown::VelocityY, Vy, FixedVy);
    CalcInitialValue(unknown::VelocityZ, Vz, FixedVz);
    if (flag(equation::Pressure))
      CalcInitialValue(unknown::Pressure, Pr, FixedPr);
    if (flag(equation::Temperature))
      CalcInitialValue(unknown::Temperature, Tm, FixedTm);
    if (flag(equation::Turbulence)) {
      // No boundary condition gives these a value of its own.
      const BitVec none;
      CalcInitialValue(unknown::EddyLength, TurbulenceWork, none);  // the eddy length
      CalcInitialValue(unknown::EddyKineticEnergy, KE, none);
    }
    // Density comes before viscosity because KVs is their quotient.
    CalcNodalProperty(unknown::Density, Dn);
    if (flag(equation::Velocity)) {
      CalcNodalProperty(unknown::Viscosity, Vs);
      KVs.quotient(Vs, Dn, 1e-14);
    }
    if (flag(equation::Temperature)) {
      CalcNodalProperty(unknown::SpecificHeat, Cp);
      CalcNodalProperty(unknown::Conductivity, Kis);
    }
    if (flag(equation::Compressibility)) {
      CalcNodalProperty(unknown::Compressibility, Cm);
      Dn_ = Dn;
    }
    if (flag(equation::Energy))
      CalcNodalProperty(unknown::KineticEnergy, EN);
    UpdateUnknowns(1.0);
    InitialiseProblems();
  }
  // This waits for both passes because it overwrites the eddy length's floor and may empty KE,
  // which a later pass would then skip.
  if (flag(equation::Turbulence))
    SetInitialTurbulence(*this);
  // The three components are taken separately and may come from different nodes.
  State.referenceVelocityVector = {Vx.MaxAbsValue(), Vy.MaxAbsValue(), Vz.MaxAbsValue()};
}

void FluidDomain::UpdateUnknowns(double theta)
{
  const RunState& run = State;
  // u = E(u, previous, theta), clamped to the variable's limits when theta
  // < 1 and limit > 0, then kept as the previous value.
  const auto update = [&](ReaVec& u, ReaVec& previous, int limit) {
    if (u.Length() == 0 || previous.Length() == 0)
      return;
    u.Extrapolate(previous, theta);
    if (theta < 1 && limit > 0)
      u.limit(run.maxLimits[static_cast<std::size_t>(limit)], run.minLimits[static_cast<std::size_t>(limit)]);
    previous = u;
  };
  // Extrapolation can overshoot below zero: 0.1 falling to 0.04 at theta = 0.5 ends at -0.02,
  // which is raised to 1e-14.
  const auto floorAt = [&](ReaVec& u) {
    if (theta < 1)
      u.LimitMin(1e-14);
  };
  // Outflow changes the velocities first, so that the extrapolation and the stored copies include
  // it.
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    if (body->GiveWallType() == OutFBound)
      body->ApplyOutflow(Vx, Vy, Vz);
  update(Vx, Vx_, 0);
  for (auto [u, previous] : {std::pair{&Vy, &Vy_}, std::pair{&Vz, &Vz_}}) {
    if (u->Length() == 0 || previous->Length() == 0)
      continue;
    // Wall nodes keep their value.
    for (std::uint32_t i = 1; i <= u->Length(); ++i)
      if (!WallNodes.Test(static_cast<int>(i)) && theta < 1)
        (*u)[i] = (*u)[i] / theta + (theta - 1) / theta * (*previous)[i];
    *previous = *u;
  }
  // The pressure is copied as it stands, without extrapolation.
  if (Pr.Length() > 0 && Prc.Length() > 0)
    Prc = Pr;
  update(Dn, Dn_, 0);
  update(Tm, Tm_, 3);
  if (EN.Length() > 0 && EN_.Length() > 0) {
    EN.Extrapolate(EN_, theta);
    floorAt(EN);
    EN_ = EN;
  }
  if (Ps.Length() > 0 && Ps_.Length() > 0) {
    Ps.Extrapolate(Ps_, theta);
    // Redistancing sits between the extrapolation and the copy, so that Ps_ starts the next step
    // with the redistanced field.
    RedistancePseudoconcentration();
    Ps_ = Ps;
  }
  update(KE, KE_, 6);
  update(EP, EP_, 7);
  update(OM, OM_, 8);
  update(KT, KT_, 9);
  if (Vc.Length() > 0 && Vc_.Length() > 0) {
    Vc.Extrapolate(Vc_, theta);
    floorAt(Vc);
    Vc_ = Vc;
  }
}

}  // namespace fluvane
