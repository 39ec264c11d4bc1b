#include "strakon/analysis/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/project.h"

namespace strakon {
namespace {

constexpr double TwoPi = 6.283185308;

// NCSE-94 with C = 1.2, K = 1.3, ductility 2, ac = 0.1 g and 5 % damping
// (nu = 1): TA = 0.235, TB = 0.215 K (5 C - 1) / a0 and a0 = 2.299.
TEST(SpectralValue, SeismicCodeBranches)
{
  Project p(16);
  p.SpectrumType = 0;
  p.SpectrumC = 1.2;
  p.SpectrumK = 1.3;
  p.Ductility = 2.0;
  p.DesignAcceleration = 0.981;
  p.DampingRatio = 0.05;
  const double TA = 0.125 * 1.2 + 0.2 * 1.3 - 0.175;
  const double a0 = (1.3 - 1.25) * (3.0 * 1.2 - 3.8) + 2.3;
  const double TB = 0.215 * 1.3 * (5.0 * 1.2 - 1.0) / a0;
  const double ac = 0.981, mu = 2.0;
  struct Case {
    double T, value;
  };
  const double below = 0.5 * TA;
  const Case cases[] = {
      // Linear from ac at T = 0 to ac a0 / mu at TA.
      {below, ac + (ac * a0 / mu - ac) * below / TA},
      // The plateau ac nu a0 / mu.
      {0.5 * (TA + TB), ac * a0 / mu},
      {TB, ac * a0 / mu},
      // Above TB the value falls as 1 / T.
      {2.0 * TB, ac * a0 * TB / (2.0 * TB) / mu},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(GiveSpectralValue(p, TwoPi / c.T), c.value, 1e-9) << c.T;

  // 2 % damping raises the plateau by nu = 2.5^0.4.
  p.DampingRatio = 0.02;
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / (0.5 * (TA + TB))), ac * std::pow(2.5, 0.4) * a0 / mu, 1e-9);

  p.Ductility = 0.0;
  EXPECT_FATAL(
      GiveSpectralValue(p, TwoPi), 2,
      FatalOutput(
          "error: the NCSE-94 values c (1.2), k (1.3) and ductility (0) give no spectrum: the ductility, TA and "
          "a0 must be positive\n"));
}

TEST(SpectralValue, UserTableInterpolates)
{
  Project p(16);
  p.SpectrumType = 1;
  p.SpectralPeriods = {0.1, 0.5, 1.0};
  p.SpectralValues = {2.0, 4.0, 1.0};
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 0.1), 2.0, 1e-12);
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 0.3), 3.0, 1e-9);
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 0.5), 4.0, 1e-9);
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 0.75), 2.5, 1e-9);
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 1.0), 1.0, 1e-9);
  EXPECT_FATAL(GiveSpectralValue(p, TwoPi / 0.05), 2, FatalOutput("error The least period don't enter in the table\n"));
  EXPECT_FATAL(GiveSpectralValue(p, TwoPi / 1.5), 2, FatalOutput("error Certain period dont enter in the table\n"));

  // One row serves its own period only.
  p.SpectralPeriods = {0.4};
  p.SpectralValues = {3.0};
  EXPECT_NEAR(GiveSpectralValue(p, TwoPi / 0.4), 3.0, 1e-12);
  EXPECT_FATAL(GiveSpectralValue(p, TwoPi / 0.41), 2, FatalOutput("error Certain period dont enter in the table\n"));
}

}  // namespace
}  // namespace strakon
