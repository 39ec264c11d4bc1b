#include "strakon/concrete/servicestrains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "strakon/concrete/report/report_testing.h"
#include "testing/fatal.h"

namespace strakon {
namespace {

// b = 0.30, h = 0.50, d1 = 0.05, 4 bars of 16 mm at the bottom, HA-25.
constexpr double b = 0.30, h = 0.50, d1 = 0.05, Es = 2e11;
const double As = 4 * M_PI * 0.008 * 0.008;
const double Ec = 8.5e9 * std::cbrt(33.0);

// N and M about mid-depth of the cracked section from its strains.
void Resultants(const StrainRecord& s, double AsTop, double AsBot, double& N, double& M)
{
  const double x = h * s.top / (s.top - s.bottom);
  const double Fc = 0.5 * b * x * Ec * s.top;  // negative: compression
  const double Ft = AsTop * Es * s.topLayer, Fb = AsBot * Es * s.bottomLayer;
  N = Fc + Ft + Fb;
  M = -Fc * (h / 2 - x / 3) - Ft * (h / 2 - d1) + Fb * (h / 2 - d1);
}

TEST(ServiceStrains, CrackedSectionInPureBending)
{
  // b x^2/2 = n As (d - x) with n = Es/Ec.
  const double n = Es / Ec, d = h - d1;
  const double x = (-n * As + std::sqrt(n * As * n * As + 2 * b * n * As * d)) / b;
  EXPECT_NEAR(n, 7.3357, 1e-4);
  EXPECT_NEAR(x, 0.11482, 1e-5);
  StrainRecord s;
  ASSERT_EQ(ServiceStrains(b, h, 0.0, As, d1, Es, Ec, 0.0, 100e3, s), 0);
  const double sigmaS = 100e3 / (As * (d - x / 3)), sigmaC = 2 * 100e3 / (b * x * (d - x / 3));
  EXPECT_NEAR(sigmaS / 1e6, 302.0, 0.1);
  EXPECT_NEAR(sigmaC / 1e6, 14.10, 0.01);
  EXPECT_NEAR(s.bottomLayer, sigmaS / Es, 1e-8);
  EXPECT_NEAR(s.bottomLayer, 1.5100e-3, 1e-7);
  EXPECT_NEAR(s.top, -sigmaC / Ec, 1e-8);
  EXPECT_NEAR(s.top, -5.1725e-4, 1e-7);
  double N, M;
  Resultants(s, 0.0, As, N, M);
  EXPECT_NEAR(N, 0.0, 1e-3);
  EXPECT_NEAR(M, 100e3, 1e-3);

  // The negative moment on the exchanged areas is the mirror image.
  StrainRecord m;
  ASSERT_EQ(ServiceStrains(b, h, As, 0.0, d1, Es, Ec, 0.0, -100e3, m), 0);
  EXPECT_DOUBLE_EQ(m.top, s.bottom);
  EXPECT_DOUBLE_EQ(m.bottom, s.top);
  EXPECT_DOUBLE_EQ(m.topLayer, s.bottomLayer);
  EXPECT_DOUBLE_EQ(m.bottomLayer, s.topLayer);
}

TEST(ServiceStrains, AxialForceOnBothLayers)
{
  StrainRecord s;
  // Cubic branch: the cracked section under N and M returns its N and M.
  ASSERT_EQ(ServiceStrains(b, h, As / 2, As, d1, Es, Ec, -100e3, 100e3, s), 0);
  double N, M;
  Resultants(s, As / 2, As, N, M);
  EXPECT_NEAR(N, -100e3, 1e-3);
  EXPECT_NEAR(M, 100e3, 1e-3);

  // Whole section compressed: the first linear pass.
  ASSERT_EQ(ServiceStrains(b, h, As, As, d1, Es, Ec, -2000e3, 0.0, s), 0);
  const double e = -2000e3 / (b * h * Ec + 2 * As * Es);
  for (double v : {s.top, s.bottom, s.topLayer, s.bottomLayer})
    EXPECT_NEAR(v, e, 1e-12);
  // Whole section in tension: the steel alone.
  ASSERT_EQ(ServiceStrains(b, h, As, As, d1, Es, Ec, 200e3, 0.0, s), 0);
  for (double v : {s.top, s.bottom, s.topLayer, s.bottomLayer})
    EXPECT_NEAR(v, 200e3 / (2 * As * Es), 1e-12);
}

TEST(ServiceStrains, CubicRoots)
{
  struct Case {
    double p, q, r, root;
  };
  // (x-1)(x-2)(x-3); (x+1)(x+2)(x+3); x^3 - 8; x^3 + x + 10 (one root -2).
  for (const Case& c : {Case{-6, 11, -6, 3}, Case{6, 11, 6, -3}, Case{0, 0, -8, 2}, Case{0, 1, 10, -2}}) {
    const double x = cubic(c.p, c.q, c.r);
    EXPECT_NEAR(x, c.root, 1e-9) << c.p << " " << c.q << " " << c.r;
    EXPECT_NEAR(x * x * x + c.p * x * x + c.q * x + c.r, 0.0, 1e-8);
  }
}

TEST(ServiceStrainsFatal, CubicDegenerateCase)
{
  ::testing::internal::CaptureStdout();
  EXPECT_FATAL(cubic(0.0, -3e-220, 0.0), 1, "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "scube = 0 in cubic,for 0 -3e-220 0\n");
}

}  // namespace
}  // namespace strakon
