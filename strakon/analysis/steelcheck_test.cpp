/*
 * Checks the section moduli, the stresses at one point, the verdict at yield and the report name.
 * Ipe200 reads a catalogue profile in SI units, and the stress cases apply forces to it that are
 * picked to give round stresses.
 */
#include "strakon/analysis/steelcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "strakon/model/material.h"
#include "strakon/model/materialtest.h"

namespace strakon {
namespace {

// IPE-200 from the catalogue (metres): A 0.00285, Iy 1.94e-5, Iz 1.42e-6,
// widths 0.1 x 0.2 with the centroid in the middle, Aty 0.0017, Atz 0.00112;
// grade A42: fy 254.8 MPa.
SteelSection Ipe200()
{
  UseSiUnits();
  Material m;
  m.Read("Section=IPE-200 Steel=A42", SiUnits());
  SteelSection s{};
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_EQ(GiveSteelSection(m, s), 0);
  return s;
}

TEST(SteelSection, ModuliFromTheFartherEdge)
{
  const SteelSection ipe = Ipe200();
  // The centroid lies at half of 0.2, so both edges are 0.1 away.
  EXPECT_DOUBLE_EQ(ipe.Zg, 0.1);
  EXPECT_DOUBLE_EQ(ipe.Yg, 0.05);
  EXPECT_DOUBLE_EQ(ipe.Wy, 1.94e-5 / 0.1);
  EXPECT_DOUBLE_EQ(ipe.Wz, 1.42e-6 / 0.05);
  EXPECT_NEAR(ipe.fy, 254.8e6, 1e-6);

  // UPN-200: centroid 0.0201 from the back of a 0.075 flange, so the far
  // edge is 0.0549 away along y.
  Material upn;
  upn.Read("Section=UPN-200 Steel=A52", SiUnits());
  SteelSection s{};
  ASSERT_EQ(GiveSteelSection(upn, s), 0);
  EXPECT_DOUBLE_EQ(s.Yg, 0.075 - 0.0201);
  EXPECT_DOUBLE_EQ(s.Wz, 1.48e-6 / (0.075 - 0.0201));
  EXPECT_DOUBLE_EQ(s.fy, 352.8e6);

  Material beam;
  // Gives the stiffness values directly and names no steel section, so the material must be
  // refused.
  beam.Read("E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", SiUnits());
  EXPECT_EQ(GiveSteelSection(beam, s), -1);
}

TEST(SteelCheck, VonMisesCandidatesOfOnePoint)
{
  const SteelSection s = Ipe200();
  const double fy = s.fy, r3 = std::sqrt(3.0);
  // Each force is a section value times a round stress: 28500 / 0.00285, 1940 / 1.94e-4 and 284 /
  // 2.84e-5 are 1e7, while 1700 / 0.0017 and 1120 / 0.00112 are 1e6. In the last shear case
  // sqrt(3) times 1e6 exceeds the normal stress of 1e6.
  struct Case {
    const char* what;
    double forces[6];  // N, Qy, Qz, T, My, Mz
    double sx, txy, txz;
    int governing;  // 0 normal stress, 1 shear y, 2 shear z
  } cases[] = {
      {"tension", {28500, 0, 0, 0, 0, 0}, 1e7, 0, 0, 0},
      {"compression counts by its size", {-28500, 0, 0, 0, 0, 0}, 1e7, 0, 0, 0},
      {"strong-axis bending", {0, 0, 0, 0, -1940, 0}, 1e7, 0, 0, 0},
      {"weak-axis bending", {0, 0, 0, 0, 0, 284}, 1e7, 0, 0, 0},
      {"all three add up", {28500, 0, 0, 0, 1940, -284}, 3e7, 0, 0, 0},
      {"shear along y governs", {0, 1700, 0, 0, 0, 0}, 0, 1e6, 0, 1},
      {"shear along z governs", {2850, 0, -1120, 0, 0, 0}, 1e6, 0, 1e6, 2},
      {"torsion is not checked", {0, 0, 0, 5000, 0, 0}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SteelCheckRecord r = CheckSteelPoint(s, c.forces);
    EXPECT_NEAR(r.Sx, c.sx, 1e-6);
    EXPECT_NEAR(r.Txy, c.txy, 1e-6);
    EXPECT_NEAR(r.Txz, c.txz, 1e-6);
    const double vm[3] = {c.sx, r3 * c.txy, r3 * c.txz};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(r.VonMises[i], vm[i], 1e-6);
    // Exact equality holds because the maximum is a copy of one candidate, not a new calculation.
    EXPECT_EQ(r.VonMisesMax, r.VonMises[c.governing]);
    EXPECT_NEAR(r.Factor, vm[c.governing] / fy, 1e-15);
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(r.Forces[k], c.forces[k]);
  }
}

TEST(SteelCheck, VerdictAtTheYieldStress)
{
  const double fy = 254.8e6;
  EXPECT_TRUE(SteelBarHolds(fy, fy));  // factor 1.0: CUMPLE
  // Half the margin of 1e-5 still passes; ten times the margin, on the next line, does not.
  EXPECT_TRUE(SteelBarHolds(fy + 0.5e-5, fy));
  EXPECT_FALSE(SteelBarHolds(fy + 1e-4, fy));
  EXPECT_TRUE(SteelBarHolds(0.0, fy));
}

TEST(SteelCheck, ReportBaseName)
{
  EXPECT_EQ(SteelReportBaseName("dir/frame.moravel.res"), "dir/frame_steel");
  // Only the last suffix is cut; an earlier one stays in the name.
  EXPECT_EQ(SteelReportBaseName("a.moravel.res.moravel.res"), "a.moravel.res_steel");
  // A name without the full suffix is kept whole.
  EXPECT_EQ(SteelReportBaseName("frame.res"), "frame.res_steel");
}

}  // namespace
}  // namespace strakon
