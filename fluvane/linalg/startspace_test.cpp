#include "fluvane/linalg/startspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "fluvane/linalg/solver.h"
#include "ground/base/alloc.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/stencil_testing.h"

namespace fluvane {
namespace {

using Norm = StartSpace::Norm;

// The five-point Laplacian of an m x m grid plus a diagonal shift, with a
// first-difference convection term of size skew in x (unsymmetric unless
// skew is 0).
struct Grid {
  int m, n;
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> A;

  Grid(int size, double skew) : m(size), n(size * size)
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    test::FivePoint(m, 4.1, skew, [&](int i, int j, double) { structure->AddPosition(i, j); });
    A = std::make_unique<SystemSparseMatrix>(*structure);
    test::FivePoint(m, 4.1, skew, [&](int i, int j, double a) { A->addValue(i, j, a); });
  }
  std::vector<double> Times(const std::vector<double>& x) const
  {
    std::vector<double> y(static_cast<std::size_t>(n));
    A->Multiply(x.data(), y.data());
    return y;
  }
};

// Solutions x_k = u + k v + k^2 w of a sequence of systems: every change
// x_k - x_(k-1) = v + (2k - 1) w lies in the span of any two earlier ones.
std::vector<double> Solution(int n, int k)
{
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    x[i] = std::sin(0.1 * i) + k * std::cos(0.37 * i) + k * k * 0.01 * std::sin(0.05 * i + 1.0);
  return x;
}

double MaxDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  double d = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    d = std::max(d, std::fabs(a[i] - b[i]));
  return d;
}

// From two kept changes the start of the third system of the sequence is its
// solution, in either norm; a space of capacity 2 keeps predicting it as the
// oldest changes leave, and in a larger one a change that repeats a kept one
// adds nothing and takes nothing away.
TEST(StartSpace, PredictsTheSolutionsOfAQuadraticSequence)
{
  struct Case {
    Norm norm;
    double skew;
    int capacity;
  };
  for (const Case c : {Case{Norm::Energy, 0.0, 2}, Case{Norm::Energy, 0.0, 8}, Case{Norm::Residual, 0.4, 2},
                       Case{Norm::Residual, 0.4, 8}}) {
    SCOPED_TRACE(c.capacity);
    const Grid g(12, c.skew);
    StartSpace space(c.norm, c.capacity);
    std::vector<double> x = Solution(g.n, 0);
    for (int k = 1; k <= 6; ++k) {
      const std::vector<double> exact = Solution(g.n, k);
      const std::vector<double> b = g.Times(exact);
      space.Improve(*g.A, b.data(), x.data());
      if (k >= 3)
        EXPECT_LT(MaxDifference(x, exact), 1e-9) << "k = " << k;
      else
        EXPECT_GT(MaxDifference(x, exact), 1e-3) << "k = " << k;
      const std::vector<double> start = Solution(g.n, k - 1);
      space.Keep(*g.A, start.data(), exact.data());
      x = exact;
    }
    EXPECT_EQ(space.Size(), std::min(6, c.capacity));
    if (c.capacity == 2)
      continue;
    space.Keep(*g.A, Solution(g.n, 5).data(), Solution(g.n, 6).data());
    const std::vector<double> exact = Solution(g.n, 7), b = g.Times(exact);
    space.Improve(*g.A, b.data(), x.data());
    EXPECT_LT(MaxDifference(x, exact), 1e-9);
  }
}

// The energy norm holds only for the values the space was built with; the
// residual norm takes estimates from images of older values, but not a
// start that raises the residual.
TEST(StartSpace, ChangedMatrices)
{
  for (const Norm norm : {Norm::Energy, Norm::Residual}) {
    SCOPED_TRACE(static_cast<int>(norm));
    const Grid g(12, 0.0);
    StartSpace space(norm, 4);
    for (int k = 1; k <= 2; ++k)
      space.Keep(*g.A, Solution(g.n, k - 1).data(), Solution(g.n, k).data());
    const std::vector<double> exact = Solution(g.n, 3);
    const std::vector<double> given = Solution(g.n, 2);
    for (const double factor : {1.001, -1.0}) {
      SCOPED_TRACE(factor);
      std::vector<double> values(g.A->StoredValues(), g.A->StoredValues() + g.A->StoredCount());
      for (int k = 0; k < g.A->StoredCount(); ++k)
        g.A->StoredValues()[k] = factor * values[k];
      const std::vector<double> b = g.Times(exact);
      std::vector<double> x = given;
      space.Improve(*g.A, b.data(), x.data());
      std::copy(values.begin(), values.end(), g.A->StoredValues());
      if (norm == Norm::Residual && factor > 0.0)
        EXPECT_LT(MaxDifference(x, exact), 0.01 * MaxDifference(given, exact));
      else
        EXPECT_EQ(x, given);
    }
  }
}

// A change that is not finite (a failed solve) or zero is not kept.
TEST(StartSpace, KeepsOnlyFiniteChanges)
{
  const Grid g(6, 0.0);
  StartSpace space(Norm::Energy, 4);
  std::vector<double> x = Solution(g.n, 1);
  space.Keep(*g.A, x.data(), x.data());
  x[3] = std::numeric_limits<double>::quiet_NaN();
  space.Keep(*g.A, Solution(g.n, 0).data(), x.data());
  EXPECT_EQ(space.Size(), 0);
}

class StartSpaceThreads : public ::testing::Test {
 protected:
  void TearDown() override { SetThreadCount(threads_); }
  int threads_ = ThreadCount();
};

// A sequence of solves with starts from the space gives the same bits on one
// and on two threads, and the solutions of the solves from the given starts
// to the solver's tolerance.
TEST_F(StartSpaceThreads, SolvesMatchAndDoNotDependOnTheThreads)
{
  const Grid g(130, 0.0);
  ASSERT_GE(g.n, kParallelItems);
  const auto n = static_cast<std::uint32_t>(g.n);
  std::vector<std::vector<double>> results;
  for (const int threads : {1, 2, 0}) {
    SetThreadCount(std::max(threads, 1));
    Solver solver(Solver::BiConjugateGradient, 1e-10, 300, "starts");
    StartSpace space(Norm::Energy, 4);
    ReaVec x(n, 0.0), weights(n, 1.0);
    for (int k = 1; k <= 4; ++k) {
      const std::vector<double> b = g.Times(Solution(g.n, k));
      ReaVec rhs(n);
      std::copy(b.begin(), b.end(), rhs.Data());
      solver.SolveInPlace(rhs, x, *g.A, 1, "test", weights, threads > 0 ? &space : nullptr);
    }
    results.emplace_back(x.begin(), x.end());
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_LT(MaxDifference(results[0], results[2]), 1e-6);
  EXPECT_LT(MaxDifference(results[0], Solution(g.n, 4)), 1e-6);
}

}  // namespace
}  // namespace fluvane
