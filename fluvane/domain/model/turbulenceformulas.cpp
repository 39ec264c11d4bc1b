/*
 * Evaluates turbulence quantities for one node at a time, purely from the arguments and without
 * stored state. Results of some functions are inputs of others: the wall Reynolds number goes into
 * the two-layer and damping formulas, the cross diffusion into the first SST blend, and the second
 * blend into the SST viscosity. Small floors such as 1e-14 guard many divisions; the remaining
 * ones rely on nonzero arguments from the caller.
 */
#include "fluvane/domain/model/turbulenceformulas.h"

#include <algorithm>
#include <cmath>

#include "fluvane/linalg/realsnl.h"

namespace fluvane {

namespace {

// The inverse, the eddy viscosity and the rates share this constant; CalcSANuTilde undoes
// CalcSAEddyViscosity only while they agree.
constexpr double kCv1Cubed = 357.9;

// F(chi) = (chi^3 + 357.9) chi_t - chi^4 and its derivative; u1 holds chi_t.
void SAResidual(double chi, double* f, void* chiT, void*)
{
  // The solver passes chi_t through an untyped pointer. The relation chi_t = chi^4 / (chi^3 +
  // 357.9) is multiplied out, so no division is needed.
  const double t = *static_cast<double*>(chiT);
  *f = (chi * chi * chi + kCv1Cubed) * t - chi * chi * chi * chi;
}
void SADerivative(double chi, double* f, void* chiT, void*)
{
  const double t = *static_cast<double*>(chiT);
  *f = 3.0 * chi * chi * t - 4.0 * chi * chi * chi;
}

}  // namespace

double CalcEpsilonFromK(double k, double L, double Lmin)
{
  return 0.09 * std::pow(k, 1.5) / std::max(L, Lmin);
}

double CalcEddyViscosityFromK(double k, double L)
{
  return std::sqrt(k) * L;
}

double CalcKtFromK(double k, double L)
{
  return std::sqrt(k) * L * 11.111111111111111;
}

double CalcOmegaFromK(double k, double L, double Lmin)
{
  return std::sqrt(k) / std::max(L, Lmin);
}

double CalcSANuTilde(double nut, double nu)
{
  const double divisor = std::max(nu, 1e-14);
  double chiT = nut / divisor;
  // For small chi_t the root lies near (357.9 chi_t)^(1/4), far above chi_t
  // where the absolute tolerance would stop at once.
  double chi = std::max(chiT, std::pow(kCv1Cubed * chiT, 0.25));
  // For chi_t = 1e-6 the start is about 0.138; for chi_t = 1000 it is chi_t itself, as the fourth
  // root is only about 24.5.
  NewtonRaphsonScalar(SAResidual, SADerivative, chi, &chiT, nullptr, 100, 1e-4);
  return chi * divisor;
}

double CalcSAEddyViscosity(double nuTilde, double nu)
{
  const double chi = nuTilde / (nu + 1e-14);
  const double chi3 = chi * chi * chi;
  return nuTilde * chi3 / (chi3 + kCv1Cubed);
}

double CalcWallReynolds(double k, double y, double nu)
{
  return std::sqrt(k) * y / nu + 1e-14;
}

double CalcTurbulentReynolds(double k, double eps, double nu)
{
  return (k / eps) * (k / nu);
}

double DampingExp(double x)
{
  // Near zero the subtraction would lose digits. The linear value is close enough there: x =
  // -0.005 gives 0.005 instead of 0.0049875.
  return std::fabs(x) < 0.01 ? -x : 1.0 - std::exp(x);
}

double BlendStep(double x)
{
  if (x <= 0.0)
    return 0.0;
  if (x >= 1.0)
    return 1.0;
  // The cubic has zero slope at 0 and 1, so it joins the constant pieces without a kink.
  return 3.0 * x * x - 2.0 * x * x * x;
}

SourceReaction SplitRates(double phi, double s, double r, double lp, double lr)
{
  // When production wins, it becomes a source and r stays the reaction: phi = 3, s = 5, r = 1, lp
  // = 2 give about {6, 1}.
  if (s >= r)
    return {phi * std::min(s, lp * (r + 1e-14)), r};
  // When destruction wins, only the net rate remains, as a reaction: s = 0.29 and r = 0.96 give
  // 0.67 if lr does not bind.
  return {0.0, std::min(r, lr * (s + 1e-14)) - s};
}

void CapRates(double phi, double cap, SourceReaction& rates)
{
  rates.source = std::min(rates.source, cap);
  // Comparing the product instead of cap / phi avoids dividing by phi = 0, provided that cap is
  // not negative.
  if (rates.reaction * phi > cap)
    rates.reaction = cap / phi;
}

EpsilonDamping LaunderSharmaDamping(double turbulentReynolds)
{
  const double d = 1.0 + 0.02 * turbulentReynolds;
  return {std::exp(-3.4 / (d * d)), 1.0, 1.0 - 0.3 * std::exp(-turbulentReynolds * turbulentReynolds)};
}

EpsilonDamping LamBremhorstDamping(double turbulentReynolds, double wallReynolds)
{
  const double a = DampingExp(-0.0165 * wallReynolds);
  // The turbulent Reynolds number must not be zero here, and a zero wall Reynolds number would
  // make fmu vanish in the next divisor.
  const double fmu = a * a * (1.0 + 20.5 / turbulentReynolds);
  const double b = 0.05 / fmu + 1e-14;
  return {fmu, 1.0 + b * b * b, DampingExp(-turbulentReynolds * turbulentReynolds)};
}

double TwoLayerEpsilon(double k, double y, double wallReynolds, double epsMin, double epsMax)
{
  if (y < 1e-14)
    return epsMin;
  return std::min(epsMax, 0.1643 * std::pow(k, 1.5) * (1.0 + 5.3 / (wallReynolds + 1e-14)) / (0.41 * y + 1e-14));
}

double TwoLayerEddyViscosity(double k, double eps, double y, double wallReynolds)
{
  const double f = DampingExp(-0.0198 * wallReynolds);
  // The weight is 0 up to a wall Reynolds number of 200, 0.5 at 300 and 1 from 400 on. The outer
  // term is evaluated even at weight 0, so eps must be nonzero everywhere.
  const double e = BlendStep(0.005 * (wallReynolds - 200.0));
  return 0.0202 * f * y * std::sqrt(k) * (1.0 - e) + 0.09 * e * k * k / eps;
}

double TwoLayerKEddyViscosity(double k, double L, double y, double wallReynolds)
{
  const double f = DampingExp(-0.0198 * wallReynolds);
  const double e = BlendStep(0.005 * (wallReynolds - 200.0));
  return (0.0202 * f * y * (1.0 - e) + e * L) * std::sqrt(k);
}

double SSTCrossDiffusion(double gradientProduct, double omega)
{
  // The lower bound also keeps the divisor in SSTBlendF1 positive when the gradient product is
  // negative.
  return std::max(1.712 * gradientProduct / omega, 1e-20);
}

double SSTBlendF1(double k, double omega, double y, double nu, double crossDiffusion)
{
  const double a1 = std::max(std::sqrt(k) / (0.09 * omega * y), 500.0 * nu / (y * y * omega));
  const double m = std::min(a1, 3.424 * k / (crossDiffusion * y * y));
  // The fourth power makes the switch steep: m = 0.5 gives about 0.06, m = 1.5 almost 1.
  return std::tanh(m * m * m * m);
}

double SSTBlendF2(double k, double omega, double y, double nu)
{
  const double m = std::max(2.0 * std::sqrt(k) / (0.09 * omega * y), 500.0 * nu / (y * y * omega));
  return std::tanh(m * m);
}

double SSTEddyViscosity(double k, double omega, double f2, double vorticity)
{
  if (k < 1e-14 || omega < 1e-14)
    return 1e-14;
  // With k = 1, omega = 10, f2 = 1 and vorticity 31 the divisor is 100, not 10, and the viscosity
  // drops to 0.01.
  return k / std::max(omega, f2 * vorticity / 0.31);
}

SpalartAllmarasRates CalcSARates(double nuTilde, double nuTildePrevious, double nu, double d, double vorticity,
                                 double gradientSquared)
{
  const double chi = nuTilde / (nu < 1e-14 ? 1e-14 : nu);
  const double chi3 = chi * chi * chi;
  const double fv1 = chi3 / (chi3 + kCv1Cubed);
  double fv2 = 1.0 - chi / (1.0 + chi * fv1);
  // At chi = 3 the formula gives about -1.48; the replacement keeps sTilde from falling below the
  // vorticity.
  if (fv2 < 0.0)
    fv2 = 1e-14;
  const double kd2 = 0.1681 * d * d;
  const double sTilde = vorticity + nuTilde * fv2 / kd2;
  const double ft2 = 1.2 * std::exp(-0.5 * chi * chi);
  // Production uses the start-of-step variable, whereas destruction below uses the current one.
  const double q = 0.933 * gradientSquared + 0.136 * (1.0 - ft2) * sTilde * nuTildePrevious;
  const double r = nuTilde / (kd2 * sTilde);
  const double g = r + 0.3 * (std::pow(r, 6) - r);
  // At r = 1 both g and fw are 1.
  const double fw = std::pow(65.0 / (std::pow(2.0 / g, 6) + 1.0), 1.0 / 6.0);
  // Production and destruction are both rates per unit of nu~, the form that SplitRates takes.
  return {q / std::max(nuTilde, 1e-14), 3.238 * fw * nuTilde / (d * d), (nuTilde + nu) / 0.667};
}

}  // namespace fluvane
