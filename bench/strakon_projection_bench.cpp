// The projection tool's search: structural nodes onto a curved fluid wall of
// triangles through the octree of sample points. The full case projects
// about 10^5 nodes onto 2·10^5 triangles; the smaller sizes show that the
// time grows as n log n.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "strakon/base/octtree.h"
#include "strakon/base/timetable.h"
#include "strakon/tools/tmesh.h"

namespace {

using strakon::TElem;
using strakon::TMesh;
using strakon::TNode;

// A triangulated grid of n x n squares on a wavy sheet over the unit square,
// shifted by offset; node k at grid point (i, j) is number j (n+1) + i + 1.
std::unique_ptr<TMesh> Sheet(int n, double offset)
{
  auto mesh = std::make_unique<TMesh>(1000, 1000, 3, 2, 3);
  const int m = n + 1;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      auto* node = new TNode;
      const double x = (i + offset) / n, y = (j + offset) / n;
      (*node)[0] = x;
      (*node)[1] = y;
      (*node)[2] = 0.1 * std::sin(6 * x) * std::cos(4 * y);
      node->Number = j * m + i + 1;
      mesh->Nodes.Put(node->Number, node);
    }
  }
  int32_t e = 0;
  auto add = [&](int a, int b, int c) {
    auto* elem = new TElem(mesh.get(), 3);
    elem->Number = ++e;
    elem->Nodes = {static_cast<TNode*>(mesh->Nodes.Get(a)), static_cast<TNode*>(mesh->Nodes.Get(b)),
                   static_cast<TNode*>(mesh->Nodes.Get(c))};
    mesh->Elems.Put(e, elem);
  };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int k = j * m + i + 1;
      add(k, k + 1, k + m);
      add(k + 1, k + m + 1, k + m);
    }
  }
  return mesh;
}

// Fluid grid of side n (2 n^2 triangles) and a structural grid of as many
// nodes, shifted off the fluid nodes.
void Projection(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  auto fluid = Sheet(n, 0.0);
  auto structure = Sheet(n, 0.37);
  const int32_t fluidNodes = fluid->Nodes.Highest(), structuralNodes = structure->Nodes.Highest();
  std::vector<double> f(3 * static_cast<std::size_t>(fluidNodes), 1.0);
  std::vector<double> F(3 * static_cast<std::size_t>(structuralNodes), 0.0);
  strakon::TimeTable root;
  root.Start("strakon_projection_bench");
  for (auto _ : state) {
    strakon::OctTree tree(0.0, 1.0, 0.0, 1.0, -0.1, 0.1, nullptr);
    fluid->FillOctTree(tree);
    structure->InterpolateForces(tree, f.data(), f.data() + fluidNodes, f.data() + 2 * fluidNodes, F.data(),
                                 F.data() + structuralNodes, F.data() + 2 * structuralNodes);
    benchmark::DoNotOptimize(F.data());
  }
  root.Stop();
  state.SetComplexityN(structuralNodes);
  state.counters["triangles"] = fluid->Elems.Highest();
  state.counters["nodes"] = structuralNodes;
}
BENCHMARK(Projection)->Arg(40)->Arg(80)->Arg(160)->Arg(316)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
