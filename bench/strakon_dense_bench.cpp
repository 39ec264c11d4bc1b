// Dense element-sized products and point-octree queries of the structural
// solver's foundation; with Eigen present its products run beside ours.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ground/base/random.h"
#include "strakon/base/matriu.h"
#include "strakon/base/octtree.h"

#ifdef HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// The indices run from 1, so entry (1, 1) is sin(1.3). By the sine addition formula each entry is
// sin(i)·cos(0.3j) + cos(i)·sin(0.3j), so the matrix has rank 2 at most, whatever its size.
strakon::Matriu Filled(int r, int c)
{
  strakon::Matriu m(r, c);
  for (int i = 1; i <= r; i++)
    for (int j = 1; j <= c; j++)
      m(i, j) = std::sin(i + 0.3 * j);
  return m;
}

// K = Bᵀ·D·B of a solid element: B is 6 x n, D is 6 x 6.
void BM_ElementStiffness(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  strakon::Matriu b = Filled(6, n), d = Filled(6, 6);
  for (auto _ : state) {
    // The brackets form the 6 x n product D·B first; the outer product then gives the n x n
    // result.
    strakon::Matriu k = b.Transposed() * (d * b);
    benchmark::DoNotOptimize(k.Data());
  }
}
BENCHMARK(BM_ElementStiffness)->Arg(24)->Arg(60);

#ifdef HAVE_EIGEN
void BM_ElementStiffnessEigen(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Eigen::MatrixXd b(6, n), d(6, 6);
  // Eigen counts from 0, hence the + 1 on both indices: b(0, 0) is sin(1.3), the same value Filled
  // puts at (1, 1).
  for (int i = 0; i < 6; i++)
    for (int j = 0; j < n; j++)
      b(i, j) = std::sin(i + 1 + 0.3 * (j + 1));
  // An entry depends only on its row and column, so the first six columns of b equal Filled(6, 6).
  // This needs n >= 6.
  d = b.leftCols(6);
  for (auto _ : state) {
    // Naming the matrix type makes Eigen evaluate the product here; with auto, k would be an
    // unevaluated expression.
    Eigen::MatrixXd k = b.transpose() * (d * b);
    benchmark::DoNotOptimize(k.data());
  }
}
BENCHMARK(BM_ElementStiffnessEigen)->Arg(24)->Arg(60);
#endif

void BM_InverseOrder(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  strakon::Matriu a = Filled(n, n);
  // Filled alone is singular from order 3 up. Adding 2n makes the diagonal dominant: for n = 3 it
  // is at least 5, while the other two entries of a row sum to at most 2 in magnitude.
  for (int i = 1; i <= n; i++)
    a(i, i) += 2.0 * n;
  for (auto _ : state) {
    strakon::Matriu inv = a.Inverse();
    benchmark::DoNotOptimize(inv.Data());
  }
}
BENCHMARK(BM_InverseOrder)->Arg(3)->Arg(6)->Arg(12);

// Nearest structural node to each of 10^3 queries among 10^5 wall points.
void BM_OctTreeNearest(benchmark::State& state)
{
  fluvane::Random r(1);
  auto uniform = [&r] { return r.Next() / 32767.0; };
  std::vector<strakon::ReaVec3> points;
  for (int i = 0; i < 100000; i++)
    points.push_back(strakon::ReaVec3(uniform(), uniform(), uniform()));
  std::vector<strakon::OctTreeItem> items(points.size());
  strakon::OctTree tree(0, 1, 0, 1, 0, 1, nullptr);
  for (size_t i = 0; i < points.size(); i++) {
    // Items hold addresses into points, so points must be complete before this loop and must not
    // grow afterwards.
    items[i].point = &points[i];
    tree.EnterPoint(&items[i], 1);
  }
  std::vector<strakon::ReaVec3> queries;
  for (int i = 0; i < 1000; i++)
    queries.push_back(strakon::ReaVec3(uniform(), uniform(), uniform()));
  for (auto _ : state)
    for (const strakon::ReaVec3& q : queries) {
      double d;
      benchmark::DoNotOptimize(tree.GiveNearestPoint(q, d, 0));
    }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OctTreeNearest);

// Queries at wall points shared by several elements: clusters of 20
// coincident points make chains of nodes down to the tiny size.
void BM_OctTreeNearestCoincident(benchmark::State& state)
{
  fluvane::Random r(2);
  auto uniform = [&r] { return r.Next() / 32767.0; };
  std::vector<strakon::ReaVec3> points;
  for (int c = 0; c < 100; c++) {
    const strakon::ReaVec3 p(uniform(), uniform(), uniform());
    points.insert(points.end(), 20, p);
  }
  std::vector<strakon::OctTreeItem> items(points.size());
  strakon::OctTree tree(0, 1, 0, 1, 0, 1, nullptr);
  for (size_t i = 0; i < points.size(); i++) {
    items[i].point = &points[i];
    tree.EnterPoint(&items[i], 1);
  }
  // The stride of 20 takes one point per cluster: indices 0, 20, ... 1980 of 2000, the 100 queries
  // counted below.
  for (auto _ : state)
    for (size_t i = 0; i < points.size(); i += 20) {
      double d;
      benchmark::DoNotOptimize(tree.GiveNearestPoint(points[i], d, 0));
    }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_OctTreeNearestCoincident);

}  // namespace

BENCHMARK_MAIN();
