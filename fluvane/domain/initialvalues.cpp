/*
 * Gives the nodal fields of a fluid domain their starting values and carries them over as previous
 * values. SetInitialValues evaluates the initial data functions, computes the properties that the
 * equation flags ask for, and then calls UpdateUnknowns with theta 1. With theta below 1,
 * UpdateUnknowns also extrapolates fields and bounds some of them before it stores them. Empty
 * fields get neither initial values nor an update.
 */
#include <cstdint>

#include "fluvane/base/error.h"
#include "fluvane/domain/bodymesh.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {

void FluidDomain::SetInitialValues()
{
  const auto flag = [this](int k) { return EquationFlags[k] != 0; };
  const auto initial = [this](int code, ReaVec& v) {
    // A missing function or an empty field leaves v as it is. Nodes count from 1, so a non-empty
    // field needs at least NodeCount entries.
    FluidFunction* f = InitialDataFunctions ? InitialDataFunctions->GiveFluidFunction(code) : nullptr;
    if (!f || v.Length() == 0)
      return;
    for (int j = 1; j <= NodeCount; ++j)
      v[static_cast<std::uint32_t>(j)] = f->EvaluateFluid(j);
  };
  // The second pass sees the properties and variables of the first.
  for (int pass = 0; pass < 2; ++pass) {
    initial(1, Vx);
    initial(2, Vy);
    initial(3, Vz);
    if (flag(2))
      initial(4, Pr);
    if (flag(3))
      initial(5, Tm);
    if (flag(5)) {
      initial(20, TurbulenceWork);  // the eddy length
      initial(7, KE);
    }
    CalcNodalProperty(21, Dn);
    if (flag(1)) {
      CalcNodalProperty(18, Vs);
      KVs.quotient(Vs, Dn, 1e-14);
    }
    if (flag(3)) {
      CalcNodalProperty(23, Cp);
      CalcNodalProperty(24, Kis);
    }
    if (flag(9)) {
      CalcNodalProperty(22, Cm);
      Dn_ = Dn;
    }
    if (flag(6))
      CalcNodalProperty(11, EN);
    // Theta 1 turns u / theta + (theta - 1) / theta * previous into u, so this call clamps nothing
    // and only makes the previous values equal the current ones.
    UpdateUnknowns(1.0);
    InitialiseProblems();
  }
  // nu_t, k-tau, epsilon, omega and the Spalart-Allmaras variable from k
  // and the eddy length come with the turbulence models.
  if (flag(5))
    FatalError("FluidDomain::SetInitialValues: turbulence formulas not implemented yet");
  ProgramRunState().referenceVelocityVector = {Vx.MaxAbsValue(), Vy.MaxAbsValue(), Vz.MaxAbsValue()};
}

void FluidDomain::UpdateUnknowns(double theta)
{
  const RunState& run = ProgramRunState();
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
  const auto floorAt = [&](ReaVec& u) {
    if (theta < 1)
      u.LimitMin(1e-14);
  };
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    if (body->GiveWallType() == OutFBound)
      body->ApplyOutflow(Vx, Vy, Vz);
  // Limit 0 means unclamped, as for Vx and Dn. Tm uses entry 3 of the limit tables, and KE, EP, OM
  // and KT use entries 6 to 9.
  update(Vx, Vx_, 0);
  // With theta 0.5, a value of 3 and a previous value of 1 give 3 / 0.5 - 1 = 5, the same as 1 +
  // (3 - 1) / 0.5. Theta must not be 0.
  for (auto [u, previous] : {std::pair{&Vy, &Vy_}, std::pair{&Vz, &Vz_}}) {
    if (u->Length() == 0 || previous->Length() == 0)
      continue;
    // Wall nodes keep their value.
    for (std::uint32_t i = 1; i <= u->Length(); ++i)
      if (!WallNodes.Test(static_cast<int>(i)) && theta < 1)
        (*u)[i] = (*u)[i] / theta + (theta - 1) / theta * (*previous)[i];
    *previous = *u;
  }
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

void FluidDomain::RedistancePseudoconcentration()
{
  FatalError("FluidDomain::RedistancePseudoconcentration: not implemented yet");
}

}  // namespace fluvane
