// Result improvement: smoothing of solved fields by mass-weighted averages,
// discontinuity-capturing diffusivity and oscillation indicators (the
// automatic switch of the explicit stabilisation sits beside the transport
// systems that use it).
#include <algorithm>
#include <cmath>

#include "fluvane/domain/equations/improve.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

// Compares magnitudes only, so a sign change alone goes unseen: 3 against 1 gives 2 / 4 = 0.5, but
// 1 against -1 gives 0. The result stays within 0 and 1, and the 1e-14 makes two zeros give 0
// instead of dividing by zero.
double RelativeDifference(double a, double b)
{
  return std::fabs((std::fabs(a) - std::fabs(b)) / (std::fabs(a) + std::fabs(b) + 1e-14));
}

// Effective diffusivity of ImproveResult (weighted: w given, threshold
// 1e-5, no level-5 step).
void Improve(const ImprovementView& v, const ReaVec& phi, const ReaVec* w, ReaVec& diffusivity, const ReaVec& s,
             ReaVec& e, int level)
{
  if (level < 1) {
    e = diffusivity;
    return;
  }
  const RunState& run = v.run;
  // The threshold scales with the field's largest magnitude over the largest element size, so the
  // test for a flat gradient does not depend on the units of phi.
  const double epsilon = (w ? 1e-5 : 1e-6) * phi.MaxAbs() / run.maxElementSize;
  static constexpr double kWeights[6][2] = {{0.25, 0}, {0.5, 0}, {1.0, 0}, {1.0, 0.5}, {2.0, 1.0}, {1.0, 1.0}};
  // Levels above 6 use the last row. An empty s switches the source part off through beta, so s is
  // then never indexed.
  const double alpha = kWeights[std::min(level, 6) - 1][0];
  const double beta = s.Length() == 0 ? 0.0 : kWeights[std::min(level, 6) - 1][1];
  const SparseMatrix* const* D = v.gradient;
  const ReaVec* const* u = v.velocity;
  const ReaVec* const* m = v.meshDisplacement;
  for (std::uint32_t i = 0; i < phi.Length(); ++i) {
    double grad[3], norm2 = 0.0, along = 0.0;
    for (int c = 0; c < 3; ++c) {
      // The matrix row gives an integrated derivative; the inverse lumped mass turns it into a
      // nodal one. The third matrix is read in 2D as well, so it must exist there.
      grad[c] = D[c]->RowProduct(static_cast<int>(i), phi) * v.invLumpedMass.Data()[i];
      norm2 += grad[c] * grad[c];
      if (u[c]->Length() != 0)
        along += u[c]->Data()[i] * grad[c];
      // Displacement over theta dt is the mesh velocity; subtracting it leaves convection relative
      // to the moving mesh.
      if (m[c] && m[c]->Length() != 0)
        along -= m[c]->Data()[i] * v.invDtTheta * grad[c];
    }
    const double norm = std::sqrt(norm2), di = diffusivity.Data()[i];
    // In a nearly flat field the direction of the gradient means nothing, so the node keeps its
    // given diffusivity.
    if (norm <= epsilon) {
      e.Data()[i] = di;
      continue;
    }
    const double f = run.spaceDimension == 3 ? 0.5 : v.nodeOrder.Data()[i] == 1 ? 0.35 : 0.17;
    // Only the velocity component along the gradient counts; flow parallel to the contours of phi
    // adds nothing. At level 3 in 2D, with node order 1, no weight, speed 2 and h = 0.1, the value
    // is 0.35 x 1 x 2 x 0.1 = 0.07.
    const double speed = std::fabs(along) / (norm + 1e-14), h = v.elementSize.Data()[i];
    const double convective = alpha * speed * (w ? w->Data()[i] : 1.0) * h;
    const double value = f * ((beta != 0.0 ? beta * h * h * s.Data()[i] : 0.0) + convective);
    // The captured diffusivity can raise the given one but never lower it.
    e.Data()[i] = std::max(value, di);
  }
  // Changes the input diffusivity after e has been computed from its old values; the limit is its
  // mass-weighted mean.
  if (!w && level == 5) {
    double weighted = 0.0;
    for (std::uint32_t i = 0; i < diffusivity.Length(); ++i)
      weighted += v.lumpedMass.Data()[i] * diffusivity.Data()[i];
    diffusivity.LimitMin(weighted / v.lumpedMass.Sum());
  }
}

}  // namespace

void ImproveResults(const ImprovementView& v, ReaVec& u, const BitVec& skip, int level)
{
  TimeTable timer("Improving Results");
  if (level == 0)
    return;
  // A higher level lowers the threshold, from 0.24 at level 1 to 0.06 at level 4, and allows more
  // passes. Above level 4 it is zero and every node not skipped takes its average.
  const double t = level > 4 ? 0.0 : 0.3 - 0.06 * level;
  for (int pass = 0; pass < level; ++pass) {
    // New values collect in c while u stays unchanged, so the result of a pass does not depend on
    // the order of the nodes.
    PoolReaVec c(u), average(u.Length());
    v.mass->Multiply(u, average);
    average *= v.invLumpedMass;
    bool changed = false;
    for (std::uint32_t i = 0; i < u.Length(); ++i) {
      if (skip.Test0(static_cast<int>(i)))
        continue;
      const double a = average.Data()[i];
      if (t < 1e-14)
        c.Data()[i] = a;
      else if (RelativeDifference(a, u.Data()[i]) > t) {
        c.Data()[i] = a;
        changed = true;
      }
    }
    u = c;
    if (!changed)
      break;
  }
}

void CalcOscillationIndicator(const ImprovementView& v, const ReaVec& u, ReaVec& indicator, int level)
{
  if (level <= 0)
    return;
  if (level >= 10) {
    indicator = 1.0;
    return;
  }
  indicator = 0.0;
  // k stretches the range from t to 1 onto 0 to 1: at level 3, t = 0.26 and r = 0.63 gives 0.37 /
  // 0.74 = 0.5. From level 6 on t is negative, so even a smooth node gets a positive indicator.
  const double t = 0.65 - 0.13 * level, k = 1.0 / (1.0 - t);
  for (int i = 0; i < static_cast<int>(u.Length()); ++i) {
    const int* columns = v.mass->RowColumns(i);
    const double* values = v.mass->RowValues(i);
    double sum = 0.0, weight = 0.0;
    for (int p = 0; p < v.mass->RowLength(i); ++p) {
      // The node's own diagonal entry takes part in this average, unlike in SmoothResult.
      sum += values[p] * u.Data()[columns[p]];
      weight += values[p];
    }
    const double r = RelativeDifference(sum / (1e-14 + weight), u.Data()[i]);
    if (r > t)
      indicator.Data()[i] = k * (r - t);
  }
}

void AddSmoothingTerm(const ImprovementView& v, const ReaVec& u, ReaVec& d, int level)
{
  if (level == 0)
    return;
  PoolReaVec indicator(u.Length());
  CalcOscillationIndicator(v, u, indicator, level);
  for (std::uint32_t i = 0; i < d.Length(); ++i) {
    const double h = v.elementSize.Data()[i];
    // Adds to d a diffusivity of h^2 / (2 theta dt) scaled by the indicator: h = 0.1, 1 / (theta
    // dt) = 10 and indicator 1 add 0.05.
    d.Data()[i] += 0.5 * h * h * indicator.Data()[i] * v.invDtTheta;
  }
}

void ImproveResult(const ImprovementView& v, const ReaVec& phi, ReaVec& d, const ReaVec& s, ReaVec& e, int level)
{
  Improve(v, phi, nullptr, d, s, e, level);
}

void ImproveResultWeighted(const ImprovementView& v, const ReaVec& phi, const ReaVec& w, ReaVec& d, const ReaVec& s,
                           ReaVec& e, int level)
{
  Improve(v, phi, &w, d, s, e, level);
}

void SmoothResult(const ImprovementView& v, const ReaVec& u, ReaVec& indicator)
{
  TimeTable timer("Improving Results");
  for (int i = 0; i < static_cast<int>(u.Length()); ++i) {
    double sum = 0.0, weight = 0.0;
    for (int p = *v.mass->RowPointer(i); p < *v.mass->RowPointer(i + 1); ++p) {
      const int j = *v.mass->ColumnIndex(p);
      // Leaving out the diagonal compares the node with its neighbours alone, so a lone peak does
      // not soften its own average.
      if (j == i)
        continue;
      sum += *v.mass->Value(p) * u.Data()[j];
      weight += *v.mass->Value(p);
    }
    const double a = std::fabs(sum / weight), ui = std::fabs(u.Data()[i]);
    // Relative differences up to 0.5 count as smooth; the rest is doubled to fill 0 to 1. A node
    // at 7 among neighbours averaging 1 has 6 / 8 = 0.75 and gets 0.5.
    const double r = std::fabs((a - ui) / (a + ui + 1e-14)) - 0.5;
    indicator.Data()[i] = r > 0.0 ? 2.0 * r : 0.0;
  }
}

// The domain's result improvement over its own matrices and fields.
namespace {

ImprovementView ImprovementOf(FluidDomain& d)
{
  // Without mesh deformation the displacements are passed as null, which makes Improve leave out
  // the mesh velocity whatever those fields hold.
  const bool moving = d.EquationFlags[equation::MeshDeformation] != 0;
  return {d.MassMatrix.get(),    {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          {&d.Vx, &d.Vy, &d.Vz}, {moving ? &d.Mx : nullptr, moving ? &d.My : nullptr, moving ? &d.Mz : nullptr},
          d.LumpedMass,          d.InvLumpedMass,
          d.ElementSize,         d.NodeOrder,
          d.InvDtTheta,          d.State};
}

}  // namespace

void FluidDomain::ImproveResults(ReaVec& u, const BitVec& skip, int level)
{
  // The namespace qualifier is needed: inside the class the bare name would find this member and
  // hide the free function.
  fluvane::ImproveResults(ImprovementOf(*this), u, skip, level);
}

void FluidDomain::CalcOscillationIndicator(const ReaVec& u, ReaVec& indicator, int level)
{
  fluvane::CalcOscillationIndicator(ImprovementOf(*this), u, indicator, level);
}

void FluidDomain::AddSmoothingTerm(const ReaVec& u, ReaVec& d, int level)
{
  fluvane::AddSmoothingTerm(ImprovementOf(*this), u, d, level);
}

void FluidDomain::ImproveResult(const ReaVec& phi, ReaVec& d, const ReaVec& s, ReaVec& e, int level)
{
  fluvane::ImproveResult(ImprovementOf(*this), phi, d, s, e, level);
}

void FluidDomain::ImproveResultWeighted(const ReaVec& phi, const ReaVec& w, ReaVec& d, const ReaVec& s, ReaVec& e,
                                        int level)
{
  fluvane::ImproveResultWeighted(ImprovementOf(*this), phi, w, d, s, e, level);
}

void FluidDomain::SmoothResult(const ReaVec& u, ReaVec& indicator)
{
  fluvane::SmoothResult(ImprovementOf(*this), u, indicator);
}

}  // namespace fluvane
