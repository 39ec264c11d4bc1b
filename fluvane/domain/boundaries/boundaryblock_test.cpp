/*
 * Runs the reading of boundary blocks, the conditions taken from bodies and the output of body
 * loads on small meshes written as text. Box and Strip build a domain, a test feeds them card
 * lines, and the marks and values are then compared node by node, with the mesh's global numbers
 * mapped to local ones. Quiet and Logs switch the verbosity and the log files for a scope and undo
 * it in their destructors, so a log is read back only after its scope has closed. Expected values
 * are worked out by hand from the cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "fluvane/domain/boundaries/boundaryblock.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/outputfiles.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/alloc.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using test::BodyBlock;
using test::BodyDomain;
using test::FluidBlock;

// The unit cube of fluid tetrahedra, node 9 outside it, the bottom face
// (outward normal -z) a body of the given words.
struct Box : BodyDomain {
  // The flags list the equations to solve; the default pair covers velocity and pressure. Tests of
  // other cards must add their flag, or the reader passes over the words.
  explicit Box(const std::string& words, std::initializer_list<int> flags = {1, 2})
      : BodyDomain(std::string(test::kCubeNodes) + "9 5 5 5\n",
                   FluidBlock(1, "Tetrahedra", 4, test::kCubeTetrahedra) +
                       BodyBlock(2, "Name Hull " + words, "Triangle", 3, "11 1 3 2\n12 1 4 3\n"),
                   flags)
  {
    // A wall's normal velocity is a product with the node's normal, so the normals must exist
    // before a block is read.
    CalcNormals();
  }
  // Reads "Boundary;", the lines and "EndBoundary;".
  void Read(const std::string& lines) { ReadBoundaries("Boundary;\n" + lines + "EndBoundary;\n"); }
  // The local number as an index into the nodal vectors; the bit sets and plexes take the plain
  // Local.
  std::uint32_t At(int g) const { return static_cast<std::uint32_t>(Local(g)); }
  RunPool pool{1 << 20};
};

// Warnings and messages off for a test.
struct Quiet {
  // Keeps the former level so that scopes can nest, as the destructor of Logs does inside a quiet
  // test.
  Quiet() : saved(Verbosity()) { SetVerbosity(2); }
  ~Quiet() { SetVerbosity(saved); }
  int saved;
};

// Warnings into "<name>.war" while it lives; the logs are unnamed again
// afterwards (quietly: the heap check of the end adds nothing).
struct Logs {
  explicit Logs(const std::string& name) { ErrorInit(name.c_str()); }
  ~Logs()
  {
    Quiet quiet;
    ErrorEnd();
  }
};

TEST(BoundaryBlock, VelocityCardsMarkAndOverwrite)
{
  Quiet quiet;
  Box box("None_Wall");
  // 2000 mm/s is 2 m/s, held in x only. Node 9 belongs to the geometry but not to the domain, so
  // its line must pass without an effect.
  box.Read(
      "BoundaryUnits Length [mm] Time [s] Mass [Kg];\n"
      "Node 7 Velc 2000 0 0 Fix 1 0 0;\n"
      "Node 6 Velc 1000 1000 1000;\n"
      "Node 9 Velc 1 1 1;\n");
  FluidDomain& f = *box;
  EXPECT_EQ(f.FixedVx.Test(box.Local(7)), 1);
  EXPECT_EQ(f.FixedVy.Test(box.Local(7)), 0);
  EXPECT_EQ(f.FixedVz.Test(box.Local(7)), 0);
  EXPECT_DOUBLE_EQ(f.Vx[box.At(7)], 2.0);
  EXPECT_DOUBLE_EQ(f.Vx_[box.At(7)], 2.0);
  // One held component of three is not a full node, so the turbulence marks stay off.
  EXPECT_EQ(f.FixedKE.Test(box.Local(7)), 0);
  for (const ReaVec* v : {&f.Vx, &f.Vy, &f.Vz})
    EXPECT_DOUBLE_EQ((*v)[box.At(6)], 1.0);
  // Without a Fix word all three components are held, which sets these marks as well.
  EXPECT_EQ(f.FixedKE.Test(box.Local(6)), 1);
  EXPECT_EQ(f.FixedPs.Test(box.Local(6)), 0);  // not sized without flag 4

  // Two lines for one node: the second holds all three components and replaces the 2 of the first
  // by 5.
  Box again("None_Wall");
  again.Read("Node 7 Velc 2 0 0 Fix 1 0 0;\nNode 7 Velc 5 5 5;\n");
  for (const BitVec* b : {&again->FixedVx, &again->FixedVy, &again->FixedVz})
    EXPECT_EQ(b->Test(again.Local(7)), 1);
  EXPECT_DOUBLE_EQ(again->Vx[again.At(7)], 5.0);
  EXPECT_DOUBLE_EQ(again->Vz[again.At(7)], 5.0);
}

TEST(BoundaryBlock, ChainsAndTurbulence)
{
  Quiet quiet;
  Box box("None_Wall", {1, 2, 5});
  // With a density of 1 the stored p / rho equals the pressure of the card.
  box->Dn = 1.0;
  // Several words on a line and several lines for a node show which card wins.
  box.Read(
      "Node 1 Pres 3 Velc 1 1 1;\n"  // pressure only
      "Node 2 Velc 1 1 1 Turb 1;\n"  // chain A wins
      "Node 3 Turb 1;\n"
      "Node 5 Velc 1 1 1;\nNode 5 Turb 0;\n"
      "Node 6 DSymm 0 0 2;\n"
      "Node 8 Norm 0 3 4 lVl 2;\n");
  FluidDomain& f = *box;
  EXPECT_EQ(f.FixedPr.Test(box.Local(1)), 1);
  EXPECT_DOUBLE_EQ(f.Pr[box.At(1)], 3.0);
  EXPECT_DOUBLE_EQ(f.PrFixed[box.At(1)], 3.0);
  // The Velc behind the Pres on the same line was not used.
  EXPECT_EQ(f.FixedVx.Test(box.Local(1)), 0);
  EXPECT_EQ(f.FixedKE.Test(box.Local(2)), 1);  // by the full Velc
  EXPECT_EQ(f.FixedKE.Test(box.Local(3)), 1);
  // The full Velc marked the node and the later "Turb 0" took the mark away when the block closed.
  EXPECT_EQ(f.FixedKE.Test(box.Local(5)), 0);
  EXPECT_EQ(f.FixedTurbulence.Test(box.Local(5)), 0);
  EXPECT_EQ(f.SymmetryNodes.Test(box.Local(6)), 1);
  // The card's (0, 0, 2) is stored with unit length.
  EXPECT_DOUBLE_EQ((*f.FixedGradientVariables.Get(box.Local(6)))[3], 1.0);
  const ReaVec& n = *f.NormalToSurface.Get(box.Local(8));
  // (0, 3, 4) has the length 5, hence 0.6 and 0.8.
  EXPECT_DOUBLE_EQ(n[2], 0.6);
  EXPECT_DOUBLE_EQ(n[3], 0.8);
  EXPECT_DOUBLE_EQ(*f.NormalVelocity.Get(box.Local(8)), 2.0);
}

// Each value of a node line is converted from its own unit, else from the
// block's BoundaryUnits (a Phi value from its problem's); a pressure is the
// physical one at the node for any density, the solver holding p / rho.
TEST(BoundaryBlock, ValuesTakeTheirUnitsElseTheBlocks)
{
  Quiet quiet;
  // The enumerators index the array of results in the loop below, so both must keep the same
  // order.
  enum Field { Pressure, VelocityX, NormalVelocity, Temperature, Phi };
  constexpr const char* mm = "BoundaryUnits Length [mm] Time [s] Mass [Kg];\n";
  // Some conversions by hand: 36 km/h is 36000 m in 3600 s, so 10 m/s; 212 degrees Fahrenheit are
  // (212 - 32) / 1.8 = 100 degrees Celsius; 300 K less 273.16 is 26.84. The density varies to show
  // that the physical pressure does not depend on it.
  const struct Case {
    std::string lines;
    double density;
    Field field;
    double expected;
  } cases[] = {
      {"Node 7 Pres 2 [MPa];\n", 1000.0, Pressure, 2e6},
      {"Node 7 Pres 2 [MPa];\n", 500.0, Pressure, 2e6},
      {"Node 7 Pres 2 [Pa];\n", 1000.0, Pressure, 2.0},
      {"Node 7 Pres 2;\n", 1000.0, Pressure, 2.0},
      {std::string(mm) + "Node 7 Pres 2;\n", 1000.0, Pressure, 2000.0},  // 2 Kg/(mm s2)
      {std::string(mm) + "Node 7 Pres 1.5 [bar];\n", 1.2, Pressure, 1.5e5},
      {"Node 7 Velc 36 0 0 [Km/h];\n", 1.0, VelocityX, 10.0},
      {std::string(mm) + "Node 7 Velc 2000 0 0;\n", 1.0, VelocityX, 2.0},
      {"Node 7 Norm 0 0 1 lVl 36 [Km/h];\n", 1.0, NormalVelocity, 10.0},
      {std::string(mm) + "Node 7 Norm 0 0 1 lVl 3000;\n", 1.0, NormalVelocity, 3.0},
      {"Node 7 Temp 300 [K];\n", 1.0, Temperature, 300.0 - 273.16},
      {"Node 7 Temp 212 [Fh];\n", 1.0, Temperature, 100.0},
      {"Node 7 Temp 20;\n", 1.0, Temperature, 20.0},
      {"Node 7 Phi 50 [%] Index 1;\n", 1.0, Phi, 0.5},
      {"Node 7 Phi 0.25 Index 1;\n", 1.0, Phi, 0.25},
  };
  for (const Case& c : cases) {
    Box box("None_Wall", {1, 2, 3, 11});
    FluidDomain& f = *box;
    f.Dn = c.density;
    // The problem must exist and have its storage before the block is read, since a card whose
    // index names no problem is dropped.
    f.AddPhiProblem(1);
    f.PhiProblems.Get(1)->Resize();
    box.Read(c.lines);
    const std::uint32_t i = box.At(7);
    // One entry for each enumerator of Field. The normal velocity has a slot only where a card
    // gave one, so a free slot reads as 0. The pressure is multiplied by the density to get back
    // the physical one.
    const double value[] = {f.Dn[i] * f.Pr[i], f.Vx[i],
                            f.NormalVelocity.IsFree(box.Local(7)) ? 0.0 : *f.NormalVelocity.Get(box.Local(7)), f.Tm[i],
                            f.PhiProblems.Get(1)->GiveValues()[i]};
    // The tolerance is relative for large values and 1e-12 for those below 1: 2e6 may be off by
    // 2e-6.
    EXPECT_NEAR(value[c.field], c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.lines;
    EXPECT_EQ(f.PrFixed[i], f.Pr[i]) << c.lines;
    // A new density of the step: the physical pressure held stays p.
    f.Dn = 3.0 * c.density;
    // At a density of 1000 the 2 MPa are stored as 2000. At 3000 the call must bring the stored
    // value to about 666.67, so that the product is 2e6 again.
    f.HoldPrescribedPressures();
    // In the other cases no pressure was prescribed, so there is nothing to hold.
    if (c.field == Pressure) {
      EXPECT_NEAR(f.Dn[i] * f.Pr[i], c.expected, 1e-12 * c.expected) << c.lines;
    }
    // Prescribed values go into both time levels; nodes without a card must agree as well.
    EXPECT_EQ(f.Vx_[i], f.Vx[i]) << c.lines;
    EXPECT_EQ(f.Tm_[i], f.Tm[i]) << c.lines;
  }
  // Expects the run to stop with the report that names the token and the magnitude it should have
  // had.
  const auto refused = [](const std::string& line, const std::string& token, const char* magnitude) {
    EXPECT_FATAL(
        {
          Box box("None_Wall", {1, 2, 3, 11});
          box->AddPhiProblem(1);
          box->PhiProblems.Get(1)->Resize();
          box.Read(line);
        },
        1, test::FatalReport("\"" + token + "\" has not \"" + magnitude + "\" Dimensions.\nWrong units definition."));
  };
  refused("Node 7 Pres 2 [m/s];\n", "[m/s]", "Pressure");
  // A zero value does not excuse the wrong unit.
  refused("Node 7 Pres 0 [m/s];\n", "[m/s]", "Pressure");
  refused("Node 7 Velc 1 0 0 [Pa];\n", "[Pa]", "Velocity");
  refused("Node 7 Norm 0 0 1 lVl 1 [m];\n", "[m]", "Velocity");
  // The token follows the direction here, not the lVl value, and a direction has no dimension.
  refused("Node 7 Norm 0 0 1 [m/s] lVl 1;\n", "[m/s]", "Undimensional");
  refused("Node 7 Temp 300 [m];\n", "[m]", "Temperature");
  refused("Node 7 Phi 1 [m] Index 1;\n", "[m]", "Undimensional");
}

// A 2D strip of two columns of triangles with node columns at x = 0, 0.5
// and 0.99 and rows at y = 0 and 1.
struct Strip : BodyDomain {
  // The last argument makes the domain two-dimensional.
  Strip()
      : BodyDomain("1 0 0 0\n2 0.5 0 0\n3 0.99 0 0\n4 0 1 0\n5 0.5 1 0\n6 0.99 1 0\n",
                   FluidBlock(1, "Triangle", 3, "1 1 2 5\n2 1 5 4\n3 2 3 6\n4 2 6 5\n"), {1, 2}, 2)
  {}
};

TEST(BoundaryBlock, SymmetryPlanes)
{
  Quiet quiet;
  {
    Strip strip;
    // The default tolerances are 0.05 * 0.49 = 0.0245 in x and 0.05 * 1 = 0.05 in y.
    strip.ReadBoundaries("Boundary;\nXPlane_VSym 1.0 [m];\nYPlane_VSym 1.0 [m];\nEndBoundary;\n");
    const RunState& run = strip->State;
    // The narrower column spans 0.5 to 0.99. The z extent is 0 and must not enter the minimum
    // length, which is 1e-5 * 0.49.
    EXPECT_DOUBLE_EQ(run.minElementSizeX, 0.49);
    EXPECT_DOUBLE_EQ(run.minElementSizeZ, 0.0);
    EXPECT_DOUBLE_EQ(run.minimumLength, 0.49e-5);
    FluidDomain& f = *strip;
    // The node's x is 0.99, which the tolerance of 0.0245 takes in.
    const int corner = strip.Local(6);  // on x = 1 and y = 1
    EXPECT_EQ(f.FixedVx.Test(corner), 1);
    EXPECT_EQ(f.FixedVy.Test(corner), 1);
    EXPECT_EQ(f.SymmetryPlaneNodes.Test(corner), 1);
    // The x plane is handled first and its direction stays, although the node is on the y plane
    // too.
    const ReaVec& g = *f.FixedGradientVariables.Get(corner);
    EXPECT_EQ(g[1], 1.0);
    EXPECT_EQ(g[2], 0.0);
    // Node 2 at (0.5, 0) is on neither plane; node 5 at (0.5, 1) is on the y plane only.
    EXPECT_EQ(f.FixedVx.Test(strip.Local(2)), 0);
    EXPECT_EQ(f.FixedVy.Test(strip.Local(5)), 1);
  }
  // The node at x = 0.99 lies within a tolerance of 0.02 of the plane.
  for (const auto& [eps, on] : {std::pair{"EPS 0.005", 0}, std::pair{"EPS 5 [mm]", 0}, std::pair{"EPS 2 [cm]", 1}}) {
    Strip strip;
    strip.ReadBoundaries(std::string("Boundary;\nXPlane_VSym 1.0 [m] ") + eps + ";\nEndBoundary;\n");
    EXPECT_EQ(strip->FixedVx.Test(strip.Local(3)), on) << eps;
  }
}

TEST(BoundaryBlock, ClosingWarningsReachTheLogWithTheirLevels)
{
  const std::string name = test::ScratchName("log");
  {
    // The inner scope ends the logs before the file is read.
    Logs logs(name);
    // No Quiet here, since the warnings have to be written. Temperature and turbulence are solved
    // as well, so that their warnings appear too.
    Box box("None_Wall", {1, 2, 3, 5});
    // An empty block holds no node, which sets off the closing warnings.
    box.Read("");
  }
  const std::string log = test::ReadText(name + ".war");
  // Looks for each text anywhere in the log; neither their order nor further warnings are checked.
  // A warning of level 0 has a heading without a level.
  for (const char* text :
       {"\t***       WARNING!       ***\n -->\tIt is strongly recommended to give the BoundaryUnits command.\n",
        "\t***  WARNING! LEVEL 1 ***\n -->\tFluid Domain: Pressure not fixed in any point\n",
        "\t***  WARNING! LEVEL 2 ***\n -->\tFluid Domain: Velocity OX not fixed in any point\n",
        "\t***  WARNING! LEVEL 2 ***\n -->\tFluid Domain: Null velocity found everywhere. Is this right?\n\tCheck "
        "boundary conditions and convergence norms.\n",
        "\t***       WARNING!       ***\n -->\tFluid Domain: Temperature not fixed in any point\n",
        "\t***  WARNING! LEVEL 2 ***\n -->\tFluid Domain: Turbulence variable not fixed in any point\n"})
    EXPECT_NE(log.find(text), std::string::npos) << text;
  // The same block at verbosity 2 must leave the file empty.
  const std::string quiet = test::ScratchName("quiet");
  {
    Logs logs(quiet);
    Quiet off;
    Box box("None_Wall", {1, 2, 3, 5});
    box.Read("");
  }
  EXPECT_EQ(test::ReadText(quiet + ".war"), "");
}

TEST(BoundaryBlock, BadDataStops)
{
  // The domain is built within the checked statement, a fresh one for each line.
  const auto fails = [](const std::string& lines, const std::string& text) {
    EXPECT_FATAL(
        {
          Box box("None_Wall");
          box.Read(lines);
        },
        1, test::FatalReport(text));
  };
  fails("Node 7 Velc 1 2;\n", "Boundary Conditions Error: Velocity vector must have three components");
  // The count of the Fix fields is wrong although the velocity itself is complete.
  fails("Node 7 Velc 1 2 3 Fix 1 0;\n", "Boundary Conditions Error: Fix Velocity condition must have 3 fields");
  fails("Node 7 Norm 0 0 0 lVl 1;\n", "Boundary Conditions Error: Node 7 Error: Wrong normal given");
  fails("Node 7 LVel 0 0 0;\n", "Boundary Conditions Error: Node 7: Wrong direction of velocity given");
  fails("Node 7 TVel 1 0 0 0 0;\n", "Boundary Conditions Error: Fix Velocity Field condition must have 6 fields");
  fails("Node 7 TPres 1;\n", "Boundary Conditions Error: Fix Pressure Field condition must have 2 fields");
  fails("Node 7 DSymm 0 0 0;\n", "Boundary Conditions Error: Node 7 Error: Wrong symmetry vector given");
  fails("BoundaryUnits Length [m] Time [s];\n", "BoundaryUnits (Length, Time and Mass) must be defined");
  // Numbers on both sides of the range 1 to 9, up to the largest int, must be refused before they
  // index the node map.
  for (const char* node : {"0", "-5", "10", "2147483647"})
    fails(std::string("Node ") + node + " Velc 1 1 1;\n",
          std::string("Boundary Conditions Error: Node ") + node + ": not a node of the geometry (1 to 9)");
  // The fourth field of TVel makes x a function, which a smoothed start does not allow.
  EXPECT_FATAL(
      {
        Box box("None_Wall");
        box->State.startUpControl = 1;
        box.Read("Node 7 TVel 0 0 0 1 0 0;\n");
      },
      1,
      test::FatalReport(
          "Fix Velocity Field conditions do not work with smoothed start up.\n\tSet Data>Problem Data>Start_Up_Control "
          "option to None."));
}

// The conditions of the bottom face (nodes 1-4, a body at rest) into
// containers of the test's own, by hand: a body with a fixed velocity holds
// u = 0 (both copies), a wall gives the normal velocity w . n = 0 where
// none is given (node 2 has 0.5), an outflow holds the pressure; the other
// nodes keep what they had.
TEST(BodyConditionsView, WallOutflowAndFixedVelocityOfABodyAtRest)
{
  Quiet quiet;
  struct Case {
    const char* words;
    bool wall, prescribed, outflow;
  };
  // The words set the body's type, the three flags the effect expected from it; each body shows
  // one effect only.
  for (const Case& c : {Case{"V_fixWall", false, true, false}, Case{"YplusWall Yplus 50", true, false, false},
                        Case{"OutFBound", false, false, true}}) {
    Box box(c.words);
    const auto n = static_cast<std::uint32_t>(box->NodeCount);
    // Starts from 7 so that a written 0 can be told from an untouched entry.
    ReaVec values[6] = {ReaVec(n, 7.0), ReaVec(n, 7.0), ReaVec(n, 7.0), ReaVec(n, 7.0), ReaVec(n, 7.0), ReaVec(n, 7.0)};
    BitVec fixed[3] = {BitVec(n), BitVec(n), BitVec(n)}, fixedPressure(n), normalNodes(n);
    OwningPlex<double> normalVelocity(8, "Normal velocities");
    // Set beforehand, to show that a wall keeps a normal velocity it finds.
    normalVelocity.Put(box.Local(2), std::make_unique<double>(0.5));
    // The values follow the order of the view's members; both equations count as solved.
    SetBodyConditions({box->BodyMeshes,
                       box->DomainNumber,
                       true,
                       true,
                       box->NormalToSurface,
                       fixedPressure,
                       normalVelocity,
                       normalNodes,
                       {&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]},
                       {&fixed[0], &fixed[1], &fixed[2]}});
    // Runs over the eight nodes of the domain; node 9 has no local number here.
    for (int g = 1; g <= 8; ++g) {
      const bool bottom = g <= 4;
      const int i = box.Local(g);
      // All six vectors are checked, the start-of-step copies included.
      for (const ReaVec& v : values)
        EXPECT_EQ(v[box.At(g)], bottom && c.prescribed ? 0.0 : 7.0) << c.words << " node " << g;
      for (const BitVec& b : fixed)
        EXPECT_EQ(b.Test(i), bottom && c.prescribed) << c.words << " node " << g;
      EXPECT_EQ(fixedPressure.Test(i), bottom && c.outflow) << c.words << " node " << g;
      EXPECT_EQ(normalNodes.Test(i), bottom && c.wall) << c.words << " node " << g;
      // Only a wall fills the slots, so the values are read in that case alone.
      if (bottom && c.wall) {
        EXPECT_EQ(*normalVelocity.Get(i), g == 2 ? 0.5 : 0.0) << c.words << " node " << g;
      }
    }
  }
}

TEST(BodyConditions, WallsOutflowsAndPrescribedVelocity)
{
  Quiet quiet;
  {
    Box box("V_fixWall");
    // The body at rest is applied after the node lines and must overwrite the 3.
    box.Read("Node 1 Velc 3 3 3;\n");
    for (int g : {1, 2, 3, 4}) {
      EXPECT_EQ(box->Vx[box.At(g)], 0.0) << g;
      EXPECT_EQ(box->FixedVz.Test(box.Local(g)), 1) << g;
    }
    // A body with a fixed velocity is not by itself a wall, so no normal velocity is marked.
    EXPECT_EQ(box->NormalVelocityNodes.IsEmpty(), 1);
  }
  {
    Box box("OutFBound");
    box.Read("");
    EXPECT_EQ(box->FixedPr.Test(box.Local(3)), 1);
    EXPECT_EQ(box->NormalVelocity.Count(), 0);
    // With the velocity alone solved, an outflow has no pressure to hold.
    Box velocity("OutFBound", {1});
    velocity.Read("");
    EXPECT_EQ(velocity->FixedPr.Bits(), 0u);
  }
  Box box("YplusWall Yplus 50");
  // The card's 0.5 must survive the wall, while node 3, without a card, gets 0 from the body at
  // rest.
  box.Read("Node 2 Norm 0 0 -1 lVl 0.5;\n");
  EXPECT_DOUBLE_EQ(*box->NormalVelocity.Get(box.Local(2)), 0.5);
  EXPECT_DOUBLE_EQ(*box->NormalVelocity.Get(box.Local(3)), 0.0);
  EXPECT_EQ(box->NormalVelocityNodes.Test(box.Local(3)), 1);
  // Node 5 is not on the bottom face, so the wall leaves it unmarked.
  EXPECT_EQ(box->NormalVelocityNodes.Test(box.Local(5)), 0);
}

TEST(FinalFiles, WallLoadsForTheStructuralSolver)
{
  Box box("YplusWall Yplus 50");
  // A density of 1 makes the stored 2 the physical pressure as well.
  box->Dn = 1.0;
  box->Pr = 2.0;
  std::ostringstream result, mesh;
  box->WriteForStrakon(result, mesh);
  std::istringstream lines(result.str());
  std::string line;
  std::getline(lines, line);
  // Searching backwards from position 0 tests the beginning of the line only; what follows may
  // differ.
  EXPECT_EQ(line.rfind("FORCE           2    0   2    1    1    1", 0), 0u) << line;
  for (const char* title : {"FORCEX", "FORCEY", "FORCEZ"}) {
    std::getline(lines, line);
    EXPECT_EQ(line, title);
  }
  // The bottom nodes carry the pressure times the outward normal, 2 * (0, 0, -1). The others, node
  // 9 outside the domain included, are listed with zeros.
  for (int g = 1; g <= 9; ++g) {
    std::getline(lines, line);
    EXPECT_EQ(line, "\t" + std::to_string(g) + "\t0\t0\t" + (g <= 4 ? "-2" : "0")) << g;
  }
  // Nothing may follow the line of the last node.
  EXPECT_FALSE(std::getline(lines, line));
  const std::string m = mesh.str();
  EXPECT_EQ(m.rfind("MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n", 0), 0u);
  EXPECT_NE(m.find("end coordinates\n\nElements\nend elements\nMESH"), std::string::npos);
  EXPECT_NE(m.find("Coordinates\nend coordinates\n\nElements\n"), std::string::npos);
  EXPECT_EQ(m.find("    9"), std::string::npos);  // coordinates of the domain's nodes only

  // Without a pressure equation there are no loads, and both streams stay empty.
  Box pressureless("YplusWall Yplus 50", {1});
  std::ostringstream none, noMesh;
  pressureless->WriteForStrakon(none, noMesh);
  EXPECT_EQ(none.str() + noMesh.str(), "");
}

TEST(FinalFiles, SinkAndTrim)
{
  Box box("YplusWall Yplus 50");
  box->Dn = 1.0;
  box->Pr = 2.0;
  box->State.referenceVelocityVector = {-1.0, 0.0, 0.0};
  const std::string name = test::ScratchName("sat");
  std::ostringstream out;
  {
    // The scope closes the log before it is read below.
    Logs logs(name);
    box->WriteSinkAndTrim(out);
  }
  box->State.referenceVelocityVector = {0.0, 0.0, 0.0};
  const std::string text = out.str();
  // With gravity times density null the loads are written as zeros, not left out.
  EXPECT_EQ(text.rfind("Sink_and_Trim V 2.0\nUnitsFactor 1;\nBody Hull;\nForces  0, 0, 0;\n", 0), 0u) << text;
  // Eight corners, one for each node of the fluid cube; node 9 at (5, 5, 5) must not be among
  // them.
  EXPECT_NE(text.find("VolumeData;\n0.5  0.5  0.5;\n0.5  -0.5  0.5;\n-0.5  -0.5  0.5;\n-0.5  0.5  0.5;\n"
                      "0.5  0.5  -0.5;\n0.5  -0.5  -0.5;\n-0.5  -0.5  -0.5;\n-0.5  0.5  -0.5;\nend volumedata;\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PressureOrigin;\n0  0  0;\nend pressureorigin;\n"), std::string::npos);
  const std::string log = test::ReadText(name + ".war");
  // The whole file is compared, so any further warning fails the test.
  EXPECT_EQ(log,
            "\t***       WARNING!       ***\n -->\tSink and trim loads set to 0 where gravity times density is "
            "null\n");
}

TEST(FinalFiles, FailedWriteStops)
{
  // The Linux device /dev/full refuses every write as if the disk were full, which tests the
  // failure without filling one.
  EXPECT_FATAL({ WriteCheckedFile("/dev/full", [](std::ostream& s) { s << std::string(1 << 16, 'x'); }); }, 1,
               test::FatalReport("Error writing file /dev/full (No space left on device)"));
  const std::string name = test::ScratchName("ok.sat");
  // The same call on an ordinary file must leave exactly the text written.
  WriteCheckedFile(name, [](std::ostream& s) { s << "done"; });
  EXPECT_EQ(test::ReadText(name), "done");
}

}  // namespace
}  // namespace fluvane
