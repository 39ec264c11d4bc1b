/*
 * Runs the free-surface set on small grids and compares its settings, marks and elevations with
 * values worked out by hand. Most tests build a Tank, whose constructor makes the domain, sets a
 * uniform vertical velocity and initialises the surface. A test that advances the surface then
 * calls Prepare once and Step after it, and reads the elevation back from the domain's vector Bt.
 * The transom tests skip both calls and hand single triangles to the surface, which marks wall
 * nodes. Run values changed after construction act through the domain's own run state.
 */
#include "testing/capture.h"
#include "fluvane/domain/model/freesmesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Warnings into a scratch "<name>.war" while it lives.
struct CaptureWarnings {
  CaptureWarnings() : name(test::ScratchName("warnings")) { ErrorInit(name.c_str()); }
  // The global verbosity is raised to 2 while the log closes and then put back, so the next test
  // finds the level it expects.
  ~CaptureWarnings()
  {
    const int saved = Verbosity();
    SetVerbosity(2);
    ErrorEnd();
    SetVerbosity(saved);
  }
  std::string Text() const { return test::ReadText(name + ".war"); }
  std::string name;
};

// The box [0, lx] x [0, 1] x [0, 1] in 2^3 cubes of tetrahedra with a
// "FreeS" set of the triangles of its top z = 1; no flow equations, the
// vertical velocity w everywhere, gravity (0, 0, -9.81), dt = 1.
struct Tank {
  static constexpr int n = 2;
  // Geometry numbers start at 1 and run along x first, then y, then z. With n = 2 the top corner
  // (0, 0, 2) is 1 + 3 x 6 = 19 and the opposite one (2, 2, 2) is 27.
  static int Id(int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); }
  static std::string Nodes(double lx)
  {
    std::istringstream in(test::CubeGrid(n, true).nodes);
    std::ostringstream out;
    // Seventeen digits bring each double back unchanged when the domain reads this text.
    out.precision(17);
    int id;
    double x, y, z;
    while (in >> id >> x >> y >> z)
      out << id << ' ' << lx * x << ' ' << y << ' ' << z << '\n';
    return out.str();
  }
  static std::string Sets(const std::string& words)
  {
    const test::CubeGrid grid(n, true);
    // The 9 skips the word "Elements" and its line end, so that only the tetrahedra lines are
    // copied into the fluid block.
    const size_t from = grid.sets.find("Elements\n") + 9;
    std::ostringstream top;
    int e = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Each top square is cut along the diagonal from (i, j) to (i + 1, j + 1). The neighbours
        // counted in the SmoothIndicator test follow from this cut, so turning the diagonal would
        // change its expected values.
        top << ++e << ' ' << Id(i, j, n) << ' ' << Id(i + 1, j, n) << ' ' << Id(i + 1, j + 1, n) << '\n';
        top << ++e << ' ' << Id(i, j, n) << ' ' << Id(i + 1, j + 1, n) << ' ' << Id(i, j + 1, n) << '\n';
      }
    return test::FluidBlock(1, "Tetrahedra", 4, grid.sets.substr(from, grid.sets.find("End Elements") - from)) +
           "Set 2 Type FreeS Name Surface " + words + ";\nElements\n" + top.str() + "End Elements\n";
  }
  // The surface takes its reference level from the run's pressure origin:
  // none given.
  static RunState Physics()
  {
    RunState run;
    run.gravity[3] = -9.81;
    run.timeIncrement = 1.0;
    run.startUpFlag = 0;
    run.speedRampFlag = 0;
    run.step = 2;
    run.initialSteps = 1;
    return run;
  }
  Tank(const std::string& words, double w, std::initializer_list<int> flags = {7}, double lx = 1.0,
       const RunState& start = Physics())
      : domain(Nodes(lx), Sets(words), flags, 3, start)
  {
    FluidDomain& d = *domain;
    d.Vz = w;
    surface = static_cast<FreeSMesh*>(d.GiveFreeSurfaceMesh(2));
    const int verbosity = Verbosity();
    SetVerbosity(2);
    surface->Initialise();
    SetVerbosity(verbosity);
    // The surface nodes are marked in PsWork here, as FluidDomain::Initialise does for the nodes
    // of its free-surface sets, because the tank calls only the surface's own Initialise.
    int cursor = 0;
    while (const Node* node = surface->GiveNodes().Next(cursor))
      d.PsWork.Set(node->number[1]);
  }
  void Prepare()
  {
    const int verbosity = Verbosity();
    SetVerbosity(2);
    surface->Prepare();
    // Bt is cleared first so that the nodes off the surface start from zero; the set then writes
    // its own elevation into it.
    domain->Bt = 0.0;
    surface->GiveElevation(domain->Bt, 0);
    SetVerbosity(verbosity);
  }
  // One transpiration step, its console lines dropped.
  void Step()
  {
    testsupport::StdoutCapture dropped;
    domain->SolveTranspiration();
  }
  // The grid position becomes a geometry number, which Local turns into the domain's node number,
  // the index of Bt.
  double Bt(int i, int j) { return domain->Bt[static_cast<std::uint32_t>(domain.Local(Id(i, j, n)))]; }

  test::BodyDomain domain;
  FreeSMesh* surface;
};

// Only the words given in the input may change a setting: the largest tau ratio and the
// stabilisation order must keep their defaults 2 and 1. The reference level 1 is the height of the
// tank's top, and finding it must not mark the pressure origin as given.
TEST(FreeSurface, ReadsItsSettingsAndReferenceLevel)
{
  Tank tank("Integration_Scheme Crank_Nicolson MinTau_Ratio 0.3 Time_Ratio 2", 0.0);
  const FreeSMesh& s = *tank.surface;
  EXPECT_EQ(s.GiveName(), "Surface");
  EXPECT_TRUE(s.IsKindOf("freesmesh"));
  EXPECT_EQ(s.GiveScheme(), 2);
  EXPECT_EQ(s.GiveMinTauRatio(), 0.3);
  EXPECT_EQ(s.GiveMaxTauRatio(), 2.0);
  EXPECT_EQ(s.GiveTimeRatio(), 2.0);
  EXPECT_EQ(s.GiveStabilisationOrder(), 1);
  EXPECT_EQ(s.GiveReferenceLevel(), 1.0);
  for (std::uint32_t i = 1; i <= s.GiveEta().Length(); ++i)
    EXPECT_EQ(s.GiveEta()[i], 0.0);
  EXPECT_EQ(tank.domain.run.pressureOriginGiven, 0);
}

// The scheme has no default, so a set without it ends the run, as does a time ratio of zero.
TEST(FreeSurface, SettingsErrorsAndWarnings)
{
  EXPECT_FATAL({ Tank tank("Charact_Length 1 [m]", 0.0); }, 1,
               test::FatalReport("\"Integration_Scheme\" must be followed by a word"));
  EXPECT_FATAL({ Tank tank("Integration_Scheme Backward_Euler Time_Ratio 0", 0.0); }, 1,
               test::FatalReport("Wrong Step_factor given in Surface"));
  {
    Tank tank("Integration_Scheme Backward_Euler", 0.0);
    CaptureWarnings warnings;
    Input input(test::WriteScratch("set.dat",
                                   "Set 5 Type FreeS Name Steep Integration_Scheme Backward_Euler "
                                   "MinTau_Ratio 3 Damping_Length 0.5 Damping_Factor 1;\n"));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    const FreeSMesh steep(&*tank.domain, 5, input, 2, 3, 1);
    // The smallest tau ratio 3 lies above the default largest ratio 2, which is raised to 3 so
    // that the range is not empty.
    EXPECT_EQ(steep.GiveMaxTauRatio(), 3.0);
    const std::string text = warnings.Text();
    EXPECT_NE(text.find("Steep. Too high Tau may cause unstabilities."), std::string::npos) << text;
    EXPECT_NE(text.find("Damping factor in Steep may be too high"), std::string::npos) << text;
  }
  // Gravity along y is refused in three dimensions, though the two-dimensional line set below runs
  // with it. The domain is built directly here because the error is expected without a call of the
  // surface's Initialise.
  EXPECT_FATAL(
      {
        RunState run = Tank::Physics();
        run.gravity[2] = -9.81;
        run.gravity[3] = 0.0;
        test::BodyDomain d(Tank::Nodes(1.0), Tank::Sets("Integration_Scheme Backward_Euler"), {7}, 3, run);
      },
      1, test::FatalReport("Vertical gravity is required to solve Transpiration Free Surface problem"));
}

// For a smallest tau of 0.1 the explicit step is half of it, 0.05. A step of 100 would need far
// more sub-steps than the 200 at which the count stops. With tau = 4 the step of 1 is taken whole,
// in one sub-step.
TEST(FreeSurface, ExplicitSubSteps)
{
  double e = 0.0;
  int m = 0;
  FreeSMesh::ExplicitSteps(0.1, 1.0, 1.0, e, m);
  EXPECT_DOUBLE_EQ(e, 0.05);
  EXPECT_EQ(m, 11);
  FreeSMesh::ExplicitSteps(0.1, 1.0, 100.0, e, m);
  EXPECT_EQ(m, 200);
  FreeSMesh::ExplicitSteps(4.0, 1.0, 1.0, e, m);
  EXPECT_EQ(e, 1.0);
  EXPECT_EQ(m, 1);
}

TEST(FreeSurface, DampingZone)
{
  // L = 10, Damping_Length 2, Damping_Factor 1, flow towards +x: the zone
  // starts at x = 30 - 20; a node 5 inside it gets 20 x 25 / 20^3.
  RunState run = Tank::Physics();
  run.referenceVelocityVector = {1.0, 0.0, 0.0};
  Tank tank("Integration_Scheme Backward_Euler Charact_Length 10 [m] Damping_Length 2 Damping_Factor 1", 0.0, {7}, 30.0,
            run);
  tank.Prepare();
  const ReaVec& d = tank.surface->GiveDamping();
  int cursor = 0;
  std::uint32_t i = 0;
  // The damping vector is indexed by the set's own node index, which counts the nodes in the order
  // GiveNodes returns them, so i advances once per node.
  while (const Node* node = tank.surface->GiveNodes().Next(cursor)) {
    const double x = (*node)[1];
    // The coefficient grows with the square of the distance into the zone. The three node columns
    // at x = 0, 15 and 30 expect 0, 20 x 25 / 8000 = 0.0625 and 20 x 400 / 8000 = 1.
    const double expected = x > 10.0 ? 20.0 * (x - 10.0) * (x - 10.0) / 8000.0 : 0.0;
    EXPECT_NEAR(d[++i], expected, 1e-15) << x;
    if (x == 15.0) {
      EXPECT_DOUBLE_EQ(d[i], 0.0625);
    }
  }
}

// Backward Euler and Crank-Nicolson must raise the surface by the full w dt = 0.01 a step; the
// other schemes have smaller rises of their own. With w = 0 no scheme may move it. Two steps show
// that the rise adds up.
TEST(FreeSurface, VerticalVelocityRaisesTheSurface)
{
  struct Case {
    const char* scheme;
    double rise;
  } cases[] = {{"Forward_Euler", 0.0075},
               {"Backward_Euler", 0.01},
               {"Crank_Nicolson", 0.01},
               {"Stabilised_FIC", 0.005},
               {"Adams_Bashforth_2", 0.0075}};
  for (const Case& c : cases)
    for (double w : {0.0, 0.01}) {
      Tank tank(std::string("Integration_Scheme ") + c.scheme, w, {2, 7});
      FluidDomain& d = *tank.domain;
      // A prescribed elevation at one corner of the surface.
      d.BetaNodes.Set(tank.domain.Local(Tank::Id(0, 0, Tank::n)));
      tank.Prepare();
      for (int step = 1; step <= 2; ++step) {
        tank.Step();
        for (int j = 0; j <= Tank::n; ++j)
          for (int i = 0; i <= Tank::n; ++i) {
            // The prescribed corner stays at zero in both steps while the nodes beside it take the
            // full rise, so holding a node must not pull its neighbours down.
            const double expected = i + j == 0 ? 0.0 : step * (w == 0.0 ? 0.0 : c.rise);
            EXPECT_NEAR(tank.Bt(i, j), expected, 1e-12) << c.scheme << " w " << w << " step " << step;
            const auto k = static_cast<std::uint32_t>(tank.domain.Local(Tank::Id(i, j, Tank::n)));
            // The pressure at a surface node follows its elevation: a rise of 0.01 gives 0.0981,
            // and the prescribed corner keeps 0.
            EXPECT_NEAR(d.Pr[k], 9.81 * tank.Bt(i, j), 1e-12);
          }
      }
    }
}

TEST(FreeSurface, SinkAndTrimLinesCarryTheSurfaceHeight)
{
  Tank tank("Integration_Scheme Backward_Euler", 0.01);
  tank.Prepare();
  tank.Step();
  std::ostringstream out;
  tank.surface->WriteSinkAndTrim(out, 1000.0);
  const std::string text = out.str();
  // Node (0, 0, 1) first: z_ref + eta = 1.01, in millimetres.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "0  0  1010;\n");
  // One line per surface node, 3 x 3 = 9, so nodes shared by several triangles are written once.
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), (Tank::n + 1) * (Tank::n + 1));
}

TEST(FreeSurface, LineSetInTwoDimensions)
{
  // [0, 1] x [0, 1] in 4 x 4 squares of triangles, the top a FreeS line set.
  const test::TriangleGrid grid(4, 4, 1.0, 1.0);
  RunState run = Tank::Physics();
  // In two dimensions the vertical is y, so gravity and the driving velocity Vy both move to the
  // second component.
  run.gravity[2] = -9.81;
  run.gravity[3] = 0.0;
  {
    test::BodyDomain domain(grid.nodes,
                            test::FluidBlock(1, "Triangle", 3, grid.fluid) +
                                "Set 2 Type FreeS Name Line Integration_Scheme Backward_Euler ElmType Linear NNode 2;\n"
                                "Elements\n" +
                                grid.top + "End Elements\n",
                            {7}, 2, run);
    FluidDomain& d = *domain;
    d.Vy = 0.01;
    auto& surface = static_cast<FreeSMesh&>(*d.GiveFreeSurfaceMesh(2));
    const int verbosity = Verbosity();
    SetVerbosity(2);
    surface.Initialise();
    surface.Prepare();
    SetVerbosity(verbosity);
    EXPECT_EQ(surface.GiveReferenceLevel(), 1.0);
    for (int step = 1; step <= 2; ++step) {
      testing::internal::CaptureStdout();
      d.SolveTranspiration();
      testing::internal::GetCapturedStdout();
      for (int i = 0; i <= 4; ++i)
        EXPECT_NEAR(d.Bt[static_cast<std::uint32_t>(domain.Local(grid.Id(i, 4)))], 0.01 * step, 1e-12) << i;
    }
  }
}

TEST(FreeSurface, ControlIncrementCutsTheChange)
{
  Tank tank("Integration_Scheme Backward_Euler", 0.01);
  RunState& run = tank.domain.run;
  // With the control increment below, these values multiply to 0.01 x 0.1 x 1 = 0.001, the rise
  // the test expects in place of the 0.01 that the velocity asks for.
  run.convergenceNorms[12] = 0.1;
  run.referenceValues[12] = 1.0;
  tank.domain->ControlIncrement = 0.01;  // "High": the limit is 0.001, a tenth of the change
  tank.Prepare();
  {
    CaptureWarnings warnings;
    tank.Step();
    EXPECT_NE(warnings.Text().find("FreeS Control_Increment = 0.01"), std::string::npos);
  }
  EXPECT_NEAR(tank.Bt(1, 1), 0.001, 1e-12);
}

// A scheme with no integration behind it must end the run, not leave the surface silently at rest.
TEST(FreeSurface, UnbuiltSchemeStopsAtTheFirstStep)
{
  EXPECT_FATAL(
      {
        Tank tank("Integration_Scheme Adams_Bashforth_3", 0.01);
        tank.Prepare();
        tank.Step();
      },
      1, test::FatalReport("Free Surface integration scheme not implemented"));
}

// A triangle of the tank's geometry nodes (global numbers), owned by the surface set.
struct Triangle {
  // The element is read from a text line of its number, always 1, and three geometry numbers. It
  // refers to the tank's surface and nodes, so the tank must outlive it.
  Triangle(Tank& tank, int a, int b, int c) : element(tank.surface)
  {
    std::istringstream line("1 " + std::to_string(a) + ' ' + std::to_string(b) + ' ' + std::to_string(c));
    element.ReadNodes(line, *tank.domain->GeometryNodes);
  }
  Elem element;
};

// The wall bits of the surface, by (i, j) of the top grid.
std::string WallPattern(Tank& tank)
{
  // The string runs along i first, then j, so position i + 3j belongs to node (i, j). Each node is
  // looked up by its geometry number because the order of the set's nodes need not be that of the
  // grid; k follows the set index that the wall bits use.
  std::string bits;
  for (int j = 0; j <= Tank::n; ++j)
    for (int i = 0; i <= Tank::n; ++i) {
      int k = 0, cursor = 0;
      while (const Node* node = tank.surface->GiveNodes().Next(cursor)) {
        ++k;
        if (node->number[0] == Tank::Id(i, j, Tank::n))
          bits += tank.surface->GiveWallNodes().Test(k) ? '1' : '0';
      }
    }
  return bits;
}

TEST(FreeSurface, TransomEdgesFacingTheFlowBecomeWall)
{
  constexpr int n = Tank::n;
  // Side faces of the stern x = 1 with the edge (1, 0, 1)-(1, 0.5, 1) on the
  // surface. Taken in this order the edge's normal is +x, whichever third
  // node; taken the other way it is -x, turned back to +x only when the
  // third node lies on the -x side of the edge.
  const int d = Tank::Id(n, 0, n), e = Tank::Id(n, 1, n);
  // The node below lies straight under the edge and has no horizontal offset from it, so it cannot
  // turn the normal. The node inside is half a unit towards -x and can, which is why the reversed
  // edge passes only with it.
  const int below = Tank::Id(n, 0, n - 1), inside = Tank::Id(n - 1, 0, n - 1);
  struct Case {
    std::array<double, 3> velocity;
    std::array<int, 3> nodes;
    int marked;
  } cases[] = {{{2.0, 0.0, 5.0}, {d, e, below}, 1},  // vertical part dropped
               {{-2.0, 0.0, 0.0}, {d, e, below}, 0},
               {{2.0, 1.0, 0.0}, {d, e, below}, 1},   // cosine 0.894
               {{1.0, 2.0, 0.0}, {d, e, below}, 0},   // cosine 0.447
               {{0.5, 0.0, 0.0}, {d, e, below}, 1},   // normalised
               {{5e-7, 0.0, 0.0}, {d, e, below}, 0},  // too small to normalise
               {{2.0, 0.0, 0.0}, {e, d, below}, 0},
               {{2.0, 0.0, 0.0}, {e, d, inside}, 1},
               {{2.0, 0.0, 0.0}, {below, inside, Tank::Id(n, 0, n - 2)}, 0}};  // no node on the surface
  for (const Case& c : cases) {
    // Wall marks stay on the surface once set, so each case starts with a new tank.
    Tank tank("Integration_Scheme Backward_Euler", 0.0);
    tank.domain.run.referenceVelocityVector = c.velocity;
    Triangle t(tank, c.nodes[0], c.nodes[1], c.nodes[2]);
    EXPECT_EQ(tank.surface->MarkTransomElement(t.element), c.marked) << c.velocity[0] << ' ' << c.velocity[1];
    // Positions 2 and 5 are the edge's end nodes (2, 0) and (2, 1). A rejected element must leave
    // no mark at all.
    EXPECT_EQ(WallPattern(tank), c.marked ? "001001000" : "000000000");
  }
  // The same node given twice makes an edge of zero length, which has no normal, and the run must
  // stop.
  const auto degenerate = [] {
    Tank tank("Integration_Scheme Backward_Euler", 0.0);
    tank.domain.run.referenceVelocityVector = {1.0, 0.0, 0.0};
    Triangle t(tank, Tank::Id(n, 0, n), Tank::Id(n, 0, n), Tank::Id(n, 0, n - 1));
    tank.surface->MarkTransomElement(t.element);
  };
  EXPECT_FATAL(degenerate(), 1, test::FatalReport("Wrong Floating Line"));
}

TEST(FreeSurface, TransomTriangleOnTheSurfaceTriesItsOtherEdges)
{
  // (0, 0, 1), (0.5, 0, 1), (0.5, 0.5, 1): outward edge normals (0, -1),
  // then (-1, 1) / sqrt 2 of the edge 1-3, then (1, 0) of the edge 2-3.
  struct Case {
    std::array<double, 3> velocity;
    int marked;
  } cases[] = {{{0.0, -1.0, 0.0}, 1}, {{-1.0, 1.0, 0.0}, 1}, {{1.0, 0.0, 0.0}, 1}, {{1.0, 1.6, 0.0}, 0}};
  for (const Case& c : cases) {
    Tank tank("Integration_Scheme Backward_Euler", 0.0);
    tank.domain.run.referenceVelocityVector = c.velocity;
    Triangle t(tank, Tank::Id(0, 0, Tank::n), Tank::Id(1, 0, Tank::n), Tank::Id(1, 1, Tank::n));
    EXPECT_EQ(tank.surface->MarkTransomElement(t.element), c.marked) << c.velocity[0] << ' ' << c.velocity[1];
    // An accepted triangle marks all its nodes on the surface, here (0, 0), (1, 0) and (1, 1), not
    // just the ends of the edge that passed.
    EXPECT_EQ(WallPattern(tank), c.marked ? "110010000" : "000000000");
  }
}

TEST(FreeSurface, SmoothIndicatorAveragesDownToTheSmallestNeighbour)
{
  // y = i + 2j on the top grid; the neighbours of (i, j) are (i +- 1, j),
  // (i, j +- 1), (i + 1, j + 1), (i - 1, j - 1): the smallest is 3 below
  // when i, j >= 1, else 2 below when j >= 1, else 1 below when i >= 1.
  Tank tank("Integration_Scheme Backward_Euler", 0.0);
  const FreeSMesh& s = *tank.surface;
  const auto count = static_cast<std::uint32_t>(s.GiveNodes().Count());
  ReaVec grid(count, 0.0), expected(count, 0.0);
  int cursor = 0;
  std::uint32_t k = 0;
  while (const Node* node = s.GiveNodes().Next(cursor)) {
    const long i = std::lround((*node)[1] * Tank::n), j = std::lround((*node)[2] * Tank::n);
    const double a = static_cast<double>(i + 2 * j);
    grid[++k] = a;
    const double drop = i >= 1 && j >= 1 ? 3.0 : j >= 1 ? 2.0 : i >= 1 ? 1.0 : 0.0;
    // At (1, 1) the value 3 becomes 2, its smallest neighbour (0, 0) becomes 0.5, and their mean
    // is 1.25. The neighbour counts with its value before smoothing, so the result may not depend
    // on the order in which nodes are visited.
    expected[k] = 0.5 * ((a + 1.0) / 2.0 + (a - drop + 1.0) / 2.0);
  }
  // The result vector is also the input: y must hold the values beforehand, since the first
  // argument is not read.
  ReaVec y(grid);
  s.SmoothIndicator(grid, y, 1);
  for (k = 1; k <= count; ++k)
    EXPECT_DOUBLE_EQ(y[k], expected[k]) << grid[k];
  // Without the flag every entry is 1, no neighbour is smaller, and the averaging must leave
  // exactly 1.
  y = grid;
  s.SmoothIndicator(grid, y, 0);
  for (k = 1; k <= count; ++k)
    EXPECT_EQ(y[k], 1.0);
}

TEST(FreeSurface, PassThroughGivesTheVectorBack)
{
  Tank tank("Integration_Scheme Backward_Euler", 0.0);
  const ReaVec v(3, 2.5);
  // The addresses are compared, so a copy with equal values would fail.
  EXPECT_EQ(&tank.surface->PassThrough(v, 3), &v);
}

}  // namespace
}  // namespace fluvane
