// Equation numbering and the assembly of node blocks into a skyline matrix:
// a grid of quadrilateral shells in the x-z plane (every node complex, with
// the plane's axes) and the same grid of beams (every node simple).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "strakon/base/matriu.h"
#include "strakon/elements/assambler.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"
#include "strakon/solvers/skymatriu.h"

namespace {

using namespace strakon;

// side x side nodes in the x-z plane; quadrilaterals, or beams along x and z.
std::unique_ptr<Project> Grid(int side, bool shells)
{
  std::ostringstream os;
  os << "problem type 3d\nmesh dimension 3 elemtype " << (shells ? "quadrilateral nnode 4" : "linear nnode 2")
     << "\ncoordinates\n";
  auto id = [side](int i, int j) { return i * side + j + 1; };
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      os << id(i, j) << " " << j << " 0 " << i << "\n";
  os << "end coordinates\nelements\n";
  int e = 0;
  for (int i = 0; i + 1 < side; ++i) {
    for (int j = 0; j + 1 < side; ++j) {
      if (shells) {
        os << ++e << " " << id(i, j) << " " << id(i, j + 1) << " " << id(i + 1, j + 1) << " " << id(i + 1, j) << "\n";
      } else {
        os << ++e << " " << id(i, j) << " " << id(i, j + 1) << "\n";
        os << ++e << " " << id(i, j) << " " << id(i + 1, j) << "\n";
      }
    }
  }
  os << "end elements\n";
  auto p = ReadModel(os.str());
  p->CalcNodeElems(0);
  return p;
}

void Numbering(benchmark::State& state)
{
  auto p = Grid(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    Assambler a;
    benchmark::DoNotOptimize(a.Create(p->NumNodes, *p->Meshes[0], 0, 1, 6, p->NodeElems.get(), 1e-7, nullptr, nullptr));
  }
  state.SetItemsProcessed(state.iterations() * p->NumNodes);
}

// Every node pair of every element, as the stiffness routines add them.
void AssembleBlocks(benchmark::State& state)
{
  auto p = Grid(static_cast<int>(state.range(0)), state.range(1) != 0);
  Assambler a;
  const int32_t n = a.Create(p->NumNodes, *p->Meshes[0], 0, 1, 6, p->NodeElems.get(), 1e-7, nullptr, nullptr);
  SkyMatriu solver(n);
  ElemList& elems = p->Meshes[0]->GiveElems();
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor))
    for (const Node* x : e->Nodes)
      for (const Node* y : e->Nodes)
        a.ConnectNodes(*x, *y, solver, 0);
  solver.AllocMatrix();
  Matriu k(6, 6);
  for (int32_t i = 1; i <= 6; ++i)
    for (int32_t j = 1; j <= 6; ++j)
      k(i, j) = 1.0 / (i + j);
  int64_t blocks = 0;
  for (auto _ : state) {
    cursor = 0;
    while (const Elem* e = elems.Next(cursor)) {
      for (std::size_t i = 0; i < e->Nodes.size(); ++i) {
        for (std::size_t j = i; j < e->Nodes.size(); ++j) {
          a.AddNodeBlock(*e->Nodes[i], *e->Nodes[j], e, solver, k);
          ++blocks;
        }
      }
    }
  }
  state.SetItemsProcessed(blocks);
}

BENCHMARK(Numbering)->ArgsProduct({{30, 100}, {0, 1}})->ArgNames({"side", "shells"});
BENCHMARK(AssembleBlocks)->ArgsProduct({{30, 100}, {0, 1}})->ArgNames({"side", "shells"});

}  // namespace

BENCHMARK_MAIN();
