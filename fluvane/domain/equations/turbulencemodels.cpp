// k-omega, SST, Spalart-Allmaras, Baldwin-Lomax, the one-equation k models
// and K_KT, each a sequence of the transport steps of the turbulence step
// (diffusivity D, source P, reaction R per node):
//
//   k-omega (Wilcox, 1988):   k: D = nu + nu_t/2, R = 0.09 omega;
//                             omega: D = nu + nu_t/2, P = 0.556 P_k/k, R = 0.075 omega;
//                             nu_t = k / omega
//   SST (Menter, 1994):       the k-omega and k-epsilon constants blended by F1,
//                             omega: P = W^2 (0.553 F1 + 0.44 (1 - F1)) + (1 - F1) CD,
//                             at most 2500 omega^n^2; nu_t = k / max(omega, F2 W / 0.31)
//   Spalart-Allmaras (Spalart and Allmaras, 1992):  nu~ with the model's
//                             production, destruction and gradient terms;
//                             nu_t = nu~ f_v1
//   one-equation k:           D = nu + nu_t, R = 0.09 sqrt(k) / L, nu_t from k
//                             and the eddy length L (two-layer near walls)
//   K_KT:                     k with D = nu + nu_t/1.46, then k-tau capped only
//
// Baldwin-Lomax has no step: its eddy viscosity stays as set.
#include <algorithm>
#include <cmath>

#include "fluvane/domain/equations/turbulence.h"
#include "ground/base/clock.h"

namespace fluvane {

namespace turbulence {

namespace {

// nu_t = k / omega' where k and omega reach 1e-14, else 1e-14; clamped.
template <class Omega>
void EddyViscosityFromOmega(const ModelView& v, Omega omega)
{
  ForEachNode(v, [&](std::uint32_t i) { v.Vt[i] = v.KE[i] >= 1e-14 && v.OM[i] >= 1e-14 ? v.KE[i] / omega(i) : 1e-14; });
  Clamp(v.rows.run, v.Vt, kEddyViscosity);
}

// The sum over the directions of the products of the gradients of a and b
// (of a alone when b is a).
ReaVec GradientProduct(const TurbulenceView& view, const ReaVec& a, const ReaVec& b)
{
  const auto n = static_cast<std::uint32_t>(view.nodeCount);
  ReaVec product(n, 0.0), ga(n), gb(&b == &a ? 0 : n);
  for (int c = 0; c < 3; ++c) {
    Gradient(view, c, a, ga);
    if (&b != &a)
      Gradient(view, c, b, gb);
    product.AddProduct(ga, &b == &a ? ga : gb);
  }
  return product;
}

}  // namespace

void SolveKOmega(const ModelView& v)
{
  const RunState& run = v.rows.run;
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  SolveKineticEnergy(
      v, [&v](std::uint32_t i) { return v.Vt[i] / 2.0 + v.KVs[i]; }, [&v](std::uint32_t i) { return 0.09 * v.OM[i]; },
      [&v](std::uint32_t i) { return 0.09 * v.KE_[i] * v.OM_[i]; }, 1e-14);
  Coefficients w(n);
  const double lp = Factor(run, kLop), lr = Factor(run, kLor);
  ForEachNode(v, [&](std::uint32_t i) {
    w.diffusivity[i] = v.Vt[i] / 2.0 + v.KVs[i];
    const SourceReaction r = SplitRates(v.OM[i], 0.556 * v.PK[i] / v.KE[i], 0.075 * v.OM[i], lp, lr);
    w.source[i] = r.source;
    w.reaction[i] = r.reaction;
  });
  Cap(v.rows, v.OM, MaxLimit(run, kOmega), w.source, w.reaction);
  const ReaVec x = Solve(v, v.OM, v.OM_, w, v.FixedTurbulence, &v.WallNodes, "Fluid turbulence: Omega");
  CopyFree(run, x, v.OM, v.FixedTurbulence, &v.WallNodes, kOmega);
  EddyViscosityFromOmega(v, [&v](std::uint32_t i) { return v.OM[i]; });
}

void SolveKOmegaSST(const ModelView& v)
{
  const RunState& run = v.rows.run;
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  // Blending from the cross product of the gradients of k and omega.
  const ReaVec product = GradientProduct(v.rows, v.KE, v.OM);
  ReaVec crossDiffusion(n), f1(n);
  ForEachNode(v, [&](std::uint32_t i) {
    crossDiffusion[i] = SSTCrossDiffusion(product[i], v.OM[i]);
    f1[i] = SSTBlendF1(v.KE[i], v.OM[i], std::max(v.Ds[i], 1e-14), v.KVs[i], crossDiffusion[i]);
  });
  SolveKineticEnergy(
      v, [&](std::uint32_t i) { return (0.85 * f1[i] + 1.0 * (1.0 - f1[i])) * v.Vt[i] + v.KVs[i]; },
      [&v](std::uint32_t i) { return 0.09 * v.OM[i]; }, [&v](std::uint32_t i) { return 0.09 * v.KE_[i] * v.OM_[i]; },
      1e-14);
  Coefficients w(n);
  const double lp = Factor(run, kLop), lr = Factor(run, kLor);
  ForEachNode(v, [&](std::uint32_t i) {
    const double f = f1[i], previous = v.OM_[i];
    // Production and the cross diffusion (1 - F1) CD, kept non-negative.
    const double q = std::min(v.Wc[i] * v.Wc[i] * (0.553 * f + 0.44 * (1.0 - f)) + (1.0 - f) * crossDiffusion[i],
                              2500.0 * previous * previous);
    w.diffusivity[i] = (0.5 * f + 0.856 * (1.0 - f)) * v.Vt[i] + v.KVs[i];
    const SourceReaction r = SplitRates(v.OM[i], q / v.OM[i], (0.075 * f + 0.0828 * (1.0 - f)) * v.OM[i], lp, lr);
    w.source[i] = r.source;
    w.reaction[i] = r.reaction;
  });
  Cap(v.rows, v.OM, MaxLimit(run, kOmega), w.source, w.reaction);
  const ReaVec x = Solve(v, v.OM, v.OM_, w, v.FixedTurbulence, &v.WallNodes, "Fluid turbulence: Omega");
  CopyFree(run, x, v.OM, v.FixedTurbulence, &v.WallNodes, kOmega);
  EddyViscosityFromOmega(v, [&v](std::uint32_t i) {
    const double f2 = SSTBlendF2(v.KE[i], v.OM[i], std::max(v.Ds[i], 1e-14), v.KVs[i]);
    return std::max(v.OM[i], f2 * v.Wc[i] / 0.31);
  });
}

void SolveSpalartAllmaras(const ModelView& v)
{
  const RunState& run = v.rows.run;
  // The wall values of nu_t give nu~ at the prescribed nodes.
  ForEachNode(v, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (v.FixedTurbulence.Test(node) || v.WallNodes.Test(node))
      v.Vc[i] = v.Vc_[i] = CalcSANuTilde(v.Vt[i], v.KVs[i]);
  });
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  const ReaVec gradientSquared = GradientProduct(v.rows, v.Vc_, v.Vc_);
  const double minimumDistance = run.minimumLength, lp = Factor(run, kLvp), lr = Factor(run, kLvr);
  Coefficients c(n);
  ForEachNode(v, [&](std::uint32_t i) {
    const SpalartAllmarasRates rates =
        CalcSARates(v.Vc[i], v.Vc_[i], v.KVs[i], std::max(v.Ds[i], minimumDistance), v.Wc[i], gradientSquared[i]);
    c.diffusivity[i] = rates.diffusivity;
    const SourceReaction r = SplitRates(v.Vc[i], rates.production, rates.destruction, lp, lr);
    c.source[i] = r.source;
    c.reaction[i] = r.reaction;
  });
  const ReaVec x = Solve(v, v.Vc, v.Vc_, c, v.FixedTurbulence, &v.WallNodes, "Fluid turbulence: Eddy Viscosity");
  ForEachNode(v, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (!v.FixedTurbulence.Test(node) && !v.WallNodes.Test(node))
      v.Vc[i] = x[i];
    v.Vc[i] = std::max(v.Vc[i], 1e-14);
    v.Vt[i] = CalcSAEddyViscosity(v.Vc[i], v.KVs[i]);
  });
  Clamp(run, v.Vt, kEddyViscosity);
}

void SolveOneEquationK(const ModelView& v, bool twoLayer)
{
  SolveKineticEnergy(
      v, [&v](std::uint32_t i) { return v.Vt[i] / 1.0 + v.KVs[i]; },
      [&v](std::uint32_t i) { return 0.09 * std::sqrt(v.KE[i]) / v.TurbulenceWork[i]; },
      [&v](std::uint32_t i) { return 0.09 * v.KE_[i] * v.KE_[i] / v.Vt[i]; }, 2e-14);
  ForEachNode(v, [&](std::uint32_t i) {
    const double L = v.TurbulenceWork[i];
    v.Vt[i] = twoLayer ? TwoLayerKEddyViscosity(v.KE[i], L, v.Ds[i], CalcWallReynolds(v.KE[i], v.Ds[i], v.KVs[i]))
                       : CalcEddyViscosityFromK(v.KE[i], L);
  });
  Clamp(v.rows.run, v.Vt, kEddyViscosity);
}

void SolveKKt(const ModelView& v)
{
  const RunState& run = v.rows.run;
  const auto n = static_cast<std::uint32_t>(v.rows.nodeCount);
  SolveKineticEnergy(
      v, [&v](std::uint32_t i) { return v.Vt[i] / 1.46 + v.KVs[i]; },
      [&v](std::uint32_t i) { return 0.09 * v.KE[i] / v.Vt[i]; },
      [&v](std::uint32_t i) { return 0.09 * v.KE_[i] * v.KE_[i] / v.Vt[i]; }, 2e-14);
  // KT: no production and reaction split, only the cap.
  Coefficients t(n);
  ForEachNode(v, [&](std::uint32_t i) {
    t.source[i] = 0.225 * v.KE_[i];
    t.diffusivity[i] = v.Vt[i] / 10.8 + v.KVs[i];
    t.reaction[i] = 0.173 * v.PK[i] / v.KE[i];
  });
  Cap(v.rows, v.KT, MaxLimit(run, kKt), t.source, t.reaction);
  const ReaVec x = Solve(v, v.KT, v.KT_, t, v.FixedTurbulence, &v.WallNodes, "Fluid turbulence: Kt");
  CopyFree(run, x, v.KT, v.FixedTurbulence, &v.WallNodes, kKt);
  v.Vt.SetScaled(v.KT, 0.09);
  Clamp(run, v.Vt, kEddyViscosity);
}

}  // namespace turbulence

using namespace turbulence;

void FluidDomain::SolveKOmegaModel()
{
  ModelStep(*this, equation::KOmega, SolveKOmega);
}

void FluidDomain::SolveKOmegaSSTModel()
{
  ModelStep(*this, equation::KOmegaSST, SolveKOmegaSST);
}

void FluidDomain::SolveSpalartAllmarasModel()
{
  ModelStep(*this, equation::SpalartAllmaras, SolveSpalartAllmaras);
}

void FluidDomain::SolveBaldwinLomaxModel()
{
  if (EquationFlags[equation::BaldwinLomax] == 0)
    return;
  TimeTable timer("Solving Turbulence");
}

void FluidDomain::SolveKineticEnergyModel()
{
  const bool twoLayer = EquationFlags[equation::KineticEnergy2L] != 0;
  ModelStep(*this, equation::KineticEnergy, [twoLayer](const ModelView& v) { SolveOneEquationK(v, twoLayer); });
}

void FluidDomain::SolveKKtModel()
{
  ModelStep(*this, equation::KKt, SolveKKt);
}

}  // namespace fluvane
