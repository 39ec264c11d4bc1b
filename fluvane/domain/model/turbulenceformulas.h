#pragma once

namespace fluvane {

// Per-node formulas of the turbulence models, shared by the domain's initial
// values, the bodies' wall values and the model steps. L is the turbulence
// length, Lmin its floor, nu the molecular kinematic viscosity.
double CalcEpsilonFromK(double k, double L, double Lmin);  // 0.09 k^1.5 / max(L, Lmin)
double CalcEddyViscosityFromK(double k, double L);         // sqrt(k) L
double CalcKtFromK(double k, double L);                    // sqrt(k) L / 0.09
double CalcOmegaFromK(double k, double L, double Lmin);    // sqrt(k) / max(L, Lmin)
// The Spalart-Allmaras variable nu~ with nu_t = nu~ fv1(nu~ / nu).
double CalcSANuTilde(double nut, double nu);
// nu~ chi^3 / (chi^3 + 357.9), chi = nu~ / (nu + 1e-14).
double CalcSAEddyViscosity(double nuTilde, double nu);
double CalcWallReynolds(double k, double y, double nu);         // sqrt(k) y / nu + 1e-14
double CalcTurbulentReynolds(double k, double eps, double nu);  // (k / eps) (k / nu)
// 1 - exp(x), its first-order value -x for |x| < 0.01.
double DampingExp(double x);
// 0 for x <= 0, 1 for x >= 1, else 3x^2 - 2x^3.
double BlendStep(double x);

// Source and reaction coefficient of a turbulence equation at one node.
struct SourceReaction {
  double source;
  double reaction;
};

// The split of production rate s and destruction rate r (per unit of phi)
// under the production limit lp and the reaction limit lr.
SourceReaction SplitRates(double phi, double s, double r, double lp, double lr);
// Source at most cap, reaction at most cap / phi.
void CapRates(double phi, double cap, SourceReaction& rates);

// Damping functions of the epsilon equation.
struct EpsilonDamping {
  double fmu, f1, f2;
};
EpsilonDamping LaunderSharmaDamping(double turbulentReynolds);
EpsilonDamping LamBremhorstDamping(double turbulentReynolds, double wallReynolds);

// Near-wall epsilon of the two-layer k-epsilon model, at most epsMax; epsMin
// on the wall (y < 1e-14).
double TwoLayerEpsilon(double k, double y, double wallReynolds, double epsMin, double epsMax);
// Two-layer eddy viscosity of the k-epsilon model.
double TwoLayerEddyViscosity(double k, double eps, double y, double wallReynolds);
// Two-layer eddy viscosity of the one-equation k model with length L.
double TwoLayerKEddyViscosity(double k, double L, double y, double wallReynolds);

// SST blending at one node; y is the guarded wall distance max(y, 1e-14).
double SSTCrossDiffusion(double gradientProduct, double omega);  // CD = max(1.712 G / omega, 1e-20)
double SSTBlendF1(double k, double omega, double y, double nu, double crossDiffusion);
double SSTBlendF2(double k, double omega, double y, double nu);
// nu_t = k / max(omega, F2 Omega / 0.31), 1e-14 for k or omega below 1e-14.
double SSTEddyViscosity(double k, double omega, double f2, double vorticity);

// Spalart-Allmaras rates at one node: nu~ and nu~_ the current and
// start-of-step variables, d the guarded wall distance, gradientSquared
// |grad nu~_|^2.
struct SpalartAllmarasRates {
  double production;   // s = Q / max(nu~, 1e-14)
  double destruction;  // r = R
  double diffusivity;  // D = (nu~ + nu) / 0.667
};
SpalartAllmarasRates CalcSARates(double nuTilde, double nuTildePrevious, double nu, double d, double vorticity,
                                 double gradientSquared);

}  // namespace fluvane
