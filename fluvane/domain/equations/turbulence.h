#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "fluvane/base/reavec.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/turbulenceformulas.h"
#include "fluvane/functions/runstate.h"

namespace fluvane::turbulence {

// Entries of the variable limits and of the production limit factors.
enum Limit { kKinetic = 6, kEpsilon = 7, kOmega = 8, kKt = 9, kEddyViscosity = 11 };
enum Factor { kLk = 0, kLep = 1, kLer = 2, kLop = 3, kLor = 4, kLvp = 5, kLvr = 6 };

inline double MinLimit(Limit e)
{
  return ProgramRunState().minLimits[static_cast<std::size_t>(e)];
}
inline double MaxLimit(Limit e)
{
  return ProgramRunState().maxLimits[static_cast<std::size_t>(e)];
}
inline double Factor(Factor f)
{
  return ProgramRunState().productionLimits[static_cast<std::size_t>(f)];
}
inline void Clamp(ReaVec& v, Limit e)
{
  if (v.Length() > 0)
    v.limit(MaxLimit(e), MinLimit(e));
}

// Diffusivity, source and reaction coefficient of one turbulence equation.
struct Coefficients {
  explicit Coefficients(std::uint32_t n) : diffusivity(n, 0.0), source(n, 0.0), reaction(n, 0.0) {}
  ReaVec diffusivity, source, reaction;
};

// Source at most 0.5 phiMax / (theta dt), reaction at most that over phi.
void Cap(const FluidDomain& d, const ReaVec& phi, double phiMax, ReaVec& source, ReaVec& reaction);

// Result improvement of the diffusivity, then SystemMatrix and rhs of phi
// over its start-of-step values (elemental or nodal).
void Assemble(FluidDomain& d, const ReaVec& phi, const ReaVec& previous, ReaVec& diffusivity, const ReaVec& source,
              ReaVec& reaction, ReaVec& rhs);
// The rows of the prescribed nodes (identity, value phi) and of the other
// fixed-gradient nodes, and the in-place solve; the solution starts from
// phi. It is a heap vector: it lives across the solve.
ReaVec SolveRows(FluidDomain& d, const ReaVec& phi, ReaVec& rhs, const BitVec& prescribed, const BitVec* alsoPrescribed,
                 const std::string& text);
// Both.
ReaVec Solve(FluidDomain& d, const ReaVec& phi, const ReaVec& previous, Coefficients& c, const BitVec& prescribed,
             const BitVec* alsoPrescribed, const std::string& text);

// phi = the solution at the nodes of neither set, then clamped to limit e.
void CopyFree(const ReaVec& solution, ReaVec& phi, const BitVec& prescribed, const BitVec* alsoPrescribed, Limit e);

// Per node i (1-based) of the domain.
template <class F>
void ForEachNode(const FluidDomain& d, F f)
{
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(d.NodeCount); ++i)
    f(i);
}

// The k equation with per node the diffusivity D(i), the reaction R(i) and
// the production P limited to Lk (g(i) + c).
template <class Diffusivity, class Reaction, class Limit>
void SolveKineticEnergy(FluidDomain& d, Diffusivity D, Reaction R, Limit g, double c)
{
  Coefficients k(static_cast<std::uint32_t>(d.NodeCount));
  const double lk = Factor(kLk);
  ForEachNode(d, [&](std::uint32_t i) {
    k.diffusivity[i] = D(i);
    k.reaction[i] = R(i);
    k.source[i] = std::min(d.PK[i], lk * (g(i) + c));
  });
  d.SolveEddyKineticEnergy(k.diffusivity, k.source, k.reaction);
}

// (Dk v) / V for direction k (0, 1, 2) into g.
void Gradient(const FluidDomain& d, int k, const ReaVec& v, ReaVec& g);

}  // namespace fluvane::turbulence
