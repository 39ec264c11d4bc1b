/*
 * Builds solid domains from small text definitions over one bar mesh and checks what reading,
 * initial values and time steps make of them. The helpers compose the definition text, and
 * SolidText parses it and owns the nodes, run state and domain. Tests that step in time call
 * SetInitialValues, set the time increment and then call NewTimeStep, in that order. Failures are
 * checked by the text of the fatal report, and messages and warnings by reading back the log.
 */
#include "fluvane/domain/model/soliddomain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fluvane/domain/model/soliddomain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Ten squares of side 0.1 in one row: 11 x 2 = 22 nodes, 20 triangles, area 0.1.
const test::RectangleMesh kBar(10, 1, 0.1);

// The values all differ, so a property stored in the wrong field shows up; the mixed conductivity
// is negative on purpose.
const char kProperties[] =
    "Function SolidDensity \"2\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
    "Function ConductivityXX \"4\" [W/m.Gt];\nFunction ConductivityXY \"-1\" [W/m.Gt];\n"
    "Function ConductivityYY \"5\" [W/m.Gt];\n";

// The sets text must end in a newline, because the closing card is appended directly to it.
std::string Definition(const std::string& options, const std::string& sets)
{
  // Backward Euler is added only when the options name no scheme, so the card is not given twice.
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
  SetVerbosity(0);
  const std::string log = test::ScratchName("read");
  // Messages go to a log of this name, and ErrorEnd closes it before the text is read back.
  ErrorInit(log.c_str());
  test::SolidText solid(kBar.nodes, Definition("Solve_Temperature Integration_Scheme Backward_Euler", BarSet()));
  ErrorEnd();
  SetVerbosity(verbosity);
  EXPECT_NE(test::ReadText(log + ".war").find("SolidBoundaries not defined. Is this right?"), std::string::npos);
  SolidDomain& s = *solid;
  EXPECT_EQ(s.Name, "Solid Domain");
  EXPECT_EQ(s.NodeCount, 22);
  // The single set uses all the nodes, so local and global numbers agree.
  EXPECT_EQ(solid.globalToLocal[5], 5);
  EXPECT_EQ(s.GiveFluidMesh(1)->ClassName(), "SolidMesh");
  for (const ReaVec* v : {&s.SDn, &s.Tm, &s.Tm_, &s.Cp, &s.Kxx, &s.Kxy, &s.Kyy})
    EXPECT_EQ(v->Length(), 22u);
  // Fields of a third dimension, or of equations not solved here, stay without entries.
  for (const ReaVec* v : {&s.Kxz, &s.Kzz, &s.Vx, &s.Dn, &s.Tau, &s.Kis})
    EXPECT_EQ(v->Length(), 0u);
  EXPECT_FALSE(s.LaplacianMatrix);
  EXPECT_FALSE(s.LaplacianXZ);
  EXPECT_FALSE(s.ConvectiveA);
  ASSERT_TRUE(s.LaplacianXX && s.SystemMatrix && s.MomentumMatrix);
  // The lumped mass adds up to the bar's area, without the density of 2.
  EXPECT_NEAR(s.LumpedMass.Sum(), 0.1, 1e-14);
  EXPECT_NEAR(solid.run.totalSolidVolume, 0.1, 1e-14);

  s.SetInitialValues();
  EXPECT_EQ(s.Tm[3], 7.0);
  EXPECT_EQ(s.Tm_[3], 7.0);
  EXPECT_EQ(s.SDn[1], 2.0);
  EXPECT_EQ(s.Kxy[22], -1.0);  // a negative mixed component is accepted
  solid.run.timeIncrement = 0.5;
  solid.run.startUpFlag = 0;
  s.NewTimeStep();
  // 1 / (theta dt) with theta 1 and a step of 0.5.
  EXPECT_EQ(s.InvDtTheta, 2.0);
  EXPECT_EQ(solid.run.minLimits[3], 7.0);
  // Without a source the right-hand side is M u / (theta dt).
  ReaVec u(22), b(22), expected(22);
  // A field that varies from node to node, so that a mixed-up row would change the product.
  for (std::uint32_t i = 1; i <= 22; ++i)
    u[i] = std::sin(1.0 * i);
  // The velocity argument is not used by the solid, so u merely fills the place; the empty vector
  // means no source.
  s.BuildTransportRhs(u, u, ReaVec(), b, 1);
  s.MassMatrix->Multiply(u, expected);
  for (std::uint32_t i = 1; i <= 22; ++i)
    EXPECT_DOUBLE_EQ(b[i], 2.0 * expected[i]);
}

// A solid solving velocity and pressure adds W max(0.2 U, M) and
// W max(max|p|, 0.5 max|rho| U^2) to the fluid's entries (W = 0.1 the bar's
// area); its temperature term 0.5 max|T| only when larger than the entry.
TEST(SolidDomain, ReferenceValuesAddToTheFluids)
{
  SetVerbosity(0);
  test::SolidText solid(
      kBar.nodes, Definition("Solve_NavierStokes Solve_Temperature",
                             BarSet(1, std::string(kProperties) +
                                           "Function Density \"4\" [Kg/m3];\nFunction Viscosity \"0.1\" [Kg/m.s];\n")));
  SolidDomain& s = *solid;
  RunState& run = solid.run;
  s.SetInitialValues();
  run.timeIncrement = 1.0;
  s.NewTimeStep();
  // Set after the step, so that the step cannot overwrite them. The negative pressure shows that
  // its absolute value counts.
  s.Vx = 1.0;  // U = M = 1
  s.Pr = -3.0;
  for (const double fluidTemperature : {1.0, 10.0}) {
    SCOPED_TRACE(fluidTemperature);
    // Refilled on each turn because CalcReferenceValues adds to the entries it finds.
    run.referenceValues = RunState::Filled(1e-14);
    run.referenceValues[1] = 5.0;
    run.referenceValues[2] = 3.0;
    run.referenceValues[3] = fluidTemperature;
    s.CalcReferenceValues();
    EXPECT_DOUBLE_EQ(run.referenceVelocity, 1.0);
    EXPECT_DOUBLE_EQ(run.meanSpeed, 1.0);
    // max(0.2 x 1, 1) = 1, times the area 0.1.
    EXPECT_DOUBLE_EQ(run.referenceValues[1], 5.0 + 0.1 * 1.0);
    // max(3, 0.5 x 4 x 1) = 3, so the pressure wins over the dynamic term of 2.
    EXPECT_DOUBLE_EQ(run.referenceValues[2], 3.0 + 0.1 * 3.0);
    // The solid offers 0.5 x 7 = 3.5. Against 1 it is larger and adds 0.35, giving 1.35; against
    // 10 it is smaller and the entry stays.
    EXPECT_NEAR(run.referenceValues[3], fluidTemperature < 3.5 ? 1.0 + 0.1 * 3.5 : 10.0, 1e-13);
  }
}

TEST(SolidDomain, ReadingErrors)
{
  const std::string quiet = "Solve_Temperature";
  // In order: no set at all, an unknown type, a number used twice, and a body without its wall
  // type. The repeated number is reported under the title the constructor gives FluidMeshes, the
  // first list a solid set enters.
  const struct {
    std::string sets, message;
  } cases[] = {
      {"",
       "Solid not defined.\nAssign Solid properties to the geometry.\nCheck problems definition in "
       "Data>Problem_Data>PROBLEM."},
      {"Set 1 Type Fluid ElmType Triangle NNode 3;\n", "ElmSet Fluid not implemented"},
      {BarSet(1) + BarSet(1), "Repeated index 1 in Plex Solid Meshes"},
      {"Set 2 Type WBody ElmType Linear NNode 2;\n", "BodyMesh: Wall type not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FATAL({ test::SolidText solid(kBar.nodes, Definition(quiet, c.sets)); }, 1, test::FatalReport(c.message));
  }
}

// The material checks of a new step; the properties replace kProperties.
void ExpectStepFatal(const std::string& properties, const std::string& message)
{
  // SetInitialValues evaluates the properties with the checks off, so the report has to come from
  // the new step.
  EXPECT_FATAL(
      {
        const test::VerbosityScope quiet(2);
        test::SolidText solid(kBar.nodes, Definition("Solve_Temperature", BarSet(1, properties)));
        solid->SetInitialValues();
        solid.run.timeIncrement = 1.0;
        solid->NewTimeStep();
      },
      1, test::FatalReport(message));
}

TEST(SolidDomain, MaterialChecksAtTheFirstStep)
{
  // Valid values for the remaining properties, so that only the one under test can fail.
  const std::string rest =
      "Function SpecificHeat \"3\" [J/Kg.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
      "Function ConductivityYY \"5\" [W/m.Gt];\n";
  ExpectStepFatal("Function SolidDensity \"0\" [Kg/m3];\nFunction ConductivityXX \"4\" [W/m.Gt];\n" + rest,
                  "Wrong solid density field (SolidDensity < 0.0) found.\n\tCheck material data.");
  // Positive, but below the limit of 1e-14, and so refused like zero.
  ExpectStepFatal("Function SolidDensity \"1e-15\" [Kg/m3];\nFunction ConductivityXX \"4\" [W/m.Gt];\n" + rest,
                  "Wrong solid density field (SolidDensity < 0.0) found.\n\tCheck material data.");
  // Density is checked before conductivity, so it has to be valid here for the Kxx check to be
  // reached.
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
    solid.run.timeIncrement = 1.0;
    // Two steps should leave two warnings, as SetInitialValues runs no material checks and adds
    // none.
    solid->NewTimeStep();
    solid->NewTimeStep();
  }
  ErrorEnd();
  const std::string log = test::ReadText(name + ".war");
  const std::string text = "Null specific heat found.\n\tCheck material data.";
  const auto first = log.find(text);
  ASSERT_NE(first, std::string::npos);
  // Searching from one character past the first match finds only a second occurrence.
  EXPECT_NE(log.find(text, first + 1), std::string::npos);
}

}  // namespace
}  // namespace fluvane
