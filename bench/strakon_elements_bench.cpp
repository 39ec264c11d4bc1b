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

// A distorted brick of the given node count, or a 10-noded tetrahedron.
std::vector<ReaVec3> Brick(int nnode)
{
  std::vector<ReaVec3> points;
  if (nnode == 10) {
    static const double corners[4][3] = {{0, 0, 0}, {1, 0.1, 0}, {0.1, 1.2, 0}, {0, 0.2, 0.9}};
    static const int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    for (int k = 0; k < 10; ++k) {
      double p[3];
      for (int c = 0; c < 3; ++c)
        p[c] = k < 4 ? corners[k][c] : 0.5 * (corners[edges[k - 4][0]][c] + corners[edges[k - 4][1]][c]);
      points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
  }
  for (int k = 0; k < nnode; ++k) {
    const double* p = HexaNodePositions[k];
    points.emplace_back(p[0] + 0.1 * p[1], 1.5 * p[1] + 0.05 * p[2], 0.8 * p[2] + 0.02 * p[0] * p[1]);
  }
  return points;
}

// One element's stiffness: B blocks of all nodes at all points, then
// K_ab += B_a^T D B_b w det J. The blocks come node by node (a Jacobian
// per node) or per point (one Jacobian for all nodes) by the second
// argument; elements per second are the items.
void SolidStiffness(benchmark::State& state)
{
  const int nnode = static_cast<int>(state.range(0));
  const bool perPoint = state.range(1) != 0;
  const int type = nnode == 10 ? Tetrahedra : Hexahedra;
  const int points = nnode == 10 ? 4 : nnode == 8 ? 8 : 27;
  LoneElement brick(type, Brick(nnode));
  Matriu D(6, 6);
  D = 0.0;
  for (int i = 1; i <= 6; ++i)
    D(i, i) = i <= 3 ? 2.0 : 0.5;
  Matriu zero(6, 3);
  zero = 0.0;
  std::vector<Matriu> B(static_cast<std::size_t>(nnode), zero);  // nonzero entries only are written
  std::vector<Matriu> K(static_cast<std::size_t>(nnode * nnode), Matriu(3, 3));
  Matriu W(6, 3);
  Matriu Dw(6, 6);
  for (auto _ : state) {
    for (Matriu& k : K)
      k = 0.0;
    for (int g = 1; g <= points; ++g) {
      double xi, eta, zeta;
      const double w = GiveGaussPoint(type, points, g, xi, eta, zeta);
      double detJ = 0.0;
      if (perPoint) {
        CalcBSolidPoint(brick.elem(), xi, eta, zeta, B.data(), 1, detJ);
      } else {
        for (int a = 1; a <= nnode; ++a)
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
BENCHMARK(SolidStiffness)->ArgsProduct({{8, 20, 27, 10}, {0, 1}});

}  // namespace

BENCHMARK_MAIN();
