// Solving one nodal unknown: solve, prescribed values, limits, damping and
// the increment norm of the convergence test.
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "fluvane/domain/equations/solveunknown.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

// Steps after the solve; old holds the values before it, mask may be null.
void FinishUnknown(const UnknownSolveView& v, int code, ReaVec& x, const ReaVec& old, const BitVec* mask)
{
  const int i = GiveUnkIndex(code);
  // Codes 7 and 8 index other variables; the turbulence steps solve in place.
  assert(code <= 5);
  const RunState& run = v.run;
  const auto k = static_cast<std::size_t>(i);
  double h = run.convergenceNorms[k] * v.controlIncrement;
  if (run.maxIterations > 1 && run.iteration == 1)
    h = 1e100;
  const double lower = run.minLimits[k], upper = run.maxLimits[k], reference = run.referenceValues[k];
  const bool limited = lower != 1e100, damped = v.controlIncrement > 0.0;
  double* xv = x.Data();
  const double* ov = old.Data();
  const double* w = v.lumpedMass.Data();
  double norm = 0.0;
  for (std::uint32_t n = 0; n < x.Length(); ++n) {
    if (mask && mask->Test0(static_cast<int>(n))) {
      xv[n] = ov[n];
      continue;
    }
    if (limited) {
      if (xv[n] > upper)
        xv[n] = upper;
      else if (xv[n] < lower)
        xv[n] = lower;
    }
    if (damped) {
      const double change = xv[n] - ov[n], m = std::fabs(change) / reference;
      if (m > h)
        xv[n] = ov[n] + h * change / m;
    }
    norm += w[n] * std::fabs(xv[n] - ov[n]);
  }
  v.lastNorms[static_cast<std::uint32_t>(code)] = v.norms[static_cast<std::uint32_t>(code)];
  v.norms[static_cast<std::uint32_t>(code)] = norm;
}

// The start space of an unknown's solves, if it has one.
StartSpace* StartsOf(FluidDomain& d, int code)
{
  switch (code) {
    case unknown::VelocityX:
    case unknown::VelocityY:
    case unknown::VelocityZ:
      return &d.VelocityStarts[code - unknown::VelocityX];
    case unknown::Pressure:
      return &d.PressureStarts;
    default:
      return nullptr;
  }
}

// A right-hand side that is not finite has no solution to iterate to: x
// becomes not-a-number (the convergence test then reports the divergence)
// and b the values before. True when the solve is to run.
bool Solvable(ReaVec& x, ReaVec& b)
{
  for (const double v : b)
    if (!std::isfinite(v)) {
      b = x;
      x = std::numeric_limits<double>::quiet_NaN();
      return false;
    }
  return true;
}

}  // namespace

void SolveUnknown(const UnknownSolveView& v, int code, ReaVec& x, SparseMatrix& A, ReaVec& b, const BitVec* mask,
                  int refresh, const std::string& text)
{
  GiveUnkIndex(code);
  if (Solvable(x, b))
    v.solver->SolveInPlace(b, x, A, refresh, text, v.lumpedMass, v.starts);
  FinishUnknown(v, code, x, b, mask);
}

UnknownSolveView UnknownSolveOf(FluidDomain& d, int code)
{
  return {d.ConvectionDiffusionSolver.get(),
          StartsOf(d, code),
          d.LumpedMass,
          d.State,
          d.ControlIncrement,
          d.ProblemValuesA,
          d.ProblemValuesB};
}

void FluidDomain::SolveUnknown(int code, ReaVec& x, SparseMatrix& A, ReaVec& b, const BitVec& mask,
                               const std::string& text)
{
  fluvane::SolveUnknown(UnknownSolveOf(*this, code), code, x, A, b, &mask, 1, text);
}

void FluidDomain::SolveUnknownFree(int code, ReaVec& x, SparseMatrix& A, ReaVec& b, int refresh,
                                   const std::string& text)
{
  fluvane::SolveUnknown(UnknownSolveOf(*this, code), code, x, A, b, nullptr, refresh, text);
}

}  // namespace fluvane
