// The strain-rate magnitude, the algebraic models, the wall values and the
// Van Driest damping of the eddy viscosity.
#include <algorithm>
#include <cmath>

#include "fluvane/domain/equations/turbulence.h"
#include "fluvane/domain/model/bodymesh.h"
#include "ground/base/clock.h"

namespace fluvane {

using namespace turbulence;

namespace turbulence {

// The models that take this view write the domain's own Vt, so their result is in place when they
// return.
EddyViscosityView EddyViscosityOf(FluidDomain& d)
{
  return {TurbulenceOf(d),  {&d.Vx, &d.Vy, &d.Vz}, d.KVs, d.Ds, d.ElementSize,
          d.TurbulenceWork, d.WallCoefficient,     d.Vt};
}

// The eddy viscosity vector first holds the strain-rate magnitude and is then scaled by l^2, so
// the order of the two steps matters.
void Smagorinsky(const EddyViscosityView& v)
{
  ReaVec& nut = v.eddyViscosity;
  CalcStrainRateInvariant(v.gradients, v.velocity, nut);
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(v.gradients.nodeCount); ++i) {
    // The wall takes over from the element size once it is near: size 0.1 and wall distance 0.02
    // give min(0.017, 0.0082) = 0.0082. On the wall itself l is 0, and only the clamp then sets
    // the value.
    const double l = std::min(0.17 * v.elementSize[i], 0.41 * v.wallDistance[i]);
    nut[i] *= l * l;
  }
  Clamp(v.gradients.run, nut, kEddyViscosity);
}

void MixingLength(const EddyViscosityView& v)
{
  CalcStrainRateInvariant(v.gradients, v.velocity, v.eddyViscosity);
  v.eddyViscosity *= v.length;
  Clamp(v.gradients.run, v.eddyViscosity, kEddyViscosity);
}

ReaVec FrictionVelocity(const EddyViscosityView& v, const ReaVec& wallSpeed)
{
  const auto n = static_cast<std::uint32_t>(v.gradients.nodeCount);
  ReaVec u(n, 0.0);
  // Without wall coefficients u* is zero everywhere, but the vector still has one entry per node,
  // so CalcEddyViscosity does not take it for a missing one.
  if (v.wallCoefficient.Length() == 0)
    return u;
  // A coefficient of 0.02 and a wall speed of 8 give u* = sqrt(0.16) = 0.4.
  for (std::uint32_t i = 1; i <= n; ++i)
    u[i] = std::sqrt(v.wallCoefficient[i] * wallSpeed[i]);
  return u;
}

void VanDriestDamping(const EddyViscosityView& v, const ReaVec& frictionVelocity)
{
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(v.gradients.nodeCount); ++i) {
    // The argument is -y+ / 26 with y+ = y u* / nu: y = 0.001, u* = 0.052 and nu = 1e-6 give y+ =
    // 52 and the argument -2. The factor is applied in place, so a second call on the same nu_t
    // damps it again.
    const double a = DampingExp(-v.wallDistance[i] * frictionVelocity[i] / (26.0 * v.viscosity[i]));
    v.eddyViscosity[i] *= 0.2 * a * a;
  }
}

BitVec HeldWallNodes(const ModelView& v)
{
  if (v.fixOnWalls)
    return v.WallNodes;
  BitVec held(static_cast<std::uint32_t>(v.rows.nodeCount));
  int cursor = 0;
  while (const BodyMesh* body = v.bodies.Next(cursor)) {
    if (!body->GivesWallValues())
      continue;
    int inBody = 0;
    // The marks are in domain numbering, which each node keeps under the body's numbering index.
    while (const Node* node = body->GiveNodes().Next(inBody))
      held.Set(node->number[body->GiveNumberingIndex()]);
  }
  return held;
}

void SetWallValues(const ModelView& v, const ReaVec& frictionVelocity)
{
  // Passed in place of epsilon, omega, k-tau and nu_t for a body that gives no wall values, so
  // that the domain's fields for these stay out of its reach; k is handed over in both cases.
  ReaVec none;
  int cursor = 0;
  while (BodyMesh* body = v.bodies.Next(cursor)) {
    // A wall law gives every variable its value at the wall (Launder &
    // Spalding 1974): a transport model holds omega, k-tau or nu~ there, and
    // a node at the law's y+ has epsilon = u*^3 / (0.41 y), not a zero flux.
    if (v.fixOnWalls || body->GivesWallValues())
      body->SetWallTurbulence(v.EP, v.KE, v.OM, v.KT, v.Vt, frictionVelocity, v.KVs);
    else
      body->SetWallTurbulence(none, v.KE, none, none, none, frictionVelocity, v.KVs);
  }
  const RunState& run = v.rows.run;
  // The limits are applied once, after the last body, and to the whole fields rather than to the
  // wall nodes alone.
  Clamp(run, v.KE, kKinetic);
  Clamp(run, v.KT, kKt);
  Clamp(run, v.EP, kEpsilon);
  Clamp(run, v.OM, kOmega);
  Clamp(run, v.Vt, kEddyViscosity);
}

}  // namespace turbulence

void FluidDomain::CalcStrainRateInvariant(ReaVec& out)
{
  turbulence::CalcStrainRateInvariant(TurbulenceOf(*this), {&Vx, &Vy, &Vz}, out);
}

void FluidDomain::SolveSmagorinskyModel()
{
  if (EquationFlags[equation::Smagorinsky] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  Smagorinsky(EddyViscosityOf(*this));
}

void FluidDomain::SolveMixingLengthModel()
{
  if (EquationFlags[equation::MixingLength] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  MixingLength(EddyViscosityOf(*this));
}

ReaVec FluidDomain::CalcFrictionVelocity()
{
  PoolReaVec speed(static_cast<std::uint32_t>(NodeCount));
  CalcWallSpeed(speed);
  return FrictionVelocity(EddyViscosityOf(*this), speed);
}

void FluidDomain::SetTurbulenceWallValues()
{
  SetWallValues(ModelOf(*this), CalcFrictionVelocity());
}

void FluidDomain::CalcEddyViscosity(const ReaVec& frictionVelocity)
{
  const EddyViscosityView view = EddyViscosityOf(*this);
  if (frictionVelocity.Length() > 0) {
    VanDriestDamping(view, frictionVelocity);
    return;
  }
  // Without one, u* is that of the nearest wall node.
  ReaVec nearest(static_cast<std::uint32_t>(NodeCount), 0.0);
  MapNodalVector(CalcFrictionVelocity(), nearest);
  VanDriestDamping(view, nearest);
}

}  // namespace fluvane
