// fluvane's coupling sends in whole runs: a scripted couplingpeer on a free
// loopback port reads what fluvane sends (the solid's strains, the coupling
// tables of the domains) or plays Korvi; and a real strakon run that takes
// a solid block's strains as its thermal load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/peerprocess_testing.h"
#include "tests/strakonrun.h"

namespace {

namespace fs = std::filesystem;
using fluvane::couplingtest::Lines;
using fluvane::couplingtest::PeerProcess;

// One message as couplingpeer's receive step prints it.
struct Received {
  // Number of the message's type, as the tests below use it: 2 for the solid's strains, 5 for
  // either half of a coupling table.
  int kind = 0;
  // For kinds 2 and 5 the tests expect the time of the step here, step 2 of 0.5 s giving 1.
  double value = 0.0;
  // For strains one entry per node of the whole mesh, entry i belonging to node i + 1; for a table
  // one entry per selected node.
  std::vector<double> values;
};

// A 2D strip of 4 x 1 cells of 0.25 (nodes 1-5 at y = 0, 6-10 at y = 0.25):
// a fluid at rest with temperature 100 on cells 0-1, a solid with
// temperature 100 on cell 3 (nodes 4, 5, 9, 10) whose strain is 1e-5 Tm.
std::string Strip(int steps, const std::string& fluidOptions, const std::string& solidOptions)
{
  // Both option strings are pasted right behind "Backward_Euler", so a non-empty one must start
  // with a space.
  const int nx = 4;
  const auto id = [](int i, int j) { return 1 + i + (nx + 1) * j; };
  std::ostringstream nodes, fluid, solid;
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= nx; ++i)
      nodes << id(i, j) << ' ' << 0.25 * i << ' ' << 0.25 * j << " 0\n";
  // Cuts each cell from i0 up to, not including, i1 along the diagonal from its lower left to its
  // upper right node, both triangles counterclockwise. Cell 3 gives "4 5 10" and "4 10 9". Element
  // numbers restart at 1 with each call, so each set counts its own.
  const auto cells = [&](std::ostringstream& out, int i0, int i1) {
    int e = 0;
    for (int i = i0; i < i1; ++i) {
      out << ++e << ' ' << id(i, 0) << ' ' << id(i + 1, 0) << ' ' << id(i + 1, 1) << '\n';
      out << ++e << ' ' << id(i, 0) << ' ' << id(i + 1, 1) << ' ' << id(i, 1) << '\n';
    }
  };
  // Cell 2 belongs to neither set, so the domains share no node: the fluid has nodes 1-3 and 6-8,
  // the solid 4, 5, 9 and 10. The expected tables of six entries and the zeros among the strains
  // rest on this.
  cells(fluid, 0, 2);
  cells(solid, 3, 4);
  // The same 100 as the fixed boundary temperatures, so nothing drives a change and the expected
  // strains are the same at every step.
  const std::string initial = "InitialDataFunctions;\nFunction Temperature \"100\" [Gt];\nEndInitialDataFunctions;\n";
  const std::string properties = "Function SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n";
  return "FLUVANE_2D;\nOutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
         "ProblemDefinition;\nGeneralData Number_of_Steps " +
         std::to_string(steps) +
         " Time_Increment \"0.5\" [s] OutPut_Step 1 Max_Iterations 3;\n"
         "PhysicalData Gravity 0 -9.81 0 [m/s2];\nWriteResultsData Temperature;\nNodes CoordinateUnits [m];\n" +
         nodes.str() + "FluidDefinition Solve_Temperature Integration_Scheme Backward_Euler" + fluidOptions + ";\n" +
         initial +
         "ElmSets;\nSet 1 Type Fluid Name Water ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
         "Function Density \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n"
         "Function Conductivity \"1\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\nElements\n" +
         fluid.str() +
         "End Elements\nEndElmSets;\nBoundary;\nNode 1 Temp 100;\nNode 6 Temp 100;\nEndBoundary;\n"
         "SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler" +
         solidOptions + ";\n" + initial +
         "ElmSets;\nSet 2 Type Solid Name Block ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n" +
         properties +
         "Function ConductivityXX \"1\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
         "Function ConductivityYY \"1\" [W/m.Gt];\nFunction MechanicalStrain \"1e-5*Tm\";\n"
         "EndPhysicalPropertiesFunctions;\nElements\n" +
         solid.str() +
         "End Elements\nEndElmSets;\nBoundary;\nNode 5 Temp 100;\nNode 10 Temp 100;\nEndBoundary;\n"
         "TotalDefinition TM_Inner_Iterations 1;\nToleranceData;\nElmSets;\nEndElmSets;\n";
}

// What one run leaves for the tests: the exit codes of fluvane and of the peer, the messages in
// the order they were received, and fluvane's warning and error files.
struct CoupledRun {
  int code = 0;
  int peerCode = 0;
  std::vector<Received> received;
  std::string warnings, errors;
};

// fluvane on the data text against a couplingpeer running the script.
CoupledRun RunAgainstPeer(const std::string& name, const std::string& text, const Lines& script)
{
  // A second run under the same name within a process clears the first one's files, as the
  // directory depends just on name and process id.
  const fs::path dir = e2e::ScratchDir("coupling", name);
  e2e::WriteText(dir / "strip.dat", text);
  const int port = fluvane::couplingtest::FreePort();
  PeerProcess peer(fluvane::couplingtest::PeerArgs({"tcp", std::to_string(port), "20000"}, script));
  // The peer has to be listening before fluvane is started, as fluvane is the side that connects.
  EXPECT_TRUE(fluvane::couplingtest::WaitUntil([port] { return fluvane::couplingtest::Listening(port); }));
  CoupledRun run;
  // Blocks until fluvane ends; the peer answers meanwhile from its own process, and its output is
  // collected afterwards.
  run.code = e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name strip.dat -coupling " + std::to_string(port) +
                                 " 20000 > out.txt 2> err.txt");
  // The peer's output holds lines for other steps of the script too; just those of "receive"
  // become messages.
  for (const std::string& line : peer.Output(10000)) {
    if (!line.starts_with("receive "))
      continue;
    // Skips the 8 characters of "receive "; what follows is kind, value, count and then the
    // values.
    std::istringstream in(line.substr(8));
    Received r;
    int count = 0;
    in >> r.kind >> r.value >> count;
    // Reads whatever numbers are left rather than count of them, so that the check below notices a
    // line whose announced count and values differ.
    for (double v; in >> v;)
      r.values.push_back(v);
    EXPECT_EQ(int(r.values.size()), count) << line;
    run.received.push_back(r);
  }
  run.peerCode = peer.Finish(10000);
  run.warnings = e2e::ReadText(dir / "strip.dat.war");
  // The error file need not exist after a run; errors is then empty.
  run.errors = fs::exists(dir / "strip.dat.err") ? e2e::ReadText(dir / "strip.dat.err") : "";
  return run;
}

// A script that reads n messages; n has to match what the run sends, worked out from its steps and
// options.
Lines Receives(int n)
{
  return Lines(std::size_t(n), "receive");
}

// Ends inside an open quote: the caller appends the condition and the closing quote, such as 1" or
// x>5".
const char kFunctions[] = " Coupling_Function_x \"-x\" Coupling_Function_Fx \"y\" Conditional_Coupling \"";
const char kStepByStep[] = " Solve_Brickor Coupling_Type Step_By_Step Coupling_Step 2";

// The time is compared exactly, which works because multiples of 0.5 have no rounding in binary.
// The ASSERT leaves this helper alone, not the calling test.
void ExpectStrains(const Received& r, double time)
{
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.value, time);
  // 1e-5 x 100 = 1e-3 at the solid's nodes 4, 5, 9 and 10, and 0 at the nodes outside the solid.
  const std::vector<double> expected = {0, 0, 0, 1e-3, 1e-3, 0, 0, 0, 1e-3, 1e-3};
  ASSERT_EQ(r.values.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(r.values[i], expected[i], 1e-15) << "node " << i + 1;
}

// Per step: the strains at steps 2, 4, 6 (post-coupled phase), then the
// fluid's table at the step's end: abscissae -x ascending, values y.
TEST(FluvaneCoupling, StepByStepStrainsAndDomainTables)
{
  // 15 messages: strains at 3 of the 6 steps, and two table messages, abscissae and values, at
  // each of the 6.
  const CoupledRun run = RunAgainstPeer("step", Strip(6, kFunctions + std::string("1\""), kStepByStep), Receives(15));
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(run.peerCode, 0);
  ASSERT_EQ(run.received.size(), 15u);
  // Walks through the messages in the order received, so the test also fixes that order: at an
  // even step the strains come before the table.
  std::size_t m = 0;
  for (int step = 1; step <= 6; ++step) {
    const double t = 0.5 * step;
    if (step % 2 == 0)
      ExpectStrains(run.received[m++], t);
    const Received& x = run.received[m++];
    const Received& y = run.received[m++];
    EXPECT_EQ(x.kind, 5);
    EXPECT_EQ(y.kind, 5);
    EXPECT_EQ(x.value, t);
    // The fluid's x are 0, 0.25 and 0.5, two nodes each; -x in ascending order therefore starts at
    // -0.5. Quarters are exact in binary, so plain equality will do.
    EXPECT_EQ(x.values, (std::vector<double>{-0.5, -0.5, -0.25, -0.25, 0, 0}));
    ASSERT_EQ(y.values.size(), 6u);
    // Which of two nodes with equal abscissa comes first is left open; the sum is 0.25 either way.
    EXPECT_EQ(y.values[0] + y.values[1], 0.25);  // one node at y = 0, one at y = 0.25 for each x
  }
}

TEST(FluvaneCoupling, SteadyStateSendsAtTheLastStepOnly)
{
  // Coupling_Step 1 does not bring a message per step here: the single one carries time 3, the end
  // of 6 steps of 0.5 s.
  const CoupledRun run =
      RunAgainstPeer("steady", Strip(6, "", " Solve_Brickor Coupling_Type Steady_State Coupling_Step 1"), Receives(1));
  ASSERT_EQ(run.code, 0) << run.errors;
  ASSERT_EQ(run.received.size(), 1u);
  ExpectStrains(run.received[0], 3.0);
}

TEST(FluvaneCoupling, NoCouplingTypeSendsNothingAndWarns)
{
  // The peer's script is empty; fluvane must still end with 0 although a coupling port was given,
  // and say in its warnings why nothing was solved.
  const CoupledRun run = RunAgainstPeer("none", Strip(6, "", " Solve_Brickor"), {});
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_TRUE(run.received.empty());
  EXPECT_NE(run.warnings.find("Brickor coupling type set to None. Brickor won't be solved.\n"), std::string::npos);
}

// A constant condition 0 sends no table; one that selects no node sends two
// empty messages per step.
TEST(FluvaneCoupling, ConditionsOfTheTables)
{
  // Tables would show up among these three messages if they were sent: step 1 has no strains, so
  // its two table messages would arrive first.
  const CoupledRun zero = RunAgainstPeer("zero", Strip(6, kFunctions + std::string("0\""), kStepByStep), Receives(3));
  ASSERT_EQ(zero.code, 0) << zero.errors;
  ASSERT_EQ(zero.received.size(), 3u);
  for (const Received& r : zero.received)
    EXPECT_EQ(r.kind, 2);
  // The strip ends at x = 1, so x>5 holds nowhere. Without solid options there are no strains
  // either, which leaves 2 steps x 2 messages.
  const CoupledRun none = RunAgainstPeer("nonode", Strip(2, kFunctions + std::string("x>5\""), ""), Receives(4));
  ASSERT_EQ(none.code, 0) << none.errors;
  ASSERT_EQ(none.received.size(), 4u);
  for (const Received& r : none.received) {
    EXPECT_EQ(r.kind, 5);
    EXPECT_TRUE(r.values.empty());
  }
}

// Korvi reads fluvane's 1.5 i and 5 i (kinds 3, 4), then answers.
Lines Korvi(const Lines& answers)
{
  // Both receives come first because fluvane sends its two messages before it waits for an answer.
  Lines script = {"receive", "receive"};
  script.insert(script.end(), answers.begin(), answers.end());
  return script;
}

TEST(FluvaneCoupling, KorviExchange)
{
  // Each answer is "send", the kind and the number of values; 10 is one value per node of the
  // strip.
  const CoupledRun run = RunAgainstPeer("korvi", Strip(1, "", " Solve_Korvi"), Korvi({"send:3:10", "send:4:10"}));
  ASSERT_EQ(run.code, 0) << run.errors;
  ASSERT_EQ(run.received.size(), 2u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(run.received[0].values[i], 1.5 * double(i));
    EXPECT_EQ(run.received[1].values[i], 5.0 * double(i));
  }
  EXPECT_NE(run.warnings.find("Korvi information retrieved successfully !\n"), std::string::npos);

  // The answers Korvi gives and the text that must close fluvane's error file.
  struct Case {
    Lines answers;
    const char* text;
  };
  // In turn: kind 4 where kind 3 is due first; a good first answer and a second one value short; a
  // first answer one value too long, which ends the run before a second is needed.
  for (const Case& c : {Case{{"send:4:10"}, "Wrong Heat Flux information received from Korvi"},
                        Case{{"send:3:10", "send:4:9"}, "Not compatible information received from Korvi"},
                        Case{{"send:3:11"}, "Not compatible information received from Korvi"}}) {
    SCOPED_TRACE(c.text);
    const CoupledRun bad = RunAgainstPeer("korvibad", Strip(1, "", " Solve_Korvi"), Korvi(c.answers));
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.errors.ends_with(std::string(c.text) + "\n")) << bad.errors;
  }
}

// The block of examples/strakon/coupled (4 hexahedra, x from 0 to 2, nodes
// 1 + i + 5 j + 10 k at (0.5 i, 0.5 j, 0.5 k)) on statically determinate
// supports takes fluvane's strains 1e-5 x 100 as its thermal load: free
// expansion, the far end moves 1e-3 x 2. The solid's options follow its
// coupling words.
std::string SolidBlock(const std::string& options)
{
  // Five nodes along x, two along y and two along z: numbers 1 to 20, the last at (2, 0.5, 0.5).
  const auto id = [](int i, int j, int k) { return 1 + i + 5 * j + 10 * k; };
  std::ostringstream out;
  out << "FLUVANE_3D;\nOutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
         "ProblemDefinition;\nGeneralData Number_of_Steps 2 Time_Increment \"1\" [s] OutPut_Step 1 "
         "Max_Iterations 3;\nPhysicalData Gravity 0 0 -9.81 [m/s2];\nWriteResultsData Temperature;\n"
         "Nodes CoordinateUnits [m];\n";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 4; ++i)
        out << id(i, j, k) << ' ' << 0.5 * i << ' ' << 0.5 * j << ' ' << 0.5 * k << '\n';
  out << "SolidDefinition Solve_Temperature Solve_Brickor Coupling_Type Steady_State Coupling_Step 1 "
         "Integration_Scheme "
         "Backward_Euler"
      << options
      << ";\nInitialDataFunctions;\nFunction Temperature \"100\" [Gt];\nEndInitialDataFunctions;\n"
         "ElmSets;\nSet 1 Type Solid Name Block ElmType Tetrahedra NNode 4;\nPhysicalPropertiesFunctions;\n"
         "Function SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n";
  for (const char* c : {"XX", "YY", "ZZ"})
    out << "Function Conductivity" << c << " \"1\" [W/m.Gt];\n";
  for (const char* c : {"XY", "XZ", "YZ"})
    out << "Function Conductivity" << c << " \"0\" [W/m.Gt];\n";
  out << "Function MechanicalStrain \"1e-5*Tm\";\nEndPhysicalPropertiesFunctions;\nElements\n";
  int e = 0;
  for (int i = 0; i < 4; ++i) {
    // The cell's corners, first the four at z = 0 going round, then the four above them in the
    // same order; c[0] and c[6] are opposite corners.
    const int c[8] = {id(i, 0, 0), id(i + 1, 0, 0), id(i + 1, 1, 0), id(i, 1, 0),
                      id(i, 0, 1), id(i + 1, 0, 1), id(i + 1, 1, 1), id(i, 1, 1)};
    // Each pair is a way along the cell's edges from c[0] over two corners to c[6]; the six ways
    // give six tetrahedra around that diagonal. With the same cut in each cell, neighbours divide
    // their common face alike.
    static constexpr int paths[6][2] = {{1, 2}, {1, 5}, {3, 2}, {3, 7}, {4, 5}, {4, 7}};
    // Whether the pair as listed gives a tetrahedron of positive volume; if not, its two corners
    // are swapped, so that all are oriented alike. In the first cell the pair {1, 5} is swapped
    // and writes "2 1 12 2 17".
    static constexpr bool positive[6] = {true, false, false, true, true, false};
    for (int p = 0; p < 6; ++p) {
      const int a = paths[p][positive[p] ? 0 : 1], b = paths[p][positive[p] ? 1 : 0];
      out << ++e << ' ' << c[0] << ' ' << c[a] << ' ' << c[b] << ' ' << c[6] << '\n';
    }
  }
  out << "End Elements\nEndElmSets;\nBoundary;\n";
  // With all 20 nodes held at 100, the strain is 1e-3 throughout.
  for (int n = 1; n <= 20; ++n)
    out << "Node " << n << " Temp 100;\n";
  out << "EndBoundary;\nTotalDefinition TM_Inner_Iterations 1;\nToleranceData;\nElmSets;\nEndElmSets;\n";
  return out.str();
}

// Each case ends 0 at both ends: with the domain's coupling tables, strakon
// skips the tables it reads before the strains and reads and confirms those
// fluvane sends after them until fluvane closes the connection.
TEST(FluvaneCoupling, StrakonExpandsTheBlockByTheStrainsReceived)
{
  for (const std::string& options : {std::string(), kFunctions + std::string("1\"")}) {
    SCOPED_TRACE(options);
    const fs::path dir = e2e::ScratchDir("coupling", options.empty() ? "strakon" : "strakon_tables");
    // Supports 1 (x, y, z), 6 (x, z) and 11 (x); no face pressure.
    strakonrun::Edits edits = {{"6 111 0 0 0", "6 101 0 0 0"}, {"11 111 0 0 0", "11 100 0 0 0"}, {"16 111 0 0 0", ""}};
    for (const char* face : {"1", "2", "3", "4"})
      edits[face + std::string(" 5 0 0 -1000")] = face + std::string(" 5 0 0 0");
    strakonrun::CopyExample("coupled", dir, "model.dat", edits);
    e2e::WriteText(dir / "block.dat", SolidBlock(options));
    const std::string port = std::to_string(fluvane::couplingtest::FreePort());
    // strakon starts in the background and gets a moment to open its port before fluvane connects;
    // wait holds the shell until both have ended. Each exit code goes to a file of its own, since
    // the code of the whole group is that of wait.
    ASSERT_EQ(e2e::RunIn(dir, "{ ('" + std::string(BIN_DIR) + "/strakon' -fluvanecoupling " + port +
                                  " 20000 -i model.inf -e model.err model.dat </dev/null > strakon.txt 2>&1; echo $? > "
                                  "strakon.rc) & sleep 0.2; '" +
                                  BIN_DIR + "/fluvane' -3D -name block.dat -coupling " + port +
                                  " 20000 > fluvane.txt 2>&1; echo $? > fluvane.rc; wait; }"),
              0);
    // Expected, not asserted, so that a failure of fluvane still lets strakon's code and output be
    // reported; strakon's own failure stops the test, as its results are read next.
    EXPECT_EQ(e2e::ReadText(dir / "fluvane.rc"), "0\n")
        << (fs::exists(dir / "block.dat.err") ? e2e::ReadText(dir / "block.dat.err") : "");
    ASSERT_EQ(e2e::ReadText(dir / "strakon.rc"), "0\n") << e2e::ReadText(dir / "strakon.txt");
    // The results may hold several displacement blocks; the one wanted is known by node 5, at (2,
    // 0, 0), moving 2e-3 in x to within 2e-9.
    bool found = false;
    for (const strakonrun::Block& b : strakonrun::ReadTextResults(dir / "model.moravel.res")) {
      if (!b.name.starts_with("Displacements"))
        continue;
      for (const auto& [node, u] : b.rows)
        if (node == 5 && std::fabs(u[0] - 2e-3) < 2e-3 * 1e-6) {
          found = true;
          // Every node moves by 1e-3 times its position.
          for (const auto& [n, v] : b.rows) {
            // Undoes id of SolidBlock: node 17 gives i = 16 % 5 = 1, j = 3 % 2 = 1 and k = 16 / 10
            // = 1, the position (0.5, 0.5, 0.5).
            const int i = (n - 1) % 5, j = (n - 1) / 5 % 2, k = (n - 1) / 10;
            const double x[3] = {0.5 * i, 0.5 * j, 0.5 * k};
            for (int c = 0; c < 3; ++c)
              EXPECT_NEAR(v[std::size_t(c)], 1e-3 * x[c], 1e-9) << "node " << n;
          }
        }
    }
    // Without this the test would pass when no block matches, as the checks of the nodes would not
    // run at all.
    EXPECT_TRUE(found) << "no load case moves node 5 by 2e-3";
  }
}

}  // namespace
