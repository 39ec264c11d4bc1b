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

using namespace turbulence;

namespace {

// nu_t = k / omega' where k and omega reach 1e-14, else 1e-14; clamped.
template <class Omega>
void EddyViscosityFromOmega(FluidDomain& d, Omega omega)
{
  ForEachNode(d, [&](std::uint32_t i) { d.Vt[i] = d.KE[i] >= 1e-14 && d.OM[i] >= 1e-14 ? d.KE[i] / omega(i) : 1e-14; });
  Clamp(d.State, d.Vt, kEddyViscosity);
}

}  // namespace

void FluidDomain::SolveKOmegaModel()
{
  if (EquationFlags[equation::KOmega] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  SetTurbulenceWallValues();
  const auto n = static_cast<std::uint32_t>(NodeCount);
  SolveKineticEnergy(
      *this, [this](std::uint32_t i) { return Vt[i] / 2.0 + KVs[i]; }, [this](std::uint32_t i) { return 0.09 * OM[i]; },
      [this](std::uint32_t i) { return 0.09 * KE_[i] * OM_[i]; }, 1e-14);
  Coefficients w(n);
  const double lp = Factor(State, kLop), lr = Factor(State, kLor);
  ForEachNode(*this, [&](std::uint32_t i) {
    w.diffusivity[i] = Vt[i] / 2.0 + KVs[i];
    const SourceReaction r = SplitRates(OM[i], 0.556 * PK[i] / KE[i], 0.075 * OM[i], lp, lr);
    w.source[i] = r.source;
    w.reaction[i] = r.reaction;
  });
  Cap(TurbulenceOf(*this), OM, MaxLimit(State, kOmega), w.source, w.reaction);
  const ReaVec x = Solve(*this, OM, OM_, w, FixedTurbulence, &WallNodes, "Fluid turbulence: Omega");
  CopyFree(State, x, OM, FixedTurbulence, &WallNodes, kOmega);
  EddyViscosityFromOmega(*this, [this](std::uint32_t i) { return OM[i]; });
}

void FluidDomain::SolveKOmegaSSTModel()
{
  if (EquationFlags[equation::KOmegaSST] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  SetTurbulenceWallValues();
  const auto n = static_cast<std::uint32_t>(NodeCount);
  // Blending from the cross product of the gradients of k and omega.
  ReaVec product(n, 0.0), crossDiffusion(n), f1(n);
  {
    const TurbulenceView view = TurbulenceOf(*this);
    ReaVec gk(n), gw(n);
    for (int c = 0; c < 3; ++c) {
      Gradient(view, c, KE, gk);
      Gradient(view, c, OM, gw);
      product.AddProduct(gk, gw);
    }
  }
  ForEachNode(*this, [&](std::uint32_t i) {
    crossDiffusion[i] = SSTCrossDiffusion(product[i], OM[i]);
    f1[i] = SSTBlendF1(KE[i], OM[i], std::max(Ds[i], 1e-14), KVs[i], crossDiffusion[i]);
  });
  SolveKineticEnergy(
      *this, [&](std::uint32_t i) { return (0.85 * f1[i] + 1.0 * (1.0 - f1[i])) * Vt[i] + KVs[i]; },
      [this](std::uint32_t i) { return 0.09 * OM[i]; }, [this](std::uint32_t i) { return 0.09 * KE_[i] * OM_[i]; },
      1e-14);
  Coefficients w(n);
  const double lp = Factor(State, kLop), lr = Factor(State, kLor);
  ForEachNode(*this, [&](std::uint32_t i) {
    const double f = f1[i], previous = OM_[i];
    // Production and the cross diffusion (1 - F1) CD, kept non-negative.
    const double q = std::min(Wc[i] * Wc[i] * (0.553 * f + 0.44 * (1.0 - f)) + (1.0 - f) * crossDiffusion[i],
                              2500.0 * previous * previous);
    w.diffusivity[i] = (0.5 * f + 0.856 * (1.0 - f)) * Vt[i] + KVs[i];
    const SourceReaction r = SplitRates(OM[i], q / OM[i], (0.075 * f + 0.0828 * (1.0 - f)) * OM[i], lp, lr);
    w.source[i] = r.source;
    w.reaction[i] = r.reaction;
  });
  Cap(TurbulenceOf(*this), OM, MaxLimit(State, kOmega), w.source, w.reaction);
  const ReaVec x = Solve(*this, OM, OM_, w, FixedTurbulence, &WallNodes, "Fluid turbulence: Omega");
  CopyFree(State, x, OM, FixedTurbulence, &WallNodes, kOmega);
  EddyViscosityFromOmega(*this, [this](std::uint32_t i) {
    const double f2 = SSTBlendF2(KE[i], OM[i], std::max(Ds[i], 1e-14), KVs[i]);
    return std::max(OM[i], f2 * Wc[i] / 0.31);
  });
}

void FluidDomain::SolveSpalartAllmarasModel()
{
  if (EquationFlags[equation::SpalartAllmaras] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  SetTurbulenceWallValues();
  // The wall values of nu_t give nu~ at the prescribed nodes.
  ForEachNode(*this, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (FixedTurbulence.Test(node) || WallNodes.Test(node))
      Vc[i] = Vc_[i] = CalcSANuTilde(Vt[i], KVs[i]);
  });
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec gradientSquared(n, 0.0);
  {
    const TurbulenceView view = TurbulenceOf(*this);
    ReaVec g(n);
    for (int c = 0; c < 3; ++c) {
      Gradient(view, c, Vc_, g);
      gradientSquared.AddProduct(g, g);
    }
  }
  const double minimumDistance = State.minimumLength, lp = Factor(State, kLvp), lr = Factor(State, kLvr);
  Coefficients v(n);
  ForEachNode(*this, [&](std::uint32_t i) {
    const SpalartAllmarasRates rates =
        CalcSARates(Vc[i], Vc_[i], KVs[i], std::max(Ds[i], minimumDistance), Wc[i], gradientSquared[i]);
    v.diffusivity[i] = rates.diffusivity;
    const SourceReaction r = SplitRates(Vc[i], rates.production, rates.destruction, lp, lr);
    v.source[i] = r.source;
    v.reaction[i] = r.reaction;
  });
  const ReaVec x = Solve(*this, Vc, Vc_, v, FixedTurbulence, &WallNodes, "Fluid turbulence: Eddy Viscosity");
  ForEachNode(*this, [&](std::uint32_t i) {
    const int node = static_cast<int>(i);
    if (!FixedTurbulence.Test(node) && !WallNodes.Test(node))
      Vc[i] = x[i];
    Vc[i] = std::max(Vc[i], 1e-14);
    Vt[i] = CalcSAEddyViscosity(Vc[i], KVs[i]);
  });
  Clamp(State, Vt, kEddyViscosity);
}

void FluidDomain::SolveBaldwinLomaxModel()
{
  if (EquationFlags[equation::BaldwinLomax] == 0)
    return;
  TimeTable timer("Solving Turbulence");
}

void FluidDomain::SolveKineticEnergyModel()
{
  if (EquationFlags[equation::KineticEnergy] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  SetTurbulenceWallValues();
  SolveKineticEnergy(
      *this, [this](std::uint32_t i) { return Vt[i] / 1.0 + KVs[i]; },
      [this](std::uint32_t i) { return 0.09 * std::sqrt(KE[i]) / TurbulenceWork[i]; },
      [this](std::uint32_t i) { return 0.09 * KE_[i] * KE_[i] / Vt[i]; }, 2e-14);
  const bool twoLayer = EquationFlags[equation::KineticEnergy2L] != 0;
  ForEachNode(*this, [&](std::uint32_t i) {
    const double L = TurbulenceWork[i];
    Vt[i] = twoLayer ? TwoLayerKEddyViscosity(KE[i], L, Ds[i], CalcWallReynolds(KE[i], Ds[i], KVs[i]))
                     : CalcEddyViscosityFromK(KE[i], L);
  });
  Clamp(State, Vt, kEddyViscosity);
}

void FluidDomain::SolveKKtModel()
{
  if (EquationFlags[equation::KKt] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  SetTurbulenceWallValues();
  const auto n = static_cast<std::uint32_t>(NodeCount);
  SolveKineticEnergy(
      *this, [this](std::uint32_t i) { return Vt[i] / 1.46 + KVs[i]; },
      [this](std::uint32_t i) { return 0.09 * KE[i] / Vt[i]; },
      [this](std::uint32_t i) { return 0.09 * KE_[i] * KE_[i] / Vt[i]; }, 2e-14);
  // KT: no production and reaction split, only the cap.
  Coefficients t(n);
  ForEachNode(*this, [&](std::uint32_t i) {
    t.source[i] = 0.225 * KE_[i];
    t.diffusivity[i] = Vt[i] / 10.8 + KVs[i];
    t.reaction[i] = 0.173 * PK[i] / KE[i];
  });
  Cap(TurbulenceOf(*this), KT, MaxLimit(State, kKt), t.source, t.reaction);
  const ReaVec x = Solve(*this, KT, KT_, t, FixedTurbulence, &WallNodes, "Fluid turbulence: Kt");
  CopyFree(State, x, KT, FixedTurbulence, &WallNodes, kKt);
  Vt.SetScaled(KT, 0.09);
  Clamp(State, Vt, kEddyViscosity);
}

}  // namespace fluvane
