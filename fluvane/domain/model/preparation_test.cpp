/*
 * Checks wall distance, turbulence limits and pressure conversion against values worked out by
 * hand. Channel takes a small mesh through the whole sequence of reading, numbering, InitData and
 * PrepareBoundaries, and the distance tests read the finished fields. The limits test needs no
 * mesh: it fills the flags and field vectors of a bare domain itself. The pressure tests call free
 * functions on a column of three nodes, while settings such as gravity and the origin reach them
 * through the RunState.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// A 3 x 2 grid of unit squares in triangles (nodes 1-4 on y = 0, 5-8 on
// y = 1, 9-12 on y = 2) with a body set of the lines along y = 0, prepared
// with the distance field sized.
struct Channel {
  explicit Channel(int active)
  {
    std::ostringstream grid;
    // Numbers run along x first: j = 1, i = 2 gives node 4 * 1 + 2 + 1 = 7 at (2, 1).
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 4; ++i)
        grid << 4 * j + i + 1 << ' ' << i << ' ' << j << " 0\n";
    std::istringstream lines(grid.str());
    ReadNodes(lines, geometry, 1.0, 3);
    g2l.Resize(geometry.Last(), 0);
    run.spaceDimension = 2;
    run.writeResultsFlags[19] = 1;
    domain = std::make_unique<FluidDomain>(&geometry, nullptr, &l2g, &g2l, 1, 0, run);
    const std::string name = test::ScratchName("channel.dat");
    // The triangles run counter-clockwise, while the wall lines go from right to left: the edge
    // 1-2 of the first triangle appears as 2 1 in set 5. Keep both directions when changing the
    // grid, since PrepareBoundaries checks the orientation.
    std::ofstream(name) << "ElmSets;\nSet 1 Type Fluid ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
                           "EndPhysicalPropertiesFunctions;\nElements\n"
                           "1 1 2 6\n2 1 6 5\n3 2 3 7\n4 2 7 6\n5 3 4 8\n6 3 8 7\n"
                           "7 5 6 10\n8 5 10 9\n9 6 7 11\n10 6 11 10\n11 7 8 12\n12 7 12 11\nEnd Elements\n"
                        << "Set 5 Type Body Name Wall " << (active ? "YplusWall Yplus 50" : "None_Wall")
                        << " ElmType Linear NNode 2;\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\n"
                           "Elements\n1 2 1\n2 3 2\n3 4 3\nEnd Elements\nEndElmSets;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    domain->EquationFlags[1] = 1;
    {
      const test::VerbosityScope quiet(2);
      domain->ReadElementSets(input);
    }
    domain->NumberNodes(input);
    domain->InitData();
    domain->PrepareBoundaries();
  }
  ~Channel()
  {
    // The domain was given the address of the geometry, so it goes first, before the nodes are
    // deleted.
    domain.reset();
    DeleteEntries(geometry);
  }
  RunState run;
  Plex<Node> geometry{100, "All the Nodes of the geometry"};
  IntVec l2g, g2l;
  // Declared last because it is built on the addresses of the members above.
  std::unique_ptr<FluidDomain> domain;
};

TEST(DistanceField, DistanceAndNearestWallNode)
{
  const Channel c(1);
  const FluidDomain& d = *c.domain;
  ASSERT_EQ(d.LinkedNodes.Length(), 12);
  // The loop runs over global numbers, but the domain's vectors are indexed by local ones, so g2l
  // translates both the node and the expected wall node. For g = 7 the wall node is 6 % 4 + 1 = 3
  // and the distance 6 / 4 = 1 in integer division, the row's height.
  for (int g = 1; g <= 12; ++g) {
    const int local = c.g2l[g];
    const int wall = (g - 1) % 4 + 1;  // the node below on y = 0
    EXPECT_EQ(d.WallNodes.Test(local), g <= 4 ? 1 : 0) << g;
    EXPECT_DOUBLE_EQ(d.Ds[static_cast<std::uint32_t>(local)], (g - 1) / 4) << g;
    EXPECT_EQ(d.LinkedNodes[local], c.g2l[wall]) << g;
  }
}

TEST(DistanceField, WithoutActiveWallsEveryNodeIsFar)
{
  // The None_Wall body is not an active boundary, so no node is marked and no link vector is
  // sized, yet the distance vector keeps its 12 entries.
  const Channel c(0);
  const FluidDomain& d = *c.domain;
  EXPECT_TRUE(d.WallNodes.IsEmpty());
  EXPECT_EQ(d.LinkedNodes.Length(), 0);
  EXPECT_EQ(d.Ds.Length(), 12u);
  EXPECT_EQ(d.Ds.Min(), 1e100);
}

TEST(TurbulenceLimits, FromTheStartingFields)
{
  RunState run;
  IntVec l2g, g2l;
  FluidDomain d(nullptr, nullptr, &l2g, &g2l, 1, 0, run);
  // Starts from an inverted range, so that the temperature limits take exactly the field's range
  // and an entry left untouched can be recognised by its 1e100.
  const auto reset = [&run] {
    run.minLimits = RunState::Filled(1e100);
    run.maxLimits = RunState::Filled(-1e100);
  };

  // Without turbulence only the eddy viscosity (empty: 1e-14) and the
  // temperature range.
  reset();
  d.EquationFlags[3] = 1;
  d.Tm = ReaVec(2, 5.0);
  d.Tm[2] = 7.0;
  d.SetTurbulenceLimits();
  EXPECT_EQ(run.minLimits[11], 1e-14);
  EXPECT_EQ(run.maxLimits[11], 1e-14);
  EXPECT_EQ(run.minLimits[3], 5.0);
  EXPECT_EQ(run.maxLimits[3], 7.0);
  EXPECT_EQ(run.minLimits[6], 1e100);

  // K_Epsilon with the default factors (minimum 1e-14, maximum 1e6).
  reset();
  d.EquationFlags = 0;
  d.EquationFlags[5] = d.EquationFlags[22] = 1;
  d.KE = ReaVec(2, 1.0);
  d.KE[2] = 4.0;
  d.EP = ReaVec(2, 2.0);
  // Negative on purpose: the limits use the largest magnitude, so -8 counts as 8.
  d.EP[2] = -8.0;
  d.Vt = ReaVec(2, 0.5);
  d.Vs = ReaVec(2, 1e-3);
  d.SetTurbulenceLimits();
  EXPECT_DOUBLE_EQ(run.maxLimits[6], 4e6 + 1e-14);
  EXPECT_DOUBLE_EQ(run.minLimits[6], 4.0 * 1e-14 + 1e-14);
  EXPECT_DOUBLE_EQ(run.maxLimits[7], 8e6 + 1e-14);
  EXPECT_DOUBLE_EQ(run.minLimits[7], 8.0 * 1e-14 + 1e-14);
  EXPECT_DOUBLE_EQ(run.maxLimits[11], 0.5e6 + 1e-14);
  // Omega is not being solved, so its entry still has the value set by reset.
  EXPECT_EQ(run.minLimits[8], 1e100);

  // One zero node is enough, as the check looks at the smallest magnitude.
  d.Vs[2] = 0.0;
  EXPECT_FATAL(d.SetTurbulenceLimits(), 1,
               test::FatalReport("Turbulence can not be solved if physical viscosity is zero somewhere"));
}

// Nodes at y = 0, 1, 2 of domain 1 with local numbers 1, 2, 3.
struct Column {
  Column()
  {
    for (int i = 1; i <= 3; ++i) {
      auto* node = new Node(3);
      (*node)[2] = i - 1;
      // Global and local numbers agree here, so results can be compared by position.
      node->number[0] = node->number[1] = i;
      nodes.Put(i, node);
    }
  }
  ~Column() { DeleteEntries(nodes); }
  Plex<Node> nodes{10, "Column"};
};

TEST(NodalPressures, ModesByHand)
{
  RunState run;
  const Column column;
  run.gravity[2] = -10.0;
  run.pressureOrigin = ReaVec(3, 0.0);
  run.pressureOrigin[2] = 1.0;
  const ReaVec density(3, 2.0), energy(3, 0.3), none;
  // h = g . (x - origin) = 10, 0, -10; c = the density 2.
  const double h[3] = {10.0, 0.0, -10.0};
  for (int mode : {0, 1, 2}) {
    ReaVec p(3, 3.0);
    CalcNodalPressures(column.nodes, p, density, energy, 1, mode, run);
    for (std::uint32_t i = 1; i <= 3; ++i) {
      // Pressure 3 times density 2 gives the 6.0. Mode 0 adds the full hydrostatic part, mode 1
      // just its positive part, so node 3 gets 6 - 20 = -14 in mode 0 and 6 in mode 1. Mode 2 adds
      // none and takes off 0.4, which is 2/3 of density 2 times energy 0.3.
      const double hydrostatic = mode == 0 ? 2 * h[i - 1] : mode == 1 ? 2 * std::max(h[i - 1], 0.0) : 0.0;
      EXPECT_DOUBLE_EQ(p[i], 6.0 + hydrostatic - (mode == 2 ? 0.4 : 0.0)) << mode << ' ' << i;
    }
  }
  // With an empty energy vector mode 2 has nothing to take off.
  ReaVec p(3, 3.0), q(3, 0.0);
  CalcNodalPressures(column.nodes, p, density, none, 1, 2, run);
  EXPECT_EQ(p[1], 6.0);

  // Total pressure: no hydrostatic part; floatability: the reference density.
  run.useTotalPressure = 1;
  p = 3.0;
  CalcWallPressures(column.nodes, p, q, density, none, 1, 0, run);
  EXPECT_EQ(p[1], 6.0);
  EXPECT_EQ(q[1], 0.0);
  run.useTotalPressure = 0;
  run.floatabilityByDensity = 1;
  run.referenceDensity = 1000.0;
  // The previous call overwrote p in place, so it has to be filled again. In mode 1 the
  // hydrostatic part goes to q with density 1000: 1000 * 10 at node 1, and 0 at node 3, where h is
  // -10.
  p = 3.0;
  CalcWallPressures(column.nodes, p, q, density, none, 1, 1, run);
  EXPECT_EQ(p[3], 6.0);
  EXPECT_EQ(q[1], 1000.0 * 10.0);
  EXPECT_EQ(q[3], 0.0);
}

TEST(NodalPressures, MissingOriginIsTheFluidDomainsCorner)
{
  RunState run;
  EXPECT_EQ(GivePressureOrigin(run).Length(), 3u);  // no domain: the origin
  EXPECT_EQ(GivePressureOrigin(run).Norm(), 0.0);
  // An empty origin means that none was given, which makes the domain's corner the origin.
  run.pressureOrigin.Resize(0);
  IntVec l2g, g2l;
  FluidDomain fluid(nullptr, nullptr, &l2g, &g2l, 1, 0, run);
  fluid.MaxCoordinates[1] = 4.0;
  fluid.MaxCoordinates[2] = 1.0;
  fluid.MaxCoordinates[3] = 0.5;
  {
    // The total domain points to the fluid one, so it is kept in an inner scope and ends first.
    TotalDomain total(&fluid, nullptr, nullptr, nullptr, run);
    total.InitData();
    const ReaVec& origin = GivePressureOrigin(run);
    EXPECT_EQ(origin[1], 4.0);
    EXPECT_EQ(origin[3], 0.5);
    // The origin found from the corner must not pass for one given by the user.
    EXPECT_EQ(run.pressureOriginGiven, 0);
  }
}

}  // namespace
}  // namespace fluvane
