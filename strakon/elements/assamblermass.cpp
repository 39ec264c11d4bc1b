#include "strakon/elements/assambler.h"

#include <cmath>

#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

namespace {

// Degree d of a run has equation first + d - first degree.
template <class F>
void ForRunDegrees(const EquationRun* runs, int count, F f)
{
  for (int i = 0; i < count; ++i)
    for (int32_t d = runs[i].FirstDegree; d <= runs[i].LastDegree; ++d)
      f(d, runs[i].First + d - runs[i].FirstDegree);
}

// The damping block (factor times mass) and the effective block (mass
// coefficient times mass plus damping coefficient times damping) that the
// switches ask for.
void DerivedBlocks(const Matriu& m, const MassTargets& t, Matriu& d, Matriu& e)
{
  if (t.dampingOn && t.effectiveOn) {
    d = m * t.dampingFactor;
    e = d * t.dampingCoefficient + m * t.massCoefficient;
  } else if (t.effectiveOn) {
    e = m * t.massCoefficient;
  }
}

// With lumped masses the effective matrix takes a M + b (alpha M) on the
// lumped diagonal, the mass the right-hand side of a step uses; the
// consistent block there would integrate with two different masses, which
// drifts and diverges. 0 when the effective matrix is off.
double LumpedEffectiveFactor(const MassTargets& t)
{
  if (!t.effectiveOn)
    return 0.0;
  return t.massCoefficient + (t.dampingOn ? t.dampingCoefficient * t.dampingFactor : 0.0);
}

}  // namespace

void Assambler::AddNodeMassBlock(const Node& a, const Node& b, const Elem* e, const Matriu& m, const MassTargets& t)
{
  NodeRuns ra, rb;
  ra.count = GiveNodeRuns(a.Number, e, ra.runs);
  rb.count = GiveNodeRuns(b.Number, e, rb.runs);
  if (ra.count == 0 || rb.count == 0)
    return;
  const bool same = &a == &b;
  const bool withDamping = t.dampingOn && t.effectiveOn;
  Matriu d, eff, storeM, storeD, storeE;
  DerivedBlocks(m, t, d, eff);
  const Matriu& mt = Turned(a, b, m, storeM);

  if (!t.mass) {
    // Absolute row sums of the active block; the columns too off the
    // diagonal.
    const double effective = LumpedEffectiveFactor(t);
    auto lump = [&](const Matriu& x, ReaVec& v, double toEffective) {
      const auto put = [&](int32_t eq, double sum) {
        v[eq - 1] += sum;
        if (toEffective != 0.0)
          t.effective->AddToDiagonal(eq, toEffective * sum);
      };
      ForRunDegrees(ra.runs, ra.count, [&](int32_t r, int32_t eq) {
        double sum = 0.0;
        ForRunDegrees(rb.runs, rb.count, [&](int32_t c, int32_t) { sum += std::fabs(x(r, c)); });
        put(eq, sum);
      });
      if (same)
        return;
      ForRunDegrees(rb.runs, rb.count, [&](int32_t c, int32_t eq) {
        double sum = 0.0;
        ForRunDegrees(ra.runs, ra.count, [&](int32_t r, int32_t) { sum += std::fabs(x(r, c)); });
        put(eq, sum);
      });
    };
    lump(mt, *t.lumpedMass, effective);
    if (withDamping)
      lump(Turned(a, b, d, storeD), *t.lumpedDamping, 0.0);
    return;
  }
  AddRunPairs(*t.mass, ra, rb, same, mt);
  if (withDamping && t.damping)
    AddRunPairs(*t.damping, ra, rb, same, Turned(a, b, d, storeD));
  if (t.effectiveOn)
    AddRunPairs(*t.effective, ra, rb, same, Turned(a, b, eff, storeE));
}

void Assambler::AddBeamMassBlocks(const Elem& beam, const Matriu& m11, const Matriu& m12, const Matriu& m22,
                                  const MassTargets& t)
{
  BeamBlocks(beam, m11, m12, m22,
             [&](const Node& a, const Node& b, const Matriu& m) { AddNodeMassBlock(a, b, &beam, m, t); });
}

void Assambler::AddNodeMass(const Node& node, const Matriu& m, const MassTargets& t)
{
  int32_t degrees[6], equations[6];
  const NodeAssambler* complex = nullptr;
  const int n = TakenDegrees(node.Number, degrees, equations, complex);
  if (n == 0)
    return;
  const bool withDamping = t.dampingOn && t.effectiveOn;
  Matriu d, eff, storeM, storeD, storeE;
  DerivedBlocks(m, t, d, eff);
  const Matriu& mt = Turned(node, node, m, storeM);

  // Each pair of taken degrees once, at (smaller, larger) equation.
  auto add = [&](LinearSolver& solver, const Matriu& x) {
    if (!complex) {
      solver.AddSubMatriu(equations[0], equations[0], x, degrees[0], degrees[0], degrees[n - 1], degrees[n - 1]);
      return;
    }
    for (int i = 0; i < n; ++i)
      for (int j = i; j < n; ++j)
        solver.AddSubMatriu(equations[i], equations[j], x, degrees[i], degrees[j], degrees[i], degrees[j]);
  };
  auto lump = [&](const Matriu& x, ReaVec& v, double toEffective) {
    for (int i = 0; i < n; ++i) {
      double sum = 0.0;
      for (int j = 0; j < n; ++j)
        sum += x(degrees[i], degrees[j]);
      v[equations[i] - 1] += sum;
      if (toEffective != 0.0)
        t.effective->AddToDiagonal(equations[i], toEffective * sum);
    }
  };
  if (!t.mass) {
    lump(mt, *t.lumpedMass, LumpedEffectiveFactor(t));
    if (withDamping)
      lump(Turned(node, node, d, storeD), *t.lumpedDamping, 0.0);
    return;
  }
  add(*t.mass, mt);
  if (withDamping && t.damping)
    add(*t.damping, Turned(node, node, d, storeD));
  if (t.effectiveOn)
    add(*t.effective, Turned(node, node, eff, storeE));
}

}  // namespace strakon
