// Node graph and wall distance of a structured hexahedral box whose bottom
// face is the wall, against a brute-force scan of the wall nodes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/mesh/distancefield.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/nodegraph.h"

namespace {

using fluvane::Mesh;
using fluvane::Node;
using fluvane::Plex;

// Builds a small wall-bounded mesh in memory and times three computations on it: the node graph,
// the wall distance found through that graph, and the same distance by exhaustive search. Box
// writes nodes and elements as text and passes them through the library's own readers, nodes first
// because both meshes are read against them. Each benchmark makes its Box before the timed loop,
// so mesh construction is not measured. Node numbers run from 1 without gaps, which the loops over
// 1 to n rely on.
struct Box {
  explicit Box(int n)
  {
    const int m = n + 1;
    // Numbers start at 1 and run along i, then j, then k: with n = 2, m is 3 and number(1, 2, 0) =
    // (0 * 3 + 2) * 3 + 1 + 1 = 8. The bottom face therefore holds numbers 1 to m * m.
    const auto number = [m](int i, int j, int k) { return (k * m + j) * m + i + 1; };
    std::ostringstream nodeText, hexes, quads;
    // The height k * k gives layers at 0, 1, 4, 9, thicker away from the wall, while the sine
    // shifts whole rows in y so that the grid is not a plain lattice. The face k = 0 stays flat at
    // z = 0.
    for (int k = 0; k <= n; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
          nodeText << number(i, j, k) << ' ' << i << ' ' << j + 0.3 * std::sin(i) << ' ' << k * k << '\n';
    int e = 0;
    // Corners go round the lower face and then round the upper face in the same order.
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          hexes << ++e << ' ' << number(i, j, k) << ' ' << number(i + 1, j, k) << ' ' << number(i + 1, j + 1, k) << ' '
                << number(i, j + 1, k) << ' ' << number(i, j, k + 1) << ' ' << number(i + 1, j, k + 1) << ' '
                << number(i + 1, j + 1, k + 1) << ' ' << number(i, j + 1, k + 1) << '\n';
    // Wall elements count from 1 again because they go into a mesh of their own.
    e = 0;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        quads << ++e << ' ' << number(i, j, 0) << ' ' << number(i + 1, j, 0) << ' ' << number(i + 1, j + 1, 0) << ' '
              << number(i, j + 1, 0) << '\n';
    std::istringstream nodeStream(nodeText.str());
    fluvane::ReadNodes(nodeStream, nodes, 1.0, 3);
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      node->number[1] = node->number[0];
    std::istringstream volume("ElmType Hexahedra NNode 8 Elements\n" + hexes.str() + "End Elements");
    std::istringstream wall("ElmType Quadrilateral NNode 4 Elements\n" + quads.str() + "End Elements");
    fluid = Mesh::ReadMeshFile(1, volume, nodes);
    bottom = Mesh::ReadMeshFile(2, wall, nodes);
    // The lists receive bare pointers; fluid and bottom remain the owners.
    fluids.Put(1, fluid.get());
    walls.Put(1, bottom.get());
  }
  // The nodes are deleted by hand here, before the members are destroyed, so the meshes still
  // exist for a moment after their nodes are gone.
  ~Box()
  {
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      delete node;
  }

  Plex<Node> nodes{1000, "All the Nodes"};
  std::unique_ptr<Mesh> fluid;
  std::unique_ptr<Mesh> bottom;
  Plex<Mesh> fluids{5, "Fluid"};
  Plex<Mesh> walls{5, "Walls"};
};

void BM_CalcNodeElements(benchmark::State& state)
{
  const Box box(static_cast<int>(state.range(0)));
  // The returned graph is a temporary, so releasing it is timed along with building it.
  for (auto _ : state)
    benchmark::DoNotOptimize(fluvane::CalcNodeElements(box.nodes, box.fluids, 1));
  state.SetItemsProcessed(state.iterations() * box.nodes.Count());
}
BENCHMARK(BM_CalcNodeElements)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_DistanceField(benchmark::State& state)
{
  const Box box(static_cast<int>(state.range(0)));
  const int n = box.nodes.Count();
  const auto graph = fluvane::CalcNodeElements(box.nodes, box.fluids, 1);
  fluvane::IntVec map(n);
  // Identity map, indexed from 1: each node stands for itself.
  for (int i = 1; i <= n; ++i)
    map[i] = i;
  fluvane::ReaVec distance(static_cast<std::uint32_t>(n), 0.0);
  for (auto _ : state)
    benchmark::DoNotOptimize(fluvane::DistanceField(box.nodes, box.walls, *graph, map, distance, 1));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DistanceField)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Reference: every node against every wall node.
void BM_BruteForceDistance(benchmark::State& state)
{
  const Box box(static_cast<int>(state.range(0)));
  const int n = box.nodes.Count();
  fluvane::ReaVec distance(static_cast<std::uint32_t>(n), 0.0);
  for (auto _ : state) {
    // For n = 16 this is 4913 nodes against 289 wall nodes, about 1.4 million distances per
    // iteration.
    for (int i = 1; i <= n; ++i) {
      const Node& node = *box.nodes.Get(i);
      // The start value exceeds any squared distance in the box. Comparing squares leaves a single
      // square root per node, taken after the scan.
      double best = 1e100;
      int cursor = 0;
      while (const Node* w = box.bottom->GiveNodes().Next(cursor))
        best = std::min(best, fluvane::SquaredNodeDistance(node, *w));
      distance[static_cast<std::uint32_t>(i)] = std::sqrt(best);
    }
    benchmark::DoNotOptimize(distance.Data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BruteForceDistance)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
