/*
 * Checks the spreading, fading and smoothing of displacements, mostly on straight chains of nodes
 * one unit apart, where layers, distances and means can be worked out by hand. Seeds and their
 * displacements are set on a Chain after its construction and before Propagate, and the first
 * fading test passes the resulting distances on. Vector and bit indices count from 1 here and
 * equal the node numbers.
 */
#include "fluvane/mesh/propagate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "fluvane/mesh/mesh_testing.h"
#include "fluvane/mesh/nodegraph.h"

namespace fluvane {
namespace {

// n nodes on the x axis at unit spacing, joined by 2-node lines.
struct Chain {
  explicit Chain(int n)
  {
    std::string nodes, lines;
    for (int i = 1; i <= n; ++i)
      nodes += std::to_string(i) + " " + std::to_string(i - 1) + " 0 0\n";
    for (int i = 1; i < n; ++i)
      lines += std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
    geometry = std::make_unique<test::Geometry>(nodes);
    geometry->AddMesh("ElmType Linear NNode 2\nElements\n" + lines + "End Elements\n");
    graph = CalcNodeElements(geometry->nodes, *geometry->Meshes(), 1);
    // Data-file and domain numbers coincide in a chain, so the map is the identity.
    map = IntVec(n);
    for (int i = 1; i <= n; ++i)
      map[i] = i;
    seeds = BitVec(static_cast<std::uint32_t>(n));
    // Seeds start at distance 0, which the propagation leaves alone and builds on.
    distance = dx = dy = dz = ReaVec(static_cast<std::uint32_t>(n), 0.0);
  }
  void Propagate() { PropagateDisplacements(*graph, geometry->nodes, seeds, distance, dx, dy, dz, map, 1); }

  std::unique_ptr<test::Geometry> geometry;
  std::unique_ptr<SparseMatrixStruct> graph;
  IntVec map;
  BitVec seeds;
  ReaVec distance, dx, dy, dz;
};

TEST(PropagateDisplacements, OneSeedCarriesItsDisplacementToEveryReachableNode)
{
  Chain chain(6);
  chain.seeds.Set(3);
  chain.dx[3] = 1.0;
  chain.dy[5] = 7.0;  // not a seed: cleared
  chain.Propagate();
  for (std::uint32_t i = 1; i <= 6; ++i) {
    EXPECT_DOUBLE_EQ(chain.dx[i], 1.0) << i;
    EXPECT_DOUBLE_EQ(chain.dy[i], 0.0) << i;
    // Graph distance along the unit chain.
    EXPECT_NEAR(chain.distance[i], std::abs(static_cast<double>(i) - 3.0), 1e-12) << i;
  }
}

TEST(PropagateDisplacements, TwoSeedsMeetHalfWay)
{
  Chain chain(5);
  chain.seeds.Set(1);
  chain.seeds.Set(5);
  chain.dx[1] = 1.0;
  chain.dx[5] = 3.0;
  chain.Propagate();
  // Nodes 2 and 4 each have a single neighbour in layer 0, so they take its value unchanged.
  EXPECT_DOUBLE_EQ(chain.dx[2], 1.0);
  EXPECT_DOUBLE_EQ(chain.dx[4], 3.0);
  // Node 3 is reached from node 2 when 2 tops the heap; its layer-1
  // neighbours 2 and 4 are at the same distance: the plain mean.
  EXPECT_NEAR(chain.dx[3], 2.0, 1e-12);
  EXPECT_NEAR(chain.distance[3], 2.0, 1e-12);
}

TEST(DecayDisplacements, FixedNodeAtDistanceFourHalvesDistanceTwoAndStopsBeyond)
{
  Chain chain(8);
  chain.seeds.Set(1);
  chain.dx[1] = 1.0;
  chain.Propagate();
  BitVec fixed(8);
  // Distances run from 0 to 7; the fixed node lowers the fading length from 7 to 4, so w is capped
  // at 1 for nodes 6 to 8.
  fixed.Set(5);  // distance 4
  DecayDisplacements(chain.distance, fixed, chain.dx, chain.dy, chain.dz);
  EXPECT_DOUBLE_EQ(chain.dx[1], 1.0);
  EXPECT_NEAR(chain.dx[3], 0.5, 1e-12);  // w = 1/2: 1 - 3/4 + 2/8
  for (std::uint32_t i = 5; i <= 8; ++i)
    EXPECT_DOUBLE_EQ(chain.dx[i], 0.0) << i;
}

TEST(DecayDisplacements, FixedNodeAtDistanceZeroLeavesTheDisplacement)
{
  ReaVec distance(3, 0.0);
  distance[2] = 1.0;
  distance[3] = 2.0;
  ReaVec dx(3, 1.0), dy(3, 1.0), dz(3, 1.0);
  BitVec fixed(3);
  // Fixed node 1 lowers the fading length to 0, so the call returns before dividing by it.
  fixed.Set(1);
  DecayDisplacements(distance, fixed, dx, dy, dz);
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_EQ(dx[i], 1.0);
}

TEST(SmoothDisplacements, SweepsRelaxTowardsTheLinearProfileBetweenKeptEnds)
{
  Chain chain(3);
  BitVec kept(3);
  kept.Set(1);
  kept.Set(3);
  chain.dx[1] = 0.0;
  chain.dx[2] = 5.0;
  chain.dx[3] = 2.0;
  const ReaVec weight(3, 1.0);
  SmoothDisplacements(*chain.graph, kept, weight, chain.dx, chain.dy, chain.dz, 10);
  // The mean of the kept ends 0 and 2. If node 2 counted in its own mean, an error of 4/3^10,
  // about 7e-5, would remain after ten sweeps, which the tolerance refuses.
  EXPECT_NEAR(chain.dx[2], 1.0, 1e-12);
  EXPECT_EQ(chain.dx[3], 2.0);
}

}  // namespace
}  // namespace fluvane
