// The time step of a fluid domain, the velocity-condition reconciliation,
// the convergence test and the restart block, on a unit square of two
// triangles filled by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/timestep.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "ground/base/error_testing.h"
#include "testing/capture.h"

namespace fluvane {
namespace {

// The corners run counter-clockwise from the origin, one node per line as number, x, y, z. Both
// triangles share the diagonal from node 1 to node 3, and each has area 1/2, so the square's area
// is 1.
constexpr const char* kNodes = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
constexpr const char* kSquare = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEnd;\n";

// The square with its velocity, pressure and density sized, nodal volumes
// 1/4, velocity and pressure solved.
class Square : public ::testing::Test {
 protected:
  // The log name is made before the domain because members are initialised in the order they are
  // declared, log first and hand second.
  Square() : log(test::ScratchName("log")), hand(kNodes, kSquare, test::ScratchName("square.dat"))
  {
    FluidDomain& d = *hand;
    // The vectors are sized here for the four nodes, since the tests call single steps of the
    // domain without a set-up that would size them. Indices in brackets start at 1, so valid nodes
    // are 1 to 4.
    for (ReaVec* v : {&d.Vx, &d.Vy, &d.Vz, &d.Vx_, &d.Vy_, &d.Vz_, &d.Pr, &d.Prc, &d.PrFixed, &d.Work1, &d.WorkX,
                      &d.WorkY, &d.WorkZ, &d.Tau, &d.Vs, &d.KVs})
      v->Resize(4, 0.0);
    d.Dn.Resize(4, 1000.0);
    // Equal weights 1/4 add up to the total fluid volume 1 set below, so a mean over the domain is
    // the plain average of the four nodes. The inverse must stay 1/0.25 = 4 if this value changes.
    d.LumpedMass.Resize(4, 0.25);
    d.InvLumpedMass.Resize(4, 4.0);
    d.ProblemValuesA.Resize(9, 0.0);
    d.ProblemValuesB.Resize(9, 0.0);
    for (BitVec* b : {&d.FixedVx, &d.FixedVy, &d.FixedVz, &d.FunctionVx, &d.FunctionVy, &d.FunctionVz, &d.FixedPr,
                      &d.FunctionPr, &d.ConditionalV, &d.ConditionalPr, &d.FunctionTm, &d.ConditionalTm, &d.FixedTm,
                      &d.NormalVelocityNodes, &d.VelocityLineNodes, &d.WallNodes, &d.DeltNodes})
      b->Resize(4);
    d.EquationFlags[1] = d.EquationFlags[2] = 1;
    // Warnings to a log of this test's own.
    std::remove((log + ".war").c_str());
    // The old warnings are removed before this point because Warnings() returns the whole file,
    // and text from an earlier run would upset a test that expects no warning.
    ErrorInit(log.c_str());
    SetVerbosity(0);
    RunState& run = hand.run;
    run.totalFluidVolume = 1.0;
    // With this step the tests expect 1/dt = 10. The start-up and ramp flags are 0, so a test that
    // needs either phase switches it on itself.
    run.timeIncrement = 0.1;
    run.startUpFlag = 0;
    run.speedRampFlag = 0;
    run.time = 0.0;
    run.spaceDimension = 2;
  }
  // Closes what ErrorInit opened. Tests that expect a fatal report call ErrorEnd themselves first,
  // so it then runs a second time here.
  ~Square() override { ErrorEnd(); }

  // The warnings written so far.
  std::string Warnings() const { return test::ReadText(log + ".war"); }

  // Reads "Function <unknown> <expression>" lines into a table.
  std::unique_ptr<FluidFuncTbl> Functions(const std::string& lines)
  {
    // The block lines frame the given text: ExpectCard consumes the opening card, and the table
    // then reads functions until it meets EndBlock.
    const std::string file = test::WriteScratch("functions.dat", "Block;\n" + lines + "EndBlock;\n");
    Input input(file);
    input.ExpectCard("Block");
    auto table = std::make_unique<FluidFuncTbl>(3, nullptr, &*hand);
    table->ReadVariableFunctions(input, "EndBlock", "");
    return table;
  }

  std::string log;
  test::HandDomain hand;
};

TEST_F(Square, CrankNicolsonExtrapolatesOutsideTheAccelerationPhase)
{
  FluidDomain& d = *hand;
  d.IntegrationScheme = timescheme::CrankNicolson;
  // Both passes use the same domain, the start-up phase last, so the second pass also shows that
  // NewTimeStep sets theta back from 1/2 to 1.
  for (int startUp : {0, 1}) {
    hand.run.startUpFlag = startUp;
    d.NewTimeStep();
    EXPECT_EQ(d.Theta, startUp ? 1.0 : 0.5);
    EXPECT_DOUBLE_EQ(d.DtTheta, 0.1 * d.Theta);
    EXPECT_DOUBLE_EQ(d.InvDt, 10.0);
    // With u_n = 1 and u = 3 the result is u_n + (u - u_n)/theta: 1 + 2/0.5 = 5 for theta 1/2, and
    // 1 + 2 = 3 for theta 1, where nothing is extrapolated.
    d.Vx_ = 1.0;
    d.Vx = 3.0;
    d.UpdateUnknowns(d.Theta);
    EXPECT_EQ(d.Vx[2], startUp ? 3.0 : 5.0);  // 2u - u_n
    EXPECT_EQ(d.Vx_[2], d.Vx[2]);
  }
}

TEST_F(Square, SpeedRampScalesVelocityAndPreviousCopy)
{
  FluidDomain& d = *hand;
  RunState& run = hand.run;
  d.Vx = 2.0;
  // The previous copy starts at a value unrelated to Vx. On the ramp it must become 2 * 0.25 =
  // 0.5, the scaled velocity; scaling the old copy itself would give 1.75.
  d.Vx_ = 7.0;
  run.speedRampFlag = 0;
  d.NewTimeStep();
  EXPECT_EQ(d.Vx_[1], 7.0);  // no copy outside the ramp
  run.speedRampFlag = 1;
  run.velocityRatio = 0.25;
  d.NewTimeStep();
  EXPECT_EQ(d.Vx[1], 0.5);
  EXPECT_EQ(d.Vx_[1], 0.5);
  EXPECT_NEAR(run.meanVelocity[1], 0.5, 1e-15);
}

TEST_F(Square, ConditionalFunctionsFixFreeOrLeave)
{
  FluidDomain& d = *hand;
  // Decision x - 0.5: node 1 (x 0) frees, node 2 (x 1) fixes; y - 1 is 0
  // at node 4, which keeps its mark.
  d.ConditionalFunctions = Functions("Function VelocityX \"x-0.5\" [m/s];\nFunction VelocityY \"y-1\" [m/s];\n");
  // These functions supply the value that a newly fixed component takes. The constants 7 and 9
  // differ from the initial 0, so a write to the wrong component or node shows.
  d.InitialDataFunctions = Functions("Function VelocityX \"7\" [m/s];\nFunction VelocityY \"9\" [m/s];\n");
  d.ConditionalV.SetAll();
  d.FixedVx.Set(1);
  d.FixedVy.Set(4);
  d.ApplyConditionalFunctions();
  EXPECT_EQ(d.FixedVx.Test(1), 0);
  EXPECT_EQ(d.FixedVx.Test(2), 1);
  EXPECT_EQ(d.Vx[2], 7.0);
  EXPECT_EQ(d.Vx_[2], 7.0);
  EXPECT_EQ(d.Vx[1], 0.0);
  EXPECT_EQ(d.FixedVy.Test(4), 1);
  // A decision of exactly 0 leaves the value alone as well as the mark; otherwise the 9 of the
  // initial data would appear here.
  EXPECT_EQ(d.Vy[4], 0.0);
  EXPECT_EQ(d.FixedVy.Test(1), 0);
}

TEST_F(Square, InitialiseWithoutBodies)
{
  FluidDomain& d = *hand;
  RunState& run = hand.run;
  // An empty origin is what makes Initialise choose one itself and warn about it.
  run.pressureOrigin.Resize(0);
  d.MaxCoordinates = ReaVec(3, 1.0);
  d.MaxCoordinates[3] = 0.0;
  d.MinCoordinates = ReaVec(3, 0.0);
  // Node 1 is both prescribed and marked in DeltNodes, and the mark wins: the prescription is gone
  // after Initialise.
  d.FixedVx.Set(1);
  d.DeltNodes.Set(1);
  // The components 3 and 4 give a speed of 5 at one node, which becomes the maximum and hence the
  // reference velocity.
  d.Vx[3] = 3.0;
  d.Vy[3] = 4.0;
  d.Initialise();
  // The box from (0,0,0) to (1,1,0) has the diagonal sqrt(2); a tenth of it is the reference
  // length. Without bodies, the body sizes stay at the small positive 1e-14 instead of 0.
  EXPECT_DOUBLE_EQ(run.referenceLength, 0.1 * std::sqrt(2.0) + 1e-14);
  EXPECT_EQ(d.MaxBodyLength, 1e-14);
  EXPECT_EQ(d.BodyExtent[2], 1e-14);
  EXPECT_EQ(d.FixedVx.Test(1), 0);  // removed by Delt
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(d.FixedVz.Test(i), 1) << i;  // 2D
  EXPECT_DOUBLE_EQ(run.referenceVelocity, 5.0 + 1e-14);
  EXPECT_EQ(d.Vx_[3], 3.0);
  ASSERT_EQ(run.pressureOrigin.Length(), 3u);  // the largest coordinates
  EXPECT_EQ(run.pressureOrigin[1], 1.0);
  EXPECT_NE(Warnings().find("Giving a reference for the total pressure is recommended\n\tNow taken in "),
            std::string::npos);
}

TEST_F(Square, TotalDomainPositionWarning)
{
  FluidDomain& d = *hand;
  // The same unit box is placed once at the origin and once at 100 to 101, so only its position
  // relative to its size differs between the passes.
  for (double shift : {0.0, 100.0}) {
    d.MaxCoordinates = ReaVec(3, 1.0 + shift);
    d.MinCoordinates = ReaVec(3, shift);
    std::remove((log + ".war").c_str());
    TotalDomain total(&d, nullptr, nullptr, nullptr, hand.run);
    total.Initialise();
    EXPECT_EQ(total.MaxCoordinates[1], 1.0 + shift);
    // The comparison works both ways: the text must be absent for shift 0 and present for shift
    // 100.
    EXPECT_EQ(Warnings().find("Geometry position may reduce calculation precision.\n\t"
                              "It is recommended to center domain in origin.") != std::string::npos,
              shift > 0.0);
  }
}

TEST_F(Square, LinkedNodeMaps)
{
  FluidDomain& d = *hand;
  // The 5 in the target marks an untouched entry, which tells a node that was skipped from one
  // that was set to 0.
  ReaVec source(4, 0.0), target(4, 5.0);
  for (std::uint32_t i = 1; i <= 4; ++i)
    source[i] = 10.0 * i;
  d.MapNodalVector(source, target);  // no links yet: every node maps to none
  EXPECT_EQ(target[3], 0.0);
  target = 5.0;
  d.CopyLinkedValues(source, target);
  EXPECT_EQ(target[3], 5.0);
  d.LinkedNodes.Resize(4, -1);
  // Node 1 is linked to itself, node 2 to node 3, and nodes 3 and 4 keep -1, no link. The
  // self-link separates the two methods: mapping takes the node's own value 10, copying passes
  // over it and leaves 5.
  d.LinkedNodes[1] = 1;
  d.LinkedNodes[2] = 3;
  d.MapNodalVector(source, target);
  EXPECT_EQ(target[1], 10.0);
  EXPECT_EQ(target[2], 30.0);
  EXPECT_EQ(target[4], 0.0);
  target = 5.0;
  d.CopyLinkedValues(source, target);
  EXPECT_EQ(target[1], 5.0);  // its own wall node
  EXPECT_EQ(target[2], 30.0);
  EXPECT_EQ(target[4], 5.0);
}

// A node with all three components prescribed and a normal-velocity
// condition: the condition is dropped, and reported outside the 5 % band.
TEST_F(Square, VelocityConditionsAgainstPrescribedComponents)
{
  FluidDomain& d = *hand;
  struct Case {
    double vn, v;  // prescribed normal velocity, V . n
    // 2.08 is 4 % off the prescribed 2 and stays silent, while 2.2 is 10 % off and is reported.
    // The negative pairs show that the band works on magnitudes, so inflow and outflow behave
    // alike.
    bool reported;
  } cases[] = {{2.0, 2.08, false}, {2.0, 2.2, true}, {-2.0, -2.08, false}, {-2.0, -2.2, true}};
  for (const Case& c : cases) {
    d.FixedVx.SetAll();
    d.FixedVy.SetAll();
    d.FixedVz.SetAll();
    // The mark has to be set again on each pass, because the check clears it whether or not it
    // reports.
    d.NormalVelocityNodes.Set(2);
    d.NormalToSurface.Put(2, std::make_unique<ReaVec>(3, 0.0));
    (*d.NormalToSurface.Get(2))[1] = 1.0;
    d.NormalVelocity.Put(2, std::make_unique<double>(c.vn));
    d.Vx[2] = c.v;
    // Without this, the report of the second case would still be in the file when the third case
    // expects none.
    std::remove((log + ".war").c_str());
    d.CheckVelocityConditions();
    const std::string warnings = Warnings();
    EXPECT_EQ(d.NormalVelocityNodes.Test(2), 0) << c.v;
    EXPECT_EQ(warnings.find("Not compatible Fix Velocity Component and Fix Velocity") != std::string::npos, c.reported)
        << c.v << warnings;
    // The objects are deleted while Get can still find them, then the entries are removed so that
    // the next pass can put its own in their place.
    delete d.NormalToSurface.Get(2);
    d.NormalToSurface.Remove(2);
    delete d.NormalVelocity.Get(2);
    d.NormalVelocity.Remove(2);
  }
}

TEST_F(Square, VelocityConditionsNormalAndDirection)
{
  FluidDomain& d = *hand;
  // Normal and direction almost parallel: all components prescribed,
  // V = vn n.
  const double s = std::sqrt(1.0 - 0.99 * 0.99);
  d.NormalVelocityNodes.Set(3);
  d.VelocityLineNodes.Set(3);
  d.NormalToSurface.Put(3, std::make_unique<ReaVec>(3, 0.0));
  (*d.NormalToSurface.Get(3))[1] = 1.0;
  d.NormalVelocity.Put(3, std::make_unique<double>(1.5));
  d.FixedVelocityLine.Put(3, std::make_unique<ReaVec>(3, 0.0));
  (*d.FixedVelocityLine.Get(3))[1] = 0.99;
  (*d.FixedVelocityLine.Get(3))[2] = s;
  // A velocity given by function with a normal condition: listed, both kept.
  d.FunctionVx.Set(4);
  d.NormalVelocityNodes.Set(4);
  d.NormalToSurface.Put(4, std::make_unique<ReaVec>(3, 0.0));
  (*d.NormalToSurface.Get(4))[2] = 1.0;
  d.NormalVelocity.Put(4, std::make_unique<double>(0.0));
  d.CheckVelocityConditions();
  const std::string warnings = Warnings();
  EXPECT_EQ(d.FixedVx.Test(3) + d.FixedVy.Test(3) + d.FixedVz.Test(3), 3);
  EXPECT_EQ(d.NormalVelocityNodes.Test(3) + d.VelocityLineNodes.Test(3), 0);
  // The velocity follows the normal, 1.5 * (1, 0, 0), and not the prescribed direction, which
  // would leave a y component that is not 0.
  EXPECT_EQ(d.Vx[3], 1.5);
  EXPECT_EQ(d.Vy[3], 0.0);
  EXPECT_EQ(d.NormalVelocityNodes.Test(4), 1);
  EXPECT_NE(warnings.find("Velocity Field and Fix Velocity Direction or Fix Velocity Component condition found."
                          "\n\tThis combination may cause problems.\n\tList of nodes is:\n\t4 "),
            std::string::npos)
      << warnings;
}

// The convergence test with synthetic increment norms (reference values 1).
class Convergence : public Square {
 protected:
  // The base fixture is built first, so the domain and run state that total refers to exist
  // already, and they outlive it.
  Convergence() : total(&*hand, nullptr, nullptr, nullptr, hand.run)
  {
    RunState& run = hand.run;
    // References of 1 make each increment ratio equal to the number a test puts into
    // ProblemValuesB.
    run.referenceValues = RunState::Filled(1.0);
    run.convergenceNorms = RunState::Filled(0.1);
    // Entries 1 and 2 are the limits of the velocity and pressure ratios. ProblemValuesB is
    // numbered differently: its entries 1 and 2 feed the velocity ratio and entry 4 the pressure
    // ratio.
    run.convergenceNorms[1] = run.convergenceNorms[2] = 1e-3;
  }

  int Check(std::string& out)
  {
    testsupport::StdoutCapture capture;
    const int result = total.CheckConvergence();
    // The text is taken while the capture is still alive; it ends when the method returns.
    out = capture.Text();
    return result;
  }

  TotalDomain total;
};

TEST_F(Convergence, AllIncrementsZeroGiveTheLargestFactor)
{
  std::string out;
  EXPECT_EQ(Check(out), 1);
  EXPECT_EQ(out, "VarIncrRatio(Vel) 0\nVarIncrRatio(Pre) 0\nVarIncrRatio(Tem) 0\nAutoFact_Time_Increment 10\n");
  EXPECT_EQ(hand.run.autoFactor, 10.0);
}

TEST_F(Convergence, VelocityRatioAboveOneIsCapped)
{
  hand->ProblemValuesB[2] = 5.0;
  std::string out;
  EXPECT_EQ(Check(out), 0);
  // The output stops after the velocity line, because a failed velocity ratio ends the check
  // before pressure and temperature are printed. The printed ratio is the raw 5, while the stored
  // one is capped at 1.
  EXPECT_EQ(out, "VarIncrRatio(Vel) 5\n");
  const RunState& run = hand.run;
  EXPECT_EQ(run.incrementRatios[1], 1.0);
  EXPECT_DOUBLE_EQ(run.autoFactor, 0.1);  // (1e-3 / 1)^3 raised to 0.1
  // The velocity field of the fixture is 0, so this 5 comes from the increment put in above.
  EXPECT_NEAR(run.meanSpeed, 5.0, 1e-12);
}

TEST_F(Convergence, PressureRatioEqualToItsNormConverges)
{
  // The pressure ratio 1e-3 equals its limit, so the comparison must accept equality. The factor
  // is the pressure's (1e-3/1e-3)^3 = 1; the velocity alone would give (1e-3/1e-4)^3 = 1000, held
  // at 10.
  hand->ProblemValuesB[4] = 1e-3;
  hand->ProblemValuesB[1] = 1e-4;
  std::string out;
  EXPECT_EQ(Check(out), 1);
  EXPECT_EQ(out, "VarIncrRatio(Vel) 0.0001\nVarIncrRatio(Pre) 0.001\nVarIncrRatio(Tem) 0\nAutoFact_Time_Increment 1\n");
  EXPECT_DOUBLE_EQ(hand.run.autoFactor, 1.0);
}

TEST_F(Convergence, NotANumberDiverges)
{
  ErrorEnd();  // the fixture's log closed: the report goes to standard error
  // A NaN compares false with every limit, so an ordinary comparison of ratios cannot be relied on
  // to notice it.
  hand->ProblemValuesB[3] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FATAL(
      {
        std::string out;
        Check(out);
      },
      1, test::FatalReport("Fluid nonlinear algorithm diverged"));
}

TEST_F(Convergence, SteadyStateIsNeverFound)
{
  // The result stays 0 even though the velocity here is zero and does not change.
  EXPECT_EQ(total.CheckSteadyState(), 0);
  EXPECT_EQ(total.SteadyStateMark1 + total.SteadyStateMark2, 0);
}

TEST_F(Square, RestartBlockReadAndWrittenAgainIsIdentical)
{
  FluidDomain& d = *hand;
  for (std::uint32_t i = 1; i <= 4; ++i) {
    // The values strain the text format: fractions without a finite decimal form, a very small
    // exponent and numbers with a fractional part. The test compares the two written texts, so a
    // value may be rounded once but must not drift on a second pass.
    d.Vx[i] = -1.0 / (3.0 * i);
    d.Vy[i] = 1e-300 * i;
    d.Pr[i] = 12345.678 * i;
  }
  std::ostringstream first;
  d.WriteRestart(first, "Fluid");
  EXPECT_EQ(first.str().substr(0, 29), "Fluid;\n_VeltX_\tlen = 4;\n-3.33");
  // Velocity and pressure are wiped so that a match with the first text can only come from reading
  // them back.
  d.Vx = 0.0;
  d.Pr = 0.0;
  // Node 2 has a prescribed pressure, so its PrFixed entry must not take the restart value, while
  // the other nodes receive theirs.
  d.FixedPr.Set(2);
  const std::string file = test::WriteScratch("block.rst", first.str());
  Input input(file);
  d.ReadRestart(input, "Fluid");
  EXPECT_EQ(d.PrFixed[1], d.Pr[1]);
  EXPECT_EQ(d.PrFixed[2], 0.0);  // prescribed: kept
  std::ostringstream second;
  d.WriteRestart(second, "Fluid");
  EXPECT_EQ(second.str(), first.str());
}

TEST_F(Square, RestartBlockErrors)
{
  struct Case {
    const char* block;
    // Ten values do not fit the four nodes. The other blocks fail on their names: an unknown
    // vector, a species the domain does not have, and an invalid vector number for the wave
    // elevation.
    const char* message;
  } cases[] = {{"Fluid;\n_VeltX_\tlen = 10;\n1 2 3 4 5 6 7 8 9 10\nEndFluid;\n",
                "Wrong data found in Restart file. Cannot restart."},
               {"Fluid;\n_Foo_\tlen = 1;\n1\nEndFluid;\n", "FluidDomain::ReadRestart Command _Foo_ unknown"},
               {"Fluid;\n_Phi_t_ 2\tlen = 4;\n1 2 3 4\nEndFluid;\n", "Restart data error. Wrong Species ID 2."},
               {"Fluid;\n_Beta_t_ 1\t\tlen = 4;\n1 2 3 4\nEndFluid;\n",
                "Restart data error. Wrong vector ID for Wave Elevation."}};
  ErrorEnd();  // the fixture's log closed: the reports go to standard error
  for (const Case& c : cases) {
    const std::string file = test::WriteScratch("bad.rst", c.block);
    EXPECT_FATAL(
        {
          Input input(file);
          hand->ReadRestart(input, "Fluid");
        },
        1, test::FatalReport(c.message));
  }
}

TEST_F(Square, RestartSkipsVectorsTheModelDoesNotUse)
{
  FluidDomain& d = *hand;
  const std::string file =
      test::WriteScratch("skip.rst", "Fluid;\n_tempt_\tlen = 3;\n1 2 3\n_veltx_\tlen = 4;\n1 2 3 4\nEndFluid;\n");
  Input input(file);
  d.ReadRestart(input, "Fluid");
  EXPECT_EQ(d.Vx[4], 4.0);
  EXPECT_EQ(d.Tm.Length(), 0u);
}

// The reference sizes on a view of their own, no domain: the three-node
// chain, nodal volumes (1/2, 1, 1/2), volume V = 2, u_x = (1, 2, 1), L = 1,
// dt = 0.1, theta dt = 0.05, g = 9.81, by hand:
//   flowing   mean u = 3/2 over max|u| = 2: V max(0.4, 1.5) = 3
//   at rest   u_ref = max(0.1 L/dt, 2 g theta dt) = 1: V 0.2 u_ref = 0.4
//   mesh      w_x = 0.1 everywhere: (0.2/V/0.05 + 1.5)/2 = 1.75, V 1.75 = 3.5
// and the pressure's V max(max|p|, rho u_ref^2 / 2) = 2 max(3, 2000).
TEST(TimeStepView, ReferenceSizesOfAThreeNodeChain)
{
  test::NodeChain chain;
  const auto Values = test::NodeChain::Values;
  const ReaVec flowing = Values({1, 2, 1}), rest = Values({0, 0, 0}), mesh = Values({0.1, 0.1, 0.1});
  ReaVec workX(3), workY(3);
  // One run state serves all three cases. The case at rest comes between the flowing ones, so
  // reference speeds left over from the case before would be noticed.
  RunState run{};
  run.referenceLength = 1.0;
  run.gravityNorm = 9.81;
  struct Case {
    const ReaVec* u;
    bool meshMoves;
    double reference, referenceVelocity, meanSpeed;
  };
  for (const Case& c : {Case{&flowing, false, 3.0, 2.0, 1.5}, Case{&rest, false, 0.4, 1.0, 1e-14},
                        Case{&flowing, true, 3.5, 2.0, 1.5}}) {
    SCOPED_TRACE(testing::Message() << "mesh " << c.meshMoves << " speed " << c.referenceVelocity);
    // The view holds pointers and references only, so the vectors and the run state must outlive
    // it.
    const TimeStepView view{
        {c.u, &rest, &rest}, {&mesh, &rest, &rest}, chain.lumped, workX, workY, c.meshMoves, 0.1, 0.05, run};
    // This call also fills the reference and mean speeds checked next, so it has to come first. At
    // rest, 0.1 * 1/0.1 = 1 just exceeds 2 * 9.81 * 0.05 = 0.981.
    EXPECT_NEAR(VelocityReference(view, 2.0), c.reference, 1e-12);
    EXPECT_NEAR(run.referenceVelocity, c.referenceVelocity, 1e-12);
    // With the moving mesh the stored mean speed stays the fluid's 1.5; the blended 1.75 enters
    // only the returned size.
    EXPECT_NEAR(run.meanSpeed, c.meanSpeed, 1e-12);
  }
  // Set explicitly so that the pressure check does not depend on the last case of the loop. The
  // largest |p| is 3, from the entry -3, but 1000 * 2^2 / 2 = 2000 outweighs it.
  run.referenceVelocity = 2.0;
  EXPECT_NEAR(PressureReference(Values({0, -3, 1}), Values({1000, 1000, 1000}), run, 2.0), 4000.0, 1e-9);
}

// The step lengths at dt = 0.1: theta 1/2 only for Crank-Nicolson after
// the start-up, so theta dt = 0.05 and 1/(theta dt) = 20, else 0.1 and 10.
TEST(TimeStepView, FactorsOfTheIntegrationScheme)
{
  struct Case {
    bool crankNicolson;
    int startUp;
    double theta, invDtTheta;
  };
  for (const Case& c : {Case{true, 0, 0.5, 20.0}, Case{true, 1, 1.0, 10.0}, Case{false, 0, 1.0, 10.0}}) {
    SCOPED_TRACE(testing::Message() << "Crank-Nicolson " << c.crankNicolson << " start-up " << c.startUp);
    RunState run{};
    run.timeIncrement = 0.1;
    run.startUpFlag = c.startUp;
    const TimeFactors f = StepTimeFactors(c.crankNicolson, run);
    EXPECT_EQ(f.theta, c.theta);
    EXPECT_EQ(f.dt, 0.1);
    // Doubles near 0.1 lie about 1.4e-17 apart, so for theta 1 this tolerance demands the exact
    // product.
    EXPECT_NEAR(f.dtTheta, 0.1 * c.theta, 1e-17);
    EXPECT_NEAR(f.invDtTheta, c.invDtTheta, 1e-12);
    EXPECT_NEAR(f.invDt, 10.0, 1e-12);
  }
}

// Linked nodes: node 2 takes node 1's value, node 3 has none.
TEST(TimeStepView, LinkedNodesMapAndCopy)
{
  IntVec links(3, 0);
  // Node 1 is linked to itself: the mapping gives it its own 5, while the copy skips it and the 9
  // stays.
  links[1] = 1;
  links[2] = 1;
  links[3] = -1;
  const ReaVec source = test::NodeChain::Values({5, 6, 7});
  ReaVec mapped = test::NodeChain::Values({9, 9, 9}), copied = mapped;
  MapNodalVector(links, source, mapped);
  CopyLinkedValues(links, source, copied);
  EXPECT_EQ(mapped[1], 5.0);
  EXPECT_EQ(mapped[2], 5.0);
  EXPECT_EQ(mapped[3], 0.0);
  EXPECT_EQ(copied[1], 9.0);
  EXPECT_EQ(copied[2], 5.0);
  EXPECT_EQ(copied[3], 9.0);
}

}  // namespace
}  // namespace fluvane
