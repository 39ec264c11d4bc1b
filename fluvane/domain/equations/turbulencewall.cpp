// The strain-rate magnitude, the algebraic models, the wall values and the
// Van Driest damping of the eddy viscosity.
#include <algorithm>
#include <cmath>

#include "fluvane/domain/equations/turbulence.h"
#include "fluvane/domain/model/bodymesh.h"
#include "ground/base/clock.h"

namespace fluvane {

using namespace turbulence;

namespace {

// u* = sqrt(f |u|) per node, f the wall-friction coefficient the momentum
// step's wall terms left (0 without one).
ReaVec FrictionVelocity(const FluidDomain& d)
{
  ReaVec u(static_cast<std::uint32_t>(d.NodeCount), 0.0);
  if (d.WallCoefficient.Length() == 0)
    return u;
  ForEachNode(d, [&](std::uint32_t i) {
    const double speed = std::sqrt(d.Vx[i] * d.Vx[i] + d.Vy[i] * d.Vy[i] + d.Vz[i] * d.Vz[i]);
    u[i] = std::sqrt(d.WallCoefficient[i] * speed);
  });
  return u;
}

}  // namespace

void FluidDomain::CalcStrainRateInvariant(ReaVec& out)
{
  turbulence::CalcStrainRateInvariant(TurbulenceOf(*this), {&Vx, &Vy, &Vz}, out);
}

void FluidDomain::SolveSmagorinskyModel()
{
  if (EquationFlags[equation::Smagorinsky] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  CalcStrainRateInvariant(Vt);
  ForEachNode(*this, [&](std::uint32_t i) {
    const double l = std::min(0.17 * ElementSize[i], 0.41 * Ds[i]);
    Vt[i] *= l * l;
  });
  Clamp(State, Vt, kEddyViscosity);
}

void FluidDomain::SolveMixingLengthModel()
{
  if (EquationFlags[equation::MixingLength] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  CalcStrainRateInvariant(Vt);
  Vt *= TurbulenceWork;
  Clamp(State, Vt, kEddyViscosity);
}

void FluidDomain::SetTurbulenceWallValues()
{
  ReaVec frictionVelocity = FrictionVelocity(*this);
  ReaVec none;
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    if (FixTurbulenceOnBodies)
      body->SetWallTurbulence(EP, KE, OM, KT, Vt, frictionVelocity, KVs);
    else
      body->SetWallTurbulence(none, KE, none, none, none, frictionVelocity, KVs);
  }
  Clamp(State, KE, kKinetic);
  Clamp(State, KT, kKt);
  Clamp(State, EP, kEpsilon);
  Clamp(State, OM, kOmega);
  Clamp(State, Vt, kEddyViscosity);
}

void FluidDomain::CalcEddyViscosity(const ReaVec& frictionVelocity)
{
  // Without one, u* is that of the nearest wall node.
  ReaVec nearest;
  if (frictionVelocity.Length() == 0) {
    nearest.Resize(static_cast<std::uint32_t>(NodeCount));
    MapNodalVector(FrictionVelocity(*this), nearest);
  }
  const ReaVec& u = frictionVelocity.Length() > 0 ? frictionVelocity : nearest;
  ForEachNode(*this, [&](std::uint32_t i) {
    const double a = DampingExp(-Ds[i] * u[i] / (26.0 * KVs[i]));
    Vt[i] *= 0.2 * a * a;
  });
}

}  // namespace fluvane
