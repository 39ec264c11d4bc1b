/*
 * Checks the solid domain from text in the input format through to its first time steps.
 * Definition and BarSet compose that text around one bar mesh, and SolidText turns it into a
 * domain. One test reads a valid bar and follows its sizes and values; the others give faulty or
 * doubtful input and look for the expected fatal message or warning. The time increment is set in
 * the program's shared run state before NewTimeStep, so the tests write to global data.
 */
#include "fluvane/domain/soliddomain.h"

#include <gtest/gtest.h>

#include <string>

#include "fluvane/base/error_testing.h"
#include "fluvane/domain/soliddomain_testing.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {
namespace {

// 10 by 1 cells, so 11 x 2 = 22 nodes, the length the node vectors are checked for.
const test::RectangleMesh kBar(10, 1, 0.1);

const char kProperties[] =
    "Function SolidDensity \"2\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
    "Function ConductivityXX \"4\" [W/m.Gt];\nFunction ConductivityXY \"-1\" [W/m.Gt];\n"
    "Function ConductivityYY \"5\" [W/m.Gt];\n";

std::string Definition(const std::string& options, const std::string& sets)
{
  // A scheme is added only when the options name none, so a test that gives its own does not end
  // up with two.
  const std::string scheme =
      options.find("Integration_Scheme") == std::string::npos ? " Integration_Scheme Backward_Euler" : "";
  return "SolidDefinition " + options + scheme +
         ";\nInitialDataFunctions;\nFunction Temperature \"7\" [Gt];\nEndInitialDataFunctions;\nElmSets;\n" + sets +
         "EndElmSets;\n";
}

std::string BarSet(int number = 1, const std::string& properties = kProperties)
{
  return test::SolidBlock(number, "Triangle", 3, properties, kBar.elements);
}

TEST(SolidDomain, ReadsSetsNumbersAndSizes)
{
  const int verbosity = Verbosity();
  // The level is lowered for the read and restored after it, because it is shared with the tests
  // that follow. ErrorEnd comes before the .war file is read.
  SetVerbosity(0);
  const std::string log = test::ScratchName("read");
  ErrorInit(log.c_str());
  test::SolidText solid(kBar.nodes, Definition("Solve_Temperature Integration_Scheme Backward_Euler", BarSet()));
  ErrorEnd();
  SetVerbosity(verbosity);
  EXPECT_NE(test::ReadFile(log + ".war").find("SolidBoundaries not defined. Is this right?"), std::string::npos);
  SolidDomain& s = *solid;
  EXPECT_EQ(s.Name, "Solid Domain");
  EXPECT_EQ(s.NodeCount, 22);
  EXPECT_EQ(solid.globalToLocal[5], 5);
  EXPECT_EQ(s.GiveFluidMesh(1)->ClassName(), "SolidMesh");
  for (const ReaVec* v : {&s.SDn, &s.Tm, &s.Tm_, &s.Cp, &s.Kxx, &s.Kxy, &s.Kyy})
    EXPECT_EQ(v->Length(), 22u);
  // A plane temperature problem leaves these z components, the velocity and the fluid's quantities
  // at length 0.
  for (const ReaVec* v : {&s.Kxz, &s.Kzz, &s.Vx, &s.Dn, &s.Tau, &s.Kis})
    EXPECT_EQ(v->Length(), 0u);
  EXPECT_FALSE(s.LaplacianMatrix);
  EXPECT_FALSE(s.LaplacianXZ);
  EXPECT_FALSE(s.ConvectiveA);
  ASSERT_TRUE(s.LaplacianXX && s.SystemMatrix && s.MomentumMatrix);
  EXPECT_NEAR(s.LumpedMass.Sum(), 0.1, 1e-14);
  EXPECT_NEAR(ProgramRunState().totalSolidVolume, 0.1, 1e-14);

  s.SetInitialValues();
  EXPECT_EQ(s.Tm[3], 7.0);
  EXPECT_EQ(s.Tm_[3], 7.0);
  EXPECT_EQ(s.SDn[1], 2.0);
  EXPECT_EQ(s.Kxy[22], -1.0);  // a negative mixed component is accepted
  ProgramRunState().timeIncrement = 0.5;
  ProgramRunState().startUpFlag = 0;
  s.NewTimeStep();
  // Backward Euler with an increment of 0.5 gives 1 / 0.5 = 2.
  EXPECT_EQ(s.InvDtTheta, 2.0);
  EXPECT_EQ(ProgramRunState().minLimits[3], 7.0);
}

TEST(SolidDomain, ReadingErrors)
{
  const std::string quiet = "Solve_Temperature";
  const struct {
    std::string sets, message;
  } cases[] = {
      {"",
       "Solid not defined.\nAssign Solid properties to the geometry.\nCheck problems definition in "
       "Data>Problem_Data>PROBLEM."},
      {"Set 1 Type Fluid ElmType Triangle NNode 3;\n", "ElmSet Fluid not implemented"},
      {BarSet(1) + BarSet(1), "Repeated index 1 in Plex Solid Meshes"},
      {"Set 2 Type WBody ElmType Linear NNode 2;\n", "MBodyMesh: not implemented yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    test::ExpectFatal([&] { test::SolidText solid(kBar.nodes, Definition(quiet, c.sets)); }, c.message);
  }
}

// The material checks of a new step; the properties replace kProperties.
void ExpectStepFatal(const std::string& properties, const std::string& message)
{
  // Reading and initial values run inside the guarded call too; the expected text names the
  // material field, so a failure at an earlier stage does not match.
  test::ExpectFatal(
      [&] {
        SetVerbosity(2);
        test::SolidText solid(kBar.nodes, Definition("Solve_Temperature", BarSet(1, properties)));
        solid->SetInitialValues();
        ProgramRunState().timeIncrement = 1.0;
        solid->NewTimeStep();
      },
      message);
}

TEST(SolidDomain, MaterialChecksAtTheFirstStep)
{
  const std::string rest =
      "Function SpecificHeat \"3\" [J/Kg.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
      "Function ConductivityYY \"5\" [W/m.Gt];\n";
  ExpectStepFatal("Function SolidDensity \"0\" [Kg/m3];\nFunction ConductivityXX \"4\" [W/m.Gt];\n" + rest,
                  "Wrong solid density field (SolidDensity < 0.0) found.\n\tCheck material data.");
  // A density of 1e-15 is positive yet refused like 0, so the check has a small threshold above
  // zero.
  ExpectStepFatal("Function SolidDensity \"1e-15\" [Kg/m3];\nFunction ConductivityXX \"4\" [W/m.Gt];\n" + rest,
                  "Wrong solid density field (SolidDensity < 0.0) found.\n\tCheck material data.");
  ExpectStepFatal("Function SolidDensity \"1\" [Kg/m3];\nFunction ConductivityXX \"-4\" [W/m.Gt];\n" + rest,
                  "Wrong conductivity field (Kxx < 0.0) found.\n\tCheck material data.");
}

TEST(SolidDomain, NullSpecificHeatWarnedEveryStep)
{
  const std::string name = test::ScratchName("nullcp");
  ErrorInit(name.c_str());
  {
    test::SolidText solid(
        kBar.nodes,
        Definition("Solve_Temperature", BarSet(1,
                                               "Function SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"0\" "
                                               "[J/Kg.Gt];\nFunction ConductivityXX \"1\" [W/m.Gt];\nFunction "
                                               "ConductivityYY \"1\" [W/m.Gt];\n")));
    solid->SetInitialValues();
    ProgramRunState().timeIncrement = 1.0;
    solid->NewTimeStep();
    solid->NewTimeStep();
  }
  ErrorEnd();
  const std::string log = test::ReadFile(name + ".war");
  const std::string text = "Null specific heat found.\n\tCheck material data.";
  // The second search starts one character past the first hit, so it succeeds only if the warning
  // was written more than once.
  const auto first = log.find(text);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(log.find(text, first + 1), std::string::npos);
}

}  // namespace
}  // namespace fluvane
