#include <gtest/gtest.h>

#include <cmath>

#include "strakon/concrete/concrete_testing.h"

namespace strakon {
namespace {

// HA-25 and B 500 S: fcd = 16.667 MPa, fyd = 434.78 MPa, Es = 200 GPa.
struct StrengthFixture : SectionFixture {
  StrengthFixture(double b, double h) : SectionFixture(4, b, h, 1)
  {
    design.fck = 25e6;
    design.fyk = 500e6;
  }
};

constexpr double fcd = 25e6 / 1.5, fyd = 500e6 / 1.15;

// Beam 0.30 x 0.50 with its tension bars 0.05 m from the bottom face.
TEST(SectionStrength, PureBendingAgainstTheRectangularBlock)
{
  for (double As : {4 * BarArea(16), 4 * BarArea(20)}) {
    StrengthFixture f(0.30, 0.50);
    f.section.AsBot = As;
    f.section.bottomCover = 0.05;
    f.section.topCover = 0.05;
    // 0.68 fcd b x = As fyd, Mu = As fyd (d - 0.4 x).
    const double x = As * fyd / (0.68 * fcd * 0.30), Mu = As * fyd * (0.45 - 0.4 * x);
    const double x0 = f.section.CalcPureBendingDepth(0);
    EXPECT_NEAR(x0, x, 1e-6 * x);
    double r[2];
    f.section.GiveSectionForces(x0, r, 0);
    EXPECT_NEAR(r[0], 0.0, 1e-3);
    EXPECT_NEAR(r[1], Mu, 1e-6 * Mu);
    EXPECT_NEAR(f.section.CalcSafetyAlongRay(0.0, 100e3), Mu / 100e3, 1e-6);
    EXPECT_NEAR(f.section.CalcSafetyAtAxial(0.0, 100e3), Mu / 100e3, 1e-6);
    EXPECT_EQ(f.section.CalcSafetyAlongRay(0.0, 0.0), 10.0);
    EXPECT_EQ(f.section.CalcSafetyAtAxial(0.0, 0.0), 10.0);
  }
  // By hand: 4 x 16 gives x = 0.10284 (domain 2), Mu = 142.97 kN m; 4 x 20
  // x = 0.16070 (domain 3), Mu = 210.74 kN m.
  StrengthFixture f(0.30, 0.50);
  f.section.AsBot = 4 * BarArea(20);
  f.section.bottomCover = 0.05;
  EXPECT_NEAR(f.section.CalcPureBendingDepth(0), 0.16070, 1e-5);
  EXPECT_NEAR(f.section.CalcSafetyAtAxial(0.0, 1e3), 210.74, 0.01);
}

TEST(SectionStrength, StrainDomains)
{
  StrengthFixture f(0.30, 0.50);
  f.section.AsBot = 4 * BarArea(16);
  f.section.bottomCover = 0.05;
  double r[2];
  // Whole section in tension: the steel alone, yielding.
  f.section.GiveSectionForces(-0.1, r, 0);
  EXPECT_NEAR(r[0], f.section.AsBot * fyd, 1e-6);
  // Pivot C from x = h: uniform compression of the concrete once y = h.
  f.section.GiveSectionForces(1.25 * 0.5, r, 0);
  EXPECT_NEAR(r[0], -0.85 * fcd * 0.30 * 0.50, 1e-3);
  // The top face in tension for s = 1: no steel there, the concrete alone.
  f.section.GiveSectionForces(0.2, r, 1);
  EXPECT_NEAR(r[0], -0.68 * fcd * 0.30 * 0.2, 1e-6);
}

TEST(SectionStrength, SymmetricInteractionDiagram)
{
  StrengthFixture f(0.30, 0.30);
  f.section.AsTop = f.section.AsBot = 2 * BarArea(16);
  f.section.topCover = f.section.bottomCover = 0.04;
  f.section.compressionBarsCounted = 1;
  ForcePair points[40];
  f.section.CalcInteractionDiagram(points, 40);
  // Point k of the positive half mirrors point 39 - k of the negative half.
  for (int k = 0; k < 20; ++k) {
    EXPECT_NEAR(points[k][0], points[39 - k][0], 1e-6) << k;
    EXPECT_NEAR(points[k][1], -points[39 - k][1], 1e-6) << k;
  }
  // Pure tension first; pure compression at the end of each half:
  // -0.85 fcd b h - sum As * min(Es 0.002, fyd) = -1596.7 kN.
  EXPECT_NEAR(points[0][0], 4 * BarArea(16) * fyd, 1e-6);
  EXPECT_NEAR(points[19][0], -1596.7e3, 0.1e3);
  EXPECT_NEAR(points[19][1], 0.0, 1e-6);
  EXPECT_NEAR(points[20][0], points[19][0], 1e-6);
  // More compression than the section carries.
  EXPECT_EQ(f.section.CalcSafetyAtAxial(-1700e3, 10e3), 0.0);
  // Middle run of a branch: 12 points from x = 0 to h in steps h/11.
  ForcePair branch[20];
  f.section.CalcInteractionBranch(branch, 20, 0);
  double r[2];
  f.section.GiveSectionForces(0.0, r, 0);
  EXPECT_NEAR(branch[4][0], r[0], 1e-6);
  // The ray through a point of the diagram meets it at ratio 1.
  const double N = 0.5 * branch[10][0], M = 0.5 * branch[10][1];
  EXPECT_NEAR(f.section.CalcSafetyAlongRay(N, M), 2.0, 1e-3);
  EXPECT_NEAR(f.section.CalcSafetyAlongRay(N, -M), 2.0, 1e-3);
}

}  // namespace
}  // namespace strakon
