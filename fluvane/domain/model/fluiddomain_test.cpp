/*
 * Checks how a fluid domain is built from text input: the options line, the element sets, the node
 * numbering, the sizes of the solution vectors and the initial values. The fixtures write a small
 * input file, parse it and keep the resulting domain together with the nodes, number tables and
 * run state it points to. The calls run in the domain's working order: options, element sets, node
 * numbering, data allocation, then initial values. Broken input is checked through the fatal
 * report and exit code 1.
 */
#include "fluvane/domain/model/fluiddomain.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error_testing.h"
#include "ground/base/owningplex.h"

namespace fluvane {
namespace {

// A 3 x 2 grid of unit squares: nodes 1-4 on y = 0, 5-8 on y = 1, 9-12 on y = 2.
std::string Grid()
{
  // Numbers run along x first, then y. For i = 2, j = 1 the line is "7 2 1 0", so node 7 sits at
  // (2, 1).
  std::ostringstream out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i)
      out << 4 * j + i + 1 << ' ' << i << ' ' << j << " 0\n";
  return out.str();
}

// The elements argument holds whole lines, each an element number followed by its node numbers and
// a line break. The properties block stays empty because the tests using this text check topology
// and sizes, not material values.
std::string FluidSet(int number, const std::string& type, int nnode, const std::string& elements)
{
  return "Set " + std::to_string(number) + " Type Fluid ElmType " + type + " NNode " + std::to_string(nnode) +
         ";\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\nElements\n" + elements + "End Elements\n";
}

// A fluid domain over the grid read from an "ElmSets" block, numbered and
// sized for the given equation flags, on its own run state that starts as
// the given one.
struct ReadDomain {
  // The run state is copied from the given one, so what the domain writes into it is seen in d.run
  // and not in the caller's object.
  ReadDomain(const std::string& block, std::initializer_list<int> flags, const RunState& start = RunState{})
      : run(start)
  {
    std::istringstream nodes(Grid());
    ReadNodes(nodes, geometry, 1.0, 3);
    // The table is indexed by global node number, so it needs the highest number, 12 for the grid.
    // Zero stands for a node outside the domain.
    globalToLocal.Resize(geometry.Last(), 0);
    domain = std::make_unique<FluidDomain>(&geometry, nullptr, &localToGlobal, &globalToLocal, 1, 0, run);
    // The flags have to be set before InitData, which sizes the solution vectors by them.
    for (int f : flags)
      domain->EquationFlags[f] = 1;
    const std::string name = test::ScratchName("sets.dat");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Input opens it.
    std::ofstream(name) << "Options;\nElmSets;\n" << block << "EndElmSets;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    // The reader is left on the "Options" line, because ReadElementSets moves on to "ElmSets" by
    // itself.
    input.NextLine();
    input.GiveFirstWord();
    domain->ReadElementSets(input);
    domain->NumberNodes(input);
    domain->InitData();
  }
  // The domain goes before the nodes and the run state it refers to.
  RunState run;
  OwningPlex<Node> geometry{100, "All the Nodes of the geometry"};
  IntVec localToGlobal, globalToLocal;
  std::unique_ptr<FluidDomain> domain;
};

TEST(ElementSets, NumberingFollowsSetsThenGlobalOrder)
{
  // Set 2 (the left column) is read first, set 1 (the right one) is
  // numbered first; nodes 2, 6 and 10 are shared.
  ReadDomain d(FluidSet(2, "Triangle", 3, "1 1 2 6\n2 1 6 5\n3 5 6 10\n4 5 10 9\n") +
                   FluidSet(1, "Triangle", 3, "5 2 3 7\n6 2 7 6\n7 6 7 11\n8 6 11 10\n"),
               {1, 2});
  FluidDomain& f = *d.domain;
  EXPECT_EQ(f.NodeCount, 9);
  // Set 1 holds 2, 3, 6, 7, 10, 11; then set 2 adds 1, 5, 9.
  const int local[13] = {0, 7, 1, 2, 0, 8, 3, 4, 0, 9, 5, 6, 0};
  // Nodes 4, 8 and 12 are in no element, so they must keep the 0 the table was filled with. For
  // the others the two tables must be inverses: global 6 gives local 3, and local 3 gives back 6.
  for (int g = 1; g <= 12; ++g) {
    EXPECT_EQ(d.globalToLocal[g], local[g]) << "node " << g;
    if (local[g] > 0) {
      EXPECT_EQ(d.localToGlobal[local[g]], g);
    }
  }
  EXPECT_EQ(f.GiveNode(1, 0)->number[0], 2);
  // The grid reaches x = 3, but nodes 4, 8 and 12 are not in the domain, so the bound stops at 2.
  EXPECT_DOUBLE_EQ(f.MaxCoordinates[1], 2.0);
  EXPECT_DOUBLE_EQ(f.MinCoordinates[2], 0.0);
  EXPECT_EQ(f.IsNodeInSet(2, 1), 1);  // node 2 (local 1) is shared
  // Local 2 is global node 3, which belongs to set 1 only. The next check asks for a local number
  // beyond the nine nodes, which must answer 0 too.
  EXPECT_EQ(f.IsNodeInSet(2, 2), 0);
  EXPECT_EQ(f.IsNodeInSet(2, 100), 0);
  // Four unit squares, two in each set, with unit thickness.
  EXPECT_NEAR(d.run.totalFluidVolume, 4.0, 1e-14);
}

TEST(ElementSets, NodeOrderOfTheLastSetHoldingANode)
{
  // The second set is one six-node triangle with corners 2, 4 and 12 and mid-side nodes 3, 8 and
  // 7. Node 2 is the only node in both sets.
  ReadDomain d(FluidSet(1, "Triangle", 3, "1 1 2 6\n2 1 6 5\n") + FluidSet(2, "Triangle", 6, "3 2 4 12 3 8 7\n"), {1});
  FluidDomain& f = *d.domain;
  for (int g : {1, 5})
    EXPECT_EQ(f.NodeOrder[d.globalToLocal[g]], 1) << g;
  // Node 2 takes order 2 from the later set although the first set holds it as linear. Node 6 is
  // in the first set only and stays at 1.
  for (int g : {2, 6, 4, 12, 3, 8, 7})
    EXPECT_EQ(f.NodeOrder[d.globalToLocal[g]], g == 6 ? 1 : 2) << g;
}

TEST(ElementSets, VectorsAndMarksFollowTheFlags)
{
  RunState start;
  start.writeResultsFlags[19] = 1;
  ReadDomain d(FluidSet(1, "Quadrilateral", 4, "1 1 2 6 5\n"), {1, 2, 16}, start);
  FluidDomain& f = *d.domain;
  // One quadrilateral gives four nodes, so a vector that is in use has length 4. The vectors of
  // equations that are switched off stay empty, and FluidContext::Variable relies on that to
  // reject them in a function.
  for (const ReaVec* v : {&f.Vx, &f.Vx_, &f.Dn, &f.Vs, &f.KVs, &f.Pr, &f.Prc, &f.Ds, &f.LumpedMass})
    EXPECT_EQ(v->Length(), 4u);
  for (const ReaVec* v : {&f.Tm, &f.KE, &f.EN, &f.Ps, &f.Bt, &f.Mx, &f.PressureProjectionX})
    EXPECT_EQ(v->Length(), 0u);
  EXPECT_EQ(f.FixedKE.Bits(), 4u);
  EXPECT_EQ(f.FixedPs.Bits(), 0u);
  // Testing a mark in an empty set must answer 0, so callers need not check the size first.
  EXPECT_EQ(f.FixedPs.Test(1), 0);
  ASSERT_TRUE(f.Dz && f.ConvectiveB && f.SystemMatrix);
  EXPECT_EQ(f.Dz->SumValues(), 0.0);
  // The lumped masses add up to the area of the one unit square.
  EXPECT_NEAR(f.LumpedMass.Sum(), 1.0, 1e-14);
}

// Expects that reading the block stops the run with exit code 1 and the given text in the fatal
// report.
void Fails(const std::string& block, std::initializer_list<int> flags, const std::string& text)
{
  EXPECT_FATAL({ ReadDomain d(block, flags); }, 1, test::FatalReport(text));
}

TEST(ElementSets, BadBlocksStopTheRun)
{
  const std::string one = FluidSet(1, "Triangle", 3, "1 1 2 6\n");
  Fails(one + FluidSet(1, "Triangle", 3, "2 1 6 5\n"), {1}, "Repeated index 1 in Plex Fluid Meshes");
  // The block has no element lines because the unknown type has to stop the run at the "Set" card.
  Fails("Set 3 Type Foo;\n", {1}, "ElmSet Foo not implemented");
  Fails("", {1},
        "Fluid not defined.\nAssign Fluid properties to the geometry.\nCheck problems definition in "
        "Data>Problem_Data>PROBLEM.");
  // The set itself is valid here; it is the extra flag 7 that triggers the error.
  Fails(one, {1, 7}, "Free Surfaces not defined for transpiration problem.");
  Fails("Set 2 Type Body;\n", {1}, "BodyMesh: Wall type not defined");
  Fails("Set 2 Type WBody;\n", {1}, "BodyMesh: Wall type not defined");
}

// A domain that reads its options line and the blocks after it.
struct Options {
  // Builds the domain without nodes, since only the options and function blocks are read. The word
  // after them is kept in next, so a test can see that reading stopped right before "ElmSets" and
  // swallowed no line of it.
  explicit Options(const std::string& line, const std::string& blocks = "", const RunState& start = RunState{})
      : run(start)
  {
    const std::string name = test::ScratchName("options.dat");
    std::ofstream(name) << "FluidDefinition " << line << ";\nInitialDataFunctions;\nEndInitialDataFunctions;\n"
                        << blocks << "ElmSets;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.GiveFirstWord();
    domain.ReadProblemData(input);
    input.NextLine();
    next = input.GiveFirstWord();
  }
  // Gives the indices of the flags that are on, in ascending order, so a test can compare one list
  // and also notice flags that should be off.
  std::vector<int> Flags() const
  {
    std::vector<int> set;
    for (int k = 1; k <= 32; ++k)
      if (domain.EquationFlags[k])
        set.push_back(k);
    return set;
  }
  // The members below are passed by address or reference to the domain, so they are declared
  // before it: built earlier, destroyed later.
  RunState run;
  IntVec l2g, g2l;
  Plex<Node> nodes{10, "All the Nodes of the geometry"};
  FluidDomain domain{&nodes, nullptr, &l2g, &g2l, 1, 0, run};
  std::string next;
};

TEST(ProblemOptions, FlagsAndDefaults)
{
  const Options plain("Solve_NavierStokes Integration_Scheme Backward_Euler");
  EXPECT_EQ(plain.Flags(), (std::vector<int>{1, 2, 16}));
  const FluidDomain& d = plain.domain;
  for (int order : {d.NSAdvecStab, d.NSPressStab, d.TBAdvecStab, d.TMAdvecStab, d.PSAdvecStab, d.ENAdvecStab})
    EXPECT_EQ(order, 1);
  EXPECT_EQ(d.TurbulenceSmoothing, 1);
  EXPECT_EQ(d.ControlIncrement, -1.0);
  EXPECT_EQ(d.IntegrationScheme, timescheme::BackwardEuler);
  EXPECT_EQ(d.MinTauVRatio, 0.025);
  EXPECT_EQ(d.MaxTauPRatio, 25.0);
  EXPECT_EQ(plain.next, "ElmSets");
  ASSERT_TRUE(d.ConvectionDiffusionSolver && d.DiffusionSolver && d.InitialDataFunctions && d.ConditionalFunctions);

  struct Case {
    const char* line;
    std::vector<int> flags;
  };
  // The second case shows that options interact: adding Solve_K_Omega brings in flag 26 and
  // removes 22 and 24, which the first case has.
  const Case cases[] = {
      {"Solve_K_Epsilon_LS Integration_Scheme Forward_Euler", {5, 22, 24}},
      {"Solve_K_Epsilon_LS Solve_K_Omega Integration_Scheme Forward_Euler", {5, 26}},
      {"Solve_Stokes Solve_Temperature Solve_Mesh_Deformation Integration_Scheme Crank_Nicolson", {1, 2, 3, 12, 18}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Options(c.line).Flags(), c.flags) << c.line;
}

TEST(ProblemOptions, ValuesAndBlocks)
{
  RunState start;
  start.numberOfSteps = 25;
  // Several values here are meant to be corrected by the reader: a ratio of 0 becomes 1e-14, a
  // steady norm of 0.5 is cut to 0.1, and a minimum ratio of 30 lifts the maximum from its default
  // 25 to 30.
  const Options o(
      "Solve_NavierStokes Integration_Scheme Backward_Euler NS_AdvecStab_2nd_Order NS_AdvecStab_Auto "
      "MinTauV_Ratio 0 MinTauP_Ratio 30 SteadyNorm 0.5 Control_Increment Medium Solve_Shape_Optimisation "
      "Coupling_Type Steady_State Coupling_Step 3 UpdateMeshEvery 2",
      "VariableInitialData 4 Value 1;\nMeshDeformationFunctions MeshDeformationX \"x\" [m] "
      "MeshDeformationY \"0\" [m] MeshDeformationZ \"0\" [m];\nCustomisedResultsFunctions;\n"
      "CustomRes \"2*x\" Name Twice;\nEndCustomisedResultsFunctions;\n",
      start);
  const FluidDomain& d = o.domain;
  EXPECT_EQ(d.NSAdvecStab, 2);
  EXPECT_EQ(d.MinTauVRatio, 1e-14);
  EXPECT_EQ(d.MinTauPRatio, 30.0);
  EXPECT_EQ(d.MaxTauPRatio, 30.0);
  EXPECT_EQ(d.SteadyNorm, 0.1);
  EXPECT_EQ(d.ControlIncrement, 0.1);
  // With steady-state coupling the step is the run's number of steps, 25, while the 3 given as
  // Coupling_Step ends up as the shape optimisation interval.
  EXPECT_EQ(d.CouplingStep, 25);
  EXPECT_EQ(d.UpdateMeshEvery, 2);
  EXPECT_EQ(o.run.shapeOptimisationInterval, 3);
  EXPECT_EQ(d.MeshDeformationFunctions.Count(), 3);
  EXPECT_EQ(d.CustomisedResults.Count(), 1);
  // The Name entry is used in place of the expression text.
  EXPECT_EQ(*d.CustomisedResultNames.Get(1), "Twice");
  EXPECT_EQ(o.next, "ElmSets");

  // Transpiration turns the total pressure off, pseudoconcentration on again.
  RunState total;
  total.useTotalPressure = 1;
  EXPECT_EQ(Options("Solve_Transpiration Integration_Scheme Backward_Euler", "", total).run.useTotalPressure, 0);
  RunState origin;
  origin.pressureOrigin = ReaVec(3, 1.0);
  origin.pressureOriginGiven = 1;
  const Options pseudo("Solve_Transpiration Solve_Pseudoconcentration Integration_Scheme Backward_Euler", "", origin);
  EXPECT_EQ(pseudo.run.useTotalPressure, 1);
  EXPECT_EQ(pseudo.run.pressureOrigin.Length(), 0u);
  EXPECT_EQ(pseudo.run.pressureOriginGiven, 0);
}

TEST(ProblemOptions, HighStabilisationRatiosWarn)
{
  // Verbosity and the log are global settings, so both are put back before the checks and later
  // tests do not inherit them.
  const int verbosity = Verbosity();
  SetVerbosity(0);
  const std::string log = test::ScratchName("ratios");
  ErrorInit(log.c_str());
  const Options o("Solve_NavierStokes Integration_Scheme Backward_Euler MinTauV_Ratio 30 MinTauP_Ratio 0.6");
  ErrorInit(nullptr);
  SetVerbosity(verbosity);
  const std::string warnings = test::ReadText(log + ".war");
  EXPECT_EQ(o.domain.MinTauVRatio, 30.0);
  EXPECT_EQ(o.domain.MaxTauVRatio, 30.0);
  // A minimum of 0.6 is below the default maximum of 25, so that maximum stays, yet the value is
  // still large enough for a warning.
  EXPECT_EQ(o.domain.MaxTauPRatio, 25.0);
  for (const char* text : {"StabTauV_MinRatio: Too high values may cause unstabilities.",
                           "StabTauP_MinRatio: Large values may cause significant compressibility effect."})
    EXPECT_NE(warnings.find(text), std::string::npos) << text;
}

TEST(InitialValues, FunctionsAndPropertiesFillTheUnknowns)
{
  std::istringstream nodeLines(Grid());
  OwningPlex<Node> geometry(100, "All the Nodes of the geometry");
  ReadNodes(nodeLines, geometry, 1.0, 3);
  IntVec l2g, g2l(geometry.Last(), 0);
  {
    RunState run;
    FluidDomain d(&geometry, nullptr, &l2g, &g2l, 1, 0, run);
    const std::string name = test::ScratchName("initial.dat");
    std::ofstream(name) << "FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;\n"
                           "InitialDataFunctions;\nFunction VelocityX \"6*y*(1-y)\" [m/s];\n"
                           "EndInitialDataFunctions;\nElmSets;\n"
                        << "Set 1 Type Fluid ElmType Quadrilateral NNode 4;\nPhysicalPropertiesFunctions;\n"
                           "Function Density \"2\" [Kg/m3];\nFunction Viscosity \"0.1\" [Kg/m.s];\n"
                           "EndPhysicalPropertiesFunctions;\nElements\n1 1 2 6 5\n2 5 6 10 9\nEnd Elements\n"
                        << "EndElmSets;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.GiveFirstWord();
    d.ReadProblemData(input);
    d.ReadElementSets(input);
    d.NumberNodes(input);
    d.InitData();
    d.SetInitialValues();
    // At y = 0 and y = 1 the profile gives 0, at y = 2 it gives 6 * 2 * (1 - 2) = -12. The
    // kinematic viscosity is 0.1 / 2 = 0.05.
    for (int i = 1; i <= d.NodeCount; ++i) {
      const double y = *d.GiveNodeY(i, 1);
      EXPECT_DOUBLE_EQ(d.Vx[static_cast<std::uint32_t>(i)], 6 * y * (1 - y));
      EXPECT_DOUBLE_EQ(d.Vx_[static_cast<std::uint32_t>(i)], d.Vx[static_cast<std::uint32_t>(i)]);
      EXPECT_DOUBLE_EQ(d.KVs[static_cast<std::uint32_t>(i)], 0.05);
    }
    EXPECT_EQ(d.Vy.Sum(), 0.0);
    // y runs 0, 1, 2: the largest magnitude is -12 at y = 2.
    EXPECT_EQ(run.referenceVelocityVector[0], -12.0);
  }
}

TEST(ProblemOptions, BadOptionsStopTheRun)
{
  EXPECT_FATAL(Options("Solve_NavierStokes Integration_Scheme Foo"), 1,
               test::FatalReport("Integration type Foo not implemented"));
  // The block is a lambda because the comma in "IntVec l2g, g2l" would split the argument of the
  // macro. Its input goes straight to "ElmSets" where the "InitialDataFunctions" card is required.
  const auto withoutInitialData = [] {
    const std::string name = test::ScratchName("options.dat");
    std::ofstream(name) << "FluidDefinition Integration_Scheme Backward_Euler;\nElmSets;\n";
    Input input(name);
    input.NextLine();
    input.GiveFirstWord();
    RunState run;
    IntVec l2g, g2l;
    FluidDomain d(nullptr, nullptr, &l2g, &g2l, 1, 0, run);
    d.ReadProblemData(input);
  };
  EXPECT_FATAL(withoutInitialData(), 1, test::FatalReport("Wrong \"InitialDataFunctions\" card"));
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// Empty bounds vectors are sized (a body set's box passed them empty).
TEST(CoordinateBounds, EmptyVectorsAreSized)
{
  std::istringstream nodeLines("1 1 -2 0\n2 3 5 0\n");
  OwningPlex<Node> nodes(10, "nodes");
  ReadNodes(nodeLines, nodes, 1.0, 3);
  ReaVec largest, smallest;
  CalcCoordinateBounds(nodes, largest, smallest);
  // Asserted before the values are read, since the vectors were passed in empty and indexing
  // starts at 1.
  ASSERT_EQ(largest.Length(), 3u);
  EXPECT_EQ(largest[1], 3.0);
  EXPECT_EQ(largest[2], 5.0);
  EXPECT_EQ(smallest[2], -2.0);
}

}  // namespace
}  // namespace fluvane
