#include "fluvane/domain/model/turbulenceformulas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fluvane {
namespace {

TEST(TurbulenceFormulas, FromKineticEnergyAndLength)
{
  // k = 4, L = 0.5: sqrt(k) = 2.
  EXPECT_DOUBLE_EQ(CalcEpsilonFromK(4.0, 0.5, 1e-14), 0.09 * 8.0 / 0.5);
  EXPECT_DOUBLE_EQ(CalcEpsilonFromK(4.0, 0.0, 0.25), 0.09 * 8.0 / 0.25);  // the floor guards L
  EXPECT_DOUBLE_EQ(CalcEddyViscosityFromK(4.0, 0.5), 1.0);
  EXPECT_NEAR(CalcKtFromK(4.0, 0.5), 1.0 / 0.09, 1e-14);
  EXPECT_DOUBLE_EQ(CalcOmegaFromK(4.0, 0.5, 1e-14), 4.0);
  EXPECT_DOUBLE_EQ(CalcWallReynolds(4.0, 3.0, 0.5), 12.0 + 1e-14);
  EXPECT_DOUBLE_EQ(CalcTurbulentReynolds(4.0, 2.0, 0.5), 16.0);
}

TEST(TurbulenceFormulas, DampingAndBlend)
{
  EXPECT_DOUBLE_EQ(DampingExp(-0.005), 0.005);
  EXPECT_DOUBLE_EQ(DampingExp(-1.0), 1.0 - std::exp(-1.0));
  EXPECT_DOUBLE_EQ(BlendStep(0.5), 0.5);
  EXPECT_DOUBLE_EQ(BlendStep(2.0), 1.0);
  EXPECT_DOUBLE_EQ(BlendStep(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(BlendStep(0.25), 3.0 / 16.0 - 2.0 / 64.0);
}

// nu~ inverts the eddy viscosity over nine decades of nu_t / nu, small
// ratios included, where a start at chi_t would stop at once.
TEST(TurbulenceFormulas, SpalartAllmarasInverse)
{
  const double nu = 1.5e-5;
  for (double ratio = 1e-6; ratio <= 1e3 * 1.0001; ratio *= std::sqrt(10.0)) {
    const double nut = ratio * nu;
    const double nuTilde = CalcSANuTilde(nut, nu);
    EXPECT_NEAR(CalcSAEddyViscosity(nuTilde, nu) / nut, 1.0, 1e-3) << "nu_t / nu = " << ratio;
  }
  EXPECT_EQ(CalcSANuTilde(0.0, nu), 0.0);
  // For large ratios nu~ tends to nu_t.
  EXPECT_NEAR(CalcSANuTilde(1e4 * nu, nu) / (1e4 * nu), 1.0, 1e-6);
}

TEST(TurbulenceFormulas, ProductionReactionSplit)
{
  // Epsilon row with C1 P / k < C2 eps / k: no source, the net reaction.
  const double k = 2.0, P = 0.4, eps = 1.0;
  const double s = 1.45 * P / k, r = 1.92 * eps / k;
  SourceReaction a = SplitRates(eps, s, r, 2000.0, 200.0);
  EXPECT_EQ(a.source, 0.0);
  EXPECT_DOUBLE_EQ(a.reaction, std::min(r, 200.0 * (s + 1e-14)) - s);
  // With a reaction limit of 1e-14 and no production the destruction is
  // held at 1e-28: epsilon freezes.
  a = SplitRates(eps, 0.0, r, 1e-14, 1e-14);
  EXPECT_NEAR(a.reaction, 1e-28, 1e-40);
  // Production above destruction: the source, limited by Lp (r + 1e-14).
  a = SplitRates(3.0, 5.0, 1.0, 2.0, 200.0);
  EXPECT_DOUBLE_EQ(a.source, 3.0 * 2.0 * (1.0 + 1e-14));
  EXPECT_EQ(a.reaction, 1.0);
  // Cap: source <= c and reaction <= c / phi.
  CapRates(3.0, 1.5, a);
  EXPECT_EQ(a.source, 1.5);
  EXPECT_EQ(a.reaction, 0.5);
  SourceReaction z{0.0, 7.0};
  CapRates(0.0, 1.0, z);  // phi = 0 keeps the reaction
  EXPECT_EQ(z.reaction, 7.0);
}

TEST(TurbulenceFormulas, EpsilonDampingRows)
{
  const double ret = 10.0, rey = 50.0;
  const EpsilonDamping ls = LaunderSharmaDamping(ret);
  EXPECT_DOUBLE_EQ(ls.fmu, std::exp(-3.4 / 1.44));
  EXPECT_EQ(ls.f1, 1.0);
  EXPECT_DOUBLE_EQ(ls.f2, 1.0 - 0.3 * std::exp(-100.0));
  const EpsilonDamping lb = LamBremhorstDamping(ret, rey);
  const double a = 1.0 - std::exp(-0.0165 * rey);
  const double fmu = a * a * (1.0 + 2.05);
  EXPECT_DOUBLE_EQ(lb.fmu, fmu);
  EXPECT_DOUBLE_EQ(lb.f1, 1.0 + std::pow(0.05 / fmu + 1e-14, 3));
  EXPECT_DOUBLE_EQ(lb.f2, 1.0 - std::exp(-100.0));
}

TEST(TurbulenceFormulas, TwoLayerRows)
{
  const double k = 0.04, y = 0.01, nu = 1e-5;
  const double rey = CalcWallReynolds(k, y, nu);  // 200 + 1e-14: the inner layer
  EXPECT_NEAR(rey, 200.0, 1e-9);
  EXPECT_DOUBLE_EQ(TwoLayerEpsilon(k, y, rey, 1e-6, 1e6),
                   0.1643 * std::pow(k, 1.5) * (1.0 + 5.3 / (rey + 1e-14)) / (0.41 * y + 1e-14));
  EXPECT_EQ(TwoLayerEpsilon(k, y, rey, 1e-6, 1e-3), 1e-3);     // the maximum limit
  EXPECT_EQ(TwoLayerEpsilon(k, 0.0, 1e-14, 1e-6, 1e6), 1e-6);  // on the wall
  EXPECT_DOUBLE_EQ(TwoLayerEddyViscosity(k, 1.0, y, rey), 0.0202 * (1.0 - std::exp(-0.0198 * rey)) * y * 0.2);
  // Re_y >= 400: the outer values, L sqrt(k) and 0.09 k^2 / eps.
  EXPECT_DOUBLE_EQ(TwoLayerKEddyViscosity(k, 0.3, 1.0, 400.0), 0.3 * 0.2);
  EXPECT_DOUBLE_EQ(TwoLayerEddyViscosity(k, 0.5, 1.0, 500.0), 0.09 * k * k / 0.5);
  EXPECT_DOUBLE_EQ(TwoLayerKEddyViscosity(k, 0.3, y, 150.0), 0.0202 * (1.0 - std::exp(-0.0198 * 150.0)) * y * 0.2);
}

TEST(TurbulenceFormulas, SSTBlending)
{
  const double k = 1.0, omega = 10.0, y = 0.1, nu = 1e-5;
  // A negative gradient product takes CD's lower bound: F1 follows A1.
  const double cd = SSTCrossDiffusion(-3.0, omega);
  EXPECT_EQ(cd, 1e-20);
  const double a1 = std::max(1.0 / (0.09 * omega * y), 500.0 * nu / (y * y * omega));
  EXPECT_DOUBLE_EQ(SSTBlendF1(k, omega, y, nu, cd), std::tanh(std::pow(a1, 4)));
  EXPECT_DOUBLE_EQ(SSTCrossDiffusion(2.0, omega), 1.712 * 0.2);
  const double f2 = SSTBlendF2(k, omega, y, nu);
  EXPECT_DOUBLE_EQ(f2, std::tanh(std::pow(2.0 / (0.09 * omega * y), 2)));
  EXPECT_DOUBLE_EQ(SSTEddyViscosity(k, omega, f2, 1.0), k / omega);    // F2 Omega / 0.31 <= omega
  EXPECT_DOUBLE_EQ(SSTEddyViscosity(k, omega, 1.0, 31.0), k / 100.0);  // the vorticity bound
  EXPECT_EQ(SSTEddyViscosity(1e-15, omega, f2, 1.0), 1e-14);
}

TEST(TurbulenceFormulas, SpalartAllmarasRates)
{
  const double nu = 1e-5, d = 0.01, vorticity = 2.0;
  const double nuTilde = 3e-5, previous = 2.5e-5, gradientSquared = 1e-6;
  const SpalartAllmarasRates rates = CalcSARates(nuTilde, previous, nu, d, vorticity, gradientSquared);
  // chi = 3: fv2 = 1 - 3 / (1 + 3 fv1) < 0 is taken as 1e-14.
  const double chi = 3.0, fv1 = 27.0 / (27.0 + 357.9);
  ASSERT_LT(1.0 - chi / (1.0 + chi * fv1), 0.0);
  const double fv2 = 1e-14;
  const double sTilde = vorticity + nuTilde * fv2 / (0.1681 * d * d);
  const double q = 0.933 * gradientSquared + 0.136 * (1.0 - 1.2 * std::exp(-4.5)) * sTilde * previous;
  const double r = nuTilde / (0.1681 * d * d * sTilde), g = r + 0.3 * (std::pow(r, 6) - r);
  const double fw = g * std::pow(65.0 / (std::pow(g, 6) + 64.0), 1.0 / 6.0);  // the published form
  EXPECT_NEAR(rates.production, q / nuTilde, 1e-12 * q / nuTilde);
  EXPECT_NEAR(rates.destruction, 3.238 * fw * nuTilde / (d * d), 1e-12);
  EXPECT_DOUBLE_EQ(rates.diffusivity, (nuTilde + nu) / 0.667);
  // nu~ = 0 divides by 1e-14, never by 0.
  EXPECT_TRUE(std::isfinite(CalcSARates(0.0, 0.0, nu, d, vorticity, 0.0).production));
}

}  // namespace
}  // namespace fluvane
