// Element kernels of the solid stiffness: strain-displacement blocks at
// every Gauss point and the B^T D B products of every node pair.
#include <benchmark/benchmark.h>

#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/elements/elem_testing.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shape.h"

namespace {

using namespace strakon;

// A distorted brick of the given node count.
std::vector<ReaVec3> Brick(int nnode)
{
  std::vector<ReaVec3> points;
  for (int k = 0; k < nnode; ++k) {
    const double* p = HexaNodePositions[k];
    points.emplace_back(p[0] + 0.1 * p[1], 1.5 * p[1] + 0.05 * p[2], 0.8 * p[2] + 0.02 * p[0] * p[1]);
  }
  return points;
}

// One element's stiffness: B blocks of all nodes at all points, then
// K_ab += B_a^T D B_b w det J.
void SolidStiffness(benchmark::State& state)
{
  const int nnode = static_cast<int>(state.range(0));
  const int points = nnode == 8 ? 8 : 27;
  LoneElement brick(Hexahedra, Brick(nnode));
  Matriu D(6, 6);
  D = 0.0;
  for (int i = 1; i <= 6; ++i)
    D(i, i) = i <= 3 ? 2.0 : 0.5;
  std::vector<Matriu> B(static_cast<std::size_t>(nnode), Matriu(6, 3));
  std::vector<Matriu> K(static_cast<std::size_t>(nnode * nnode), Matriu(3, 3));
  Matriu W(6, 3);
  Matriu Dw(6, 6);
  for (auto _ : state) {
    for (Matriu& k : K)
      k = 0.0;
    for (int g = 1; g <= points; ++g) {
      double xi, eta, zeta;
      const double w = GiveGaussPoint(Hexahedra, points, g, xi, eta, zeta);
      double detJ = 0.0;
      for (int a = 1; a <= nnode; ++a) {
        B[a - 1] = 0.0;
        CalcBSolid(a, brick.elem(), xi, eta, zeta, B[a - 1], detJ);
      }
      Dw = D;
      Dw *= w * detJ;
      for (int a = 0; a < nnode; ++a) {
        for (int b = a; b < nnode; ++b)
          AddBtDB(K[static_cast<std::size_t>(a * nnode + b)], B[a], Dw, B[b], W);
      }
    }
    benchmark::DoNotOptimize(K.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SolidStiffness)->Arg(8)->Arg(20)->Arg(27);

}  // namespace

BENCHMARK_MAIN();
