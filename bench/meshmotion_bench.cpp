// Mesh motion: propagation of the displacement of the bottom face of a
// tetrahedral box through its node graph, then the ten smoothing sweeps,
// in nodes per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/base/bitvec.h"
#include "fluvane/base/intvec.h"
#include "fluvane/base/reavec.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/propagate.h"

namespace {

using fluvane::Node;
using fluvane::Plex;

// n^3 cubes, six tetrahedra each; (n + 1)^3 nodes.
struct TetraBox {
  explicit TetraBox(int n) : count((n + 1) * (n + 1) * (n + 1))
  {
    const int m = n + 1;
    const auto id = [m](int i, int j, int k) { return (k * m + j) * m + i + 1; };
    std::ostringstream nodeText, tetrahedra;
    for (int k = 0; k <= n; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
          nodeText << id(i, j, k) << ' ' << i << ' ' << j << ' ' << k + 0.2 * std::sin(i + j) << '\n';
    static constexpr int paths[6][2] = {{1, 2}, {1, 5}, {3, 2}, {3, 7}, {4, 5}, {4, 7}};
    int e = 0;
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          for (const auto& p : paths)
            tetrahedra << ++e << ' ' << c[0] << ' ' << c[p[0]] << ' ' << c[p[1]] << ' ' << c[6] << '\n';
        }
    std::istringstream nodeStream(nodeText.str());
    fluvane::ReadNodes(nodeStream, nodes, 1.0, 3);
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      node->number[1] = node->number[0];
    std::istringstream volume("ElmType Tetrahedra NNode 4 Elements\n" + tetrahedra.str() + "End Elements");
    mesh = fluvane::Mesh::ReadMeshFile(1, volume, nodes);
    meshes.Put(1, mesh.get());
    graph = fluvane::CalcNodeElements(nodes, meshes, 1);
    map = fluvane::IntVec(count);
    for (int i = 1; i <= count; ++i)
      map[i] = i;
    seeds = fluvane::BitVec(static_cast<std::uint32_t>(count));
    for (int i = 1; i <= m * m; ++i)
      seeds.Set(i);
  }
  ~TetraBox()
  {
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      delete node;
  }

  int count;
  Plex<Node> nodes{1000, "All the Nodes"};
  std::unique_ptr<fluvane::Mesh> mesh;
  Plex<fluvane::Mesh> meshes{5, "Fluid"};
  std::unique_ptr<fluvane::SparseMatrixStruct> graph;
  fluvane::IntVec map;
  fluvane::BitVec seeds;
};

void BM_PropagateAndSmooth(benchmark::State& state)
{
  const TetraBox box(static_cast<int>(state.range(0)));
  const auto n = static_cast<std::uint32_t>(box.count);
  fluvane::ReaVec dx(n), dy(n), dz(n), distance(n), weight(n, 1.0);
  for (auto _ : state) {
    distance = 0.0;
    dx = 0.0;
    dy = 0.0;
    dz = 0.0;
    for (std::uint32_t i = 1; i <= n && box.seeds.Test(static_cast<int>(i)); ++i)
      dz[i] = 0.1;
    fluvane::PropagateDisplacements(*box.graph, box.nodes, box.seeds, distance, dx, dy, dz, box.map, 1);
    fluvane::SmoothDisplacements(*box.graph, box.seeds, weight, dx, dy, dz, 10);
    benchmark::DoNotOptimize(dz.Data());
  }
  state.SetItemsProcessed(state.iterations() * box.count);
}
// 46^3 = 97 336 nodes.
BENCHMARK(BM_PropagateAndSmooth)->Arg(20)->Arg(45)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
