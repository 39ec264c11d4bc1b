// The strain-rate magnitude, the algebraic models, the wall values and the
// Van Driest damping of the eddy viscosity.
#include <algorithm>
#include <cmath>

#include "fluvane/base/clock.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/equations/turbulence.h"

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
  const auto n = static_cast<std::uint32_t>(NodeCount);
  const ReaVec* const velocity[3] = {&Vx, &Vy, &Vz};
  // g[r][c] = d u_r / d x_c.
  ReaVec g[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      g[r][c].Resize(n);
      Gradient(*this, c, *velocity[r], g[r][c]);
    }
  if (out.Length() != n)
    out.Resize(n);
  ForEachNode(*this, [&](std::uint32_t i) {
    double s = 0.0;
    for (int r = 0; r < 3; ++r)
      s += g[r][r][i] * g[r][r][i];
    s *= 2.0;
    for (const auto& [r, c] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
      const double shear = g[r][c][i] + g[c][r][i];
      s += shear * shear;
    }
    out[i] = std::sqrt(s);
  });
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
  Clamp(Vt, kEddyViscosity);
}

void FluidDomain::SolveMixingLengthModel()
{
  if (EquationFlags[equation::MixingLength] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  CalcStrainRateInvariant(Vt);
  Vt *= TurbulenceWork;
  Clamp(Vt, kEddyViscosity);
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
  Clamp(KE, kKinetic);
  Clamp(KT, kKt);
  Clamp(EP, kEpsilon);
  Clamp(OM, kOmega);
  Clamp(Vt, kEddyViscosity);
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
