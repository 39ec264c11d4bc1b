/*
 * Pins the codes, texts and messages that the keyword lookups and writers give. Lookups are called
 * directly, while writers go through Written, which turns their stream output into a string to
 * compare. The time schemes are checked against formulas expanded by hand, and bad names or codes
 * against the text of their fatal report. Unknown codes are spelled as literals, so shifting an
 * enumerator shows up here.
 */
#include "fluvane/input/keywords.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fluvane/input/units.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// The stream the writer returns is dropped; only the text it appended counts.
template <class Writer>
std::string Written(Writer writer, int code)
{
  std::ostringstream out;
  writer(out, code);
  return out.str();
}

TEST(KeywordsTest, NamesAndCodes)
{
  EXPECT_EQ(GiveUnkType("velocityx"), 1);
  EXPECT_EQ(GiveUnkType("VELOCITYX"), 1);
  // The last unknown: codes run on from VelocityX = 1, so this one stays one below Count = 46.
  EXPECT_EQ(GiveUnkType("MechanicalStrain"), 45);
  EXPECT_EQ(GiveUnkMagnitude(4), magnitude::Dynamic_Pressure);
  // 46 is no unknown's code, yet it has a magnitude instead of ending in a fatal report.
  EXPECT_EQ(GiveUnkMagnitude(46), magnitude::Undimensional);
  EXPECT_EQ(GiveUnkIndex(7), 22);
  EXPECT_EQ(GiveElmType("prisma"), 6);
  EXPECT_EQ(Written(WriteElmType, 0), "NoNe");
  EXPECT_EQ(GiveElementKind(2, 6), 4);
  EXPECT_EQ(GiveElementKind(0, 5), 0);
  EXPECT_EQ(GiveElementKind(5, 27), 15);
  EXPECT_EQ(GiveElementOrder(15), 3);
  EXPECT_EQ(IsQuadratic(4), 1);
  EXPECT_EQ(GiveLinearNodes(6), 6);
  EXPECT_EQ(Written(WriteElementKind, 11), "Tetrahedra 11 Nodes");
  EXPECT_EQ(Written(WriteAnalysisType, 3), "Axisymmetric");
  // An analysis type without a name writes nothing, whereas element kind 17 and mesh type 5 are
  // fatal below.
  EXPECT_EQ(Written(WriteAnalysisType, 7), "");
  EXPECT_EQ(Written(WriteDimension, 2), "TwoD");
  EXPECT_EQ(GiveTimeScheme("crank_nicolson"), 2);
  EXPECT_EQ(Written(WriteTimeScheme, 5), "Adams Bashforth order 3");
  EXPECT_EQ(GiveToolType("Convert_Units"), 9);
  EXPECT_EQ(GiveStartUpControl("both"), 3);
  EXPECT_EQ(GiveStartUpControl("none"), 0);
  EXPECT_EQ(IsSpeedStartUp(0), 0);
  EXPECT_EQ(IsSpeedStartUp(3), 1);
  EXPECT_EQ(GiveBackgroundMeshType("Residual"), 5);
  EXPECT_EQ(Written(WriteBackgroundMeshType, 1), "Distance background mesh");
}

// The rates rise by 1 per step, so schemes 2, 4, 5 and 6 all come to 4.75: for scheme 5, (115 - 64
// + 15) / 12 = 5.5 and 2 + 0.5 * 5.5 = 4.75.
TEST(KeywordsTest, TimeIntegrationSchemes)
{
  // y(n-1) = 1, y(n) = 2, rates r(n-2..n+1) = 3, 4, 5, 6, dt = 0.5.
  const double expected[] = {2 + 0.5 * 5,
                             2 + 0.5 * 6,
                             2 + 0.5 * 5.5,
                             4.0 / 3 * 2 - 1.0 / 3 + 2.0 / 3 * 5,
                             2 + 0.5 * (15 - 4) * 0.5,
                             2 + 0.5 * (115 - 64 + 15) / 12.0,
                             2 + 0.5 * (40 + 30 - 4) / 12.0};
  for (int scheme = 0; scheme < 7; ++scheme)
    EXPECT_NEAR(TimeIntegrate(scheme, 0.5, 1, 2, 3, 4, 5, 6), expected[scheme], 1e-14);
  // Compared exactly, because scheme 3 takes nothing from dt.
  EXPECT_EQ(TimeIntegrate(3, 0.5, 1, 2, 3, 4, 5, 6), TimeIntegrate(3, 99.0, 1, 2, 3, 4, 5, 6));
}

TEST(KeywordsTest, UnknownNamesAndCodesAreFatal)
{
  const struct {
    // Each call sits in a lambda so that it runs inside EXPECT_FATAL, not while the table is
    // built.
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {[] { GiveUnkType("Velocity"); }, "Function Type Velocity undefined"},
      {[] { GiveUnkIndex(9); }, "9 is not an UnkType"},
      {[] { GiveElmType("Cube"); }, "Cube is not an ElmType"},
      {[] { GiveLinearNodes(7); }, "Element not implemented"},
      {[] { GiveElementKind(1, 6); }, "Element Type Linear with 6 nodes not implemented"},
      {[] { GiveElementKind(2, 4); }, "Element Type Triangle with 4 nodes not implemented"},
      {[] { Written(WriteElementKind, 17); }, "Element 17 not implemented"},
      {[] { GiveElementOrder(-1); }, "Element Order -1 not implemented"},
      {[] { GiveTimeScheme("Leapfrog"); }, "Integration type Leapfrog not implemented"},
      {[] { TimeIntegrate(7, 1, 1, 1, 1, 1, 1, 1); }, "Integration type 7 not implemented"},
      {[] { GiveToolType("Paint"); }, "Tool type Paint not implemented"},
      {[] { GiveBackgroundMeshType("Fine"); }, "Background mesh type Fine not implemented"},
      {[] { Written(WriteBackgroundMeshType, 5); }, "Background mesh type 5 not implemented"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
