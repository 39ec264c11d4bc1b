#include "fluvane/linalg/orderedsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "fluvane/base/alloc.h"
#include "fluvane/base/bitvec.h"
#include "fluvane/base/reavec.h"
#include "fluvane/base/threads.h"
#include "fluvane/linalg/csr.h"
#include "fluvane/linalg/ordering.h"
#include "fluvane/linalg/preconditioner.h"
#include "fluvane/linalg/solver.h"

namespace fluvane {
namespace {

// Convection-diffusion on an m x m grid of linear triangles (each square cut
// along one diagonal: seven entries per row), nodes numbered in a shuffled
// order as a mesh generator might leave them; diagonally dominant, with a
// convection term that makes it unsymmetric.
struct Grid {
  int m, n;
  std::vector<int> label;  // grid node -> equation
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> A;

  explicit Grid(int size) : m(size), n(size * size), label(n)
  {
    std::iota(label.begin(), label.end(), 0);
    unsigned state = 12345;
    for (int k = n - 1; k > 0; --k) {
      state = state * 1103515245u + 12345u;
      std::swap(label[k], label[(state >> 8) % static_cast<unsigned>(k + 1)]);
    }
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    Stencil([&](int i, int j, double) { structure->AddPosition(i, j); });
    A = std::make_unique<SystemSparseMatrix>(*structure);
    Stencil([&](int i, int j, double a) { A->addValue(i, j, a); });
  }
  // f(row, column, value) for every entry.
  template <class F>
  void Stencil(F f) const
  {
    const int steps[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    for (int y = 0; y < m; ++y)
      for (int x = 0; x < m; ++x) {
        const int i = label[y * m + x];
        f(i, i, 6.5 + 0.001 * i);
        for (const auto& s : steps) {
          const int u = x + s[0], v = y + s[1];
          if (u >= 0 && u < m && v >= 0 && v < m)
            f(i, label[v * m + u], -1.0 + 0.3 * s[0] - 0.1 * s[1]);
        }
      }
  }
};

std::vector<double> Wave(int n, double phase)
{
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i)
    v[i] = std::sin(0.37 * i + phase) + 0.5;
  return v;
}

// Every entry (i, j) of the ordered pattern joins rows of one range, or a
// part and a separator; parts never meet parts, separators never separators.
TEST(EquationOrder, PartsAndSeparatorsShareNoEntry)
{
  const Grid g(60);
  const SparseMatrix& A = *g.A;
  for (const int parts : {1, 4, 16}) {
    SCOPED_TRACE(parts);
    const EquationOrder o = OrderEquations(g.n, A.RowPointer(0), A.ColumnIndex(0), parts);
    std::vector<int> seen(g.n, 0);
    for (int k = 0; k < g.n; ++k)
      ++seen[o.oldOf[k]];
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
    for (int k = 0; k < g.n; ++k)
      EXPECT_EQ(o.newOf[o.oldOf[k]], k);
    EXPECT_EQ(o.parts, parts);
    ASSERT_EQ(o.Ranges(), 2 * o.parts - 1);
    std::vector<int> range(g.n);
    for (int r = 0; r < o.Ranges(); ++r)
      for (int k = o.starts[r]; k < o.starts[r + 1]; ++k)
        range[k] = r;
    int bandwidth = 0;
    for (int i = 0; i < g.n; ++i)
      for (int p = *A.RowPointer(i); p < *A.RowPointer(i + 1); ++p) {
        const int a = o.newOf[i], b = o.newOf[*A.ColumnIndex(p)];
        bandwidth = std::max(bandwidth, std::abs(a - b));
        const bool partA = range[a] < o.parts, partB = range[b] < o.parts;
        if (range[a] != range[b]) {
          EXPECT_NE(partA, partB) << "rows " << a << " and " << b;
        }
      }
    // Reverse Cuthill-McKee undoes the shuffle: a band of about two grid lines.
    if (parts == 1) {
      EXPECT_LE(bandwidth, 2 * g.m + 2);
    }
  }
}

// The copy in the internal order multiplies as the matrix does (in its
// own summation order), and its pair of products is the two single ones.
TEST(OrderedSystem, ProductsMatchTheMatrix)
{
  const Grid g(40);
  OrderedSystem s(*g.A, 4);
  ASSERT_TRUE(s.Usable());
  ASSERT_TRUE(s.Fits(*g.A));
  s.Load(*g.A);
  const std::vector<double> x = Wave(g.n, 0.0), xt = Wave(g.n, 1.0);
  std::vector<double> y(g.n), yt(g.n), ox(g.n), oxt(g.n), oy(g.n), oyt(g.n), both(g.n), bothT(g.n), back(g.n);
  g.A->Multiply(x.data(), y.data());
  g.A->TransMultiply(xt.data(), yt.data());
  s.ToOrder(x.data(), ox.data());
  s.ToOrder(xt.data(), oxt.data());
  s.Matrix().Multiply(ox.data(), oy.data());
  s.Matrix().TransMultiply(oxt.data(), oyt.data());
  s.Matrix().MultiplyBoth(ox.data(), both.data(), oxt.data(), bothT.data());
  EXPECT_EQ(both, oy);
  EXPECT_EQ(bothT, oyt);
  s.FromOrder(oy.data(), back.data());
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(back[i], y[i], 1e-13);
  s.FromOrder(oyt.data(), back.data());
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(back[i], yt[i], 1e-13);
}

// A matrix whose pattern is not symmetric stays in its own order.
TEST(OrderedSystem, UnsymmetricPatternIsNotOrdered)
{
  SparseMatrixStruct structure(3, 3, 1, 1, 0);
  structure.AddPosition(0, 1);
  SystemSparseMatrix A(structure);
  EXPECT_FALSE(OrderedSystem(A, 1).Usable());
}

// The sweeps by ranges, the transposed sweeps by rows and BiCG's pair in one
// pass give the bits of the plain sweeps: the same arithmetic in every row.
// The column-oriented triangular kernels divide by the pivots where the
// sweeps multiply by their reciprocals: the same solve to rounding.
TEST(ILUPreconditioner, SweepsByRangesKeepTheArithmetic)
{
  const Grid g(60);
  OrderedSystem s(*g.A, 16);
  s.Load(*g.A);
  ILUPreconditioner ranged(s.Matrix(), s.Ranges());
  ILUPreconditioner plain(s.Matrix());
  EXPECT_EQ(ranged.Lower().values, plain.Lower().values);
  EXPECT_EQ(ranged.Upper().values, plain.Upper().values);
  const std::vector<double> r = Wave(g.n, 0.0), rt = Wave(g.n, 2.0);
  std::vector<double> z(g.n), zt(g.n), pz(g.n), pzt(g.n), kernel(rt);
  ranged.SolveBoth(r.data(), z.data(), rt.data(), zt.data());
  plain.Solve(r.data(), pz.data());
  EXPECT_EQ(z, pz);
  ranged.TransSolve(rt.data(), pzt.data());
  EXPECT_EQ(zt, pzt);
  // U^-T then L^-T through the column-oriented triangular kernels.
  const int m = g.n, one = 1, transposed = 1;
  const double alpha = 1.0, beta = 0.0;
  const int upper[3] = {0, 2, 0}, lower[3] = {0, 1, 1};
  const ILUPreconditioner::Part& U = plain.Upper();
  const ILUPreconditioner::Part& L = plain.Lower();
  SparseTriangularSolveRows(&transposed, &m, &one, &one, nullptr, &alpha, upper, U.values.data(), U.columns.data(),
                            U.rowStarts.data(), kernel.data(), &m, &beta, kernel.data(), &m);
  SparseTriangularSolveRows(&transposed, &m, &one, &one, nullptr, &alpha, lower, L.values.data(), L.columns.data(),
                            L.rowStarts.data(), kernel.data(), &m, &beta, kernel.data(), &m);
  double largest = 0.0;
  for (const double v : kernel)
    largest = std::max(largest, std::abs(v));
  for (int i = 0; i < g.n; ++i)
    EXPECT_NEAR(zt[i], kernel[i], 1e-13 * largest) << i;
}

class OrderedSolves : public testing::Test {
 protected:
  void SetUp() override { AllocInit(1 << 22); }
  void TearDown() override
  {
    AllocReset();
    SetThreadCount(threads_);
  }
  int threads_ = ThreadCount();
};

// BiCG and BiCGSTAB with ILU solve a system of 52 900 unknowns (ordered and
// cut into parts) to their tolerance, to the same bits on one and on two threads.
TEST_F(OrderedSolves, SameBitsOnOneAndTwoThreads)
{
  const Grid g(230);
  ASSERT_GE(BlockCount(g.n), kParallelBlocks);
  const std::vector<double> b = Wave(g.n, 0.5);
  for (const int type : {Solver::BiConjugateGradient, Solver::StabBiConjugateGradient}) {
    SCOPED_TRACE(type);
    std::vector<std::vector<double>> results;
    for (const int threads : {1, 2}) {
      SetThreadCount(threads);
      Solver solver(type, 1e-10, 300, "ordered");
      ReaVec rhs(static_cast<std::uint32_t>(g.n)), x(static_cast<std::uint32_t>(g.n), 0.0);
      std::copy(b.begin(), b.end(), rhs.Data());
      solver.Solve(rhs, x, *g.A, BitVec(), ReaVec(), 1, "test");
      results.emplace_back(x.begin(), x.end());
    }
    EXPECT_EQ(results[0], results[1]);
    std::vector<double> ax(g.n);
    g.A->Multiply(results[0].data(), ax.data());
    double error = 0.0;
    for (int i = 0; i < g.n; ++i)
      error = std::max(error, std::fabs(ax[i] - b[i]));
    EXPECT_LT(error, 1e-7);
  }
}

}  // namespace
}  // namespace fluvane
