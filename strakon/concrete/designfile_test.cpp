/*
 * Feeds problem texts through ReadAndDesign and inspects the ConcreteDesign it leaves behind, not
 * the report or the safeties. One test covers a shell with a point to interpolate at, the other a
 * bar whose service cases and length are derived. Both append their own lines to the shared ones,
 * and the helper throws the written results away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "strakon/concrete/concretedesign.h"

namespace strakon {
namespace {

// The data common to the designs below.
const std::string Common =
    "steeltype B500-SD\nconcrete_res HA-30\natmosphere I\nexecution normal\ncovering 3.5\nseparations "
    "Automatic\nsteellong 10 12 16 0\nsteeltransv 6 8 0\n";

int Read(ConcreteDesign& design, const std::string& text)
{
  // With no report name and no base name the run leaves no report and creates no image directory.
  FormatWriter silent("", "", "");
  std::istringstream input(text);
  std::FILE* results = std::tmpfile();
  const int ended = design.ReadAndDesign(input, silent, results, nullptr);
  std::fclose(results);
  return ended;
}

TEST(DesignFile, ShellValueAtAPointOutsideTheTriangle)
{
  // Moments at the mid-side Gauss points 30, 40, 50 kN m/m give the nodal
  // values 40, 20, 60 and the field 40 - 10 x + 10 y; at (2, 0.5) the area
  // coordinates are (-0.25, 1, 0.25): 25 kN m/m, stored negated.
  ConcreteDesign design;
  const int ended = Read(design, "Shell_Element xpsense\nElemUse Plate\n" + Common +
                                     "widthY 1.0\nwidthZ 0.25\nnode 1 0 0 0\nnode 2 2 0 0\nnode 3 0 2 0\n"
                                     "element 7 1 2 3\nPointInElement 2,0.5,0\nNumLC 1\nloadcase ELU 1\n"
                                     "Momentus GP 1 30000 1 0 0 GP 2 40000 1 0 0 GP 3 50000 1 0 0\nenddata\n");
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(design.resultPoints, 1);
  // One case at one point, so index 4 is the moment component itself.
  EXPECT_NEAR(design.ultimateResults[4], -25000.0, 1e-6);
  EXPECT_EQ(design.steelName, "B500-SD");
  EXPECT_EQ(design.fyk, 5e8);
  EXPECT_EQ(design.covering, 0.035);
  EXPECT_EQ(design.automaticCovering, 0);
  EXPECT_EQ(design.length, 1.0);  // not a bar
}

TEST(DesignFile, ServiceCasesFromTheFactorAndLengthFromTheNodes)
{
  ConcreteDesign design;
  std::string cases;
  // The second case doubles the first, which would reveal values stored under the wrong case.
  for (int k = 1; k <= 2; ++k)
    cases += "loadcase U" + std::to_string(k) + " 1\nZ' Momentus " + std::to_string(14000 * k) + " 0 -" +
             std::to_string(7000 * k) + "\n";
  const int ended = Read(design, Common +
                                     "ElemName Viga\r\nwidthY 0.5\nwidthZ 0.3\nnode 1 0 0 0\nnode 2 3 4 0\n"
                                     "element 1 1 2\nNumResults 3\nNumLC 2\nServiceFactor 1.4\n" +
                                     cases);
  // The text has no "enddata", so the reader reaches the end of the input.
  EXPECT_EQ(ended, 1);
  // The carriage return is dropped and the line feed kept.
  EXPECT_EQ(design.name, "Viga\n");
  // Nodes at (0, 0) and (3, 4) lie 5 apart.
  EXPECT_EQ(design.length, 5.0);
  ASSERT_EQ(design.serviceCount, 2);
  for (int k = 0; k < 2; ++k) {
    // Index (case x 3 + point) x 6 + 5; 14000/1.4 = 10000 at the first point, and -7000/1.4 =
    // -5000 at the third.
    EXPECT_NEAR(design.serviceResults[(k * 3) * 6 + 5], 10000.0 * (k + 1), 1e-9);
    EXPECT_NEAR(design.serviceResults[(k * 3 + 2) * 6 + 5], -5000.0 * (k + 1), 1e-9);
  }
}

}  // namespace
}  // namespace strakon
