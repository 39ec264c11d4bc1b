#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "fluvane/base/alloc.h"
#include "fluvane/linalg/preconditioner.h"
#include "fluvane/linalg/sparsematrix.h"
#include "strakon/solvers/itersolvers.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

// Tridiagonal matrix with rows (lower, diagonal, upper), all positions stored.
struct Tridiagonal {
  Tridiagonal(int n, double lower, double diagonal, double upper) : n(n), pattern(n, n, 1, 1, 0)
  {
    for (int i = 0; i < n; ++i) {
      if (i > 0)
        pattern.AddPosition(i, i - 1);
      if (i + 1 < n)
        pattern.AddPosition(i, i + 1);
    }
    A = std::make_unique<fluvane::SystemSparseMatrix>(pattern);
    for (int i = 0; i < n; ++i) {
      *(*A)(i, i) = diagonal;
      if (i > 0)
        *(*A)(i, i - 1) = lower;
      if (i + 1 < n)
        *(*A)(i, i + 1) = upper;
    }
  }
  // ||b - A x|| / ||b||.
  double Residual(const std::vector<double>& x, const std::vector<double>& b) const
  {
    std::vector<double> ax(n);
    A->Multiply(x.data(), ax.data());
    double r = 0.0;
    double nb = 0.0;
    for (int i = 0; i < n; ++i) {
      r += (b[i] - ax[i]) * (b[i] - ax[i]);
      nb += b[i] * b[i];
    }
    return std::sqrt(r / nb);
  }

  int n;
  fluvane::SparseMatrixStruct pattern;
  std::unique_ptr<fluvane::SystemSparseMatrix> A;
};

using Krylov = int (*)(const fluvane::SparseMatrix&, double*, const double*, const fluvane::Preconditioner&, int&,
                       double&);

// A nonsymmetric convection-diffusion matrix: every Krylov method reaches the
// residual it reports.
TEST(IterativeSolvers, KrylovMethodsOnANonsymmetricMatrix)
{
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  const Krylov methods[] = {BiCGSolve, BiCGSTABSolve, CGSSolve};
  for (Krylov method : methods) {
    Tridiagonal t(80, -1.3, 2.5, -0.7);
    fluvane::IdentityPreconditioner M(*t.A);
    std::vector<double> b(80);
    for (int i = 0; i < 80; ++i)
      b[i] = std::cos(0.3 * i);
    std::vector<double> x(80, 0.0);
    int count = 500;
    double tol = 1e-10;
    EXPECT_EQ(method(*t.A, x.data(), b.data(), M, count, tol), 0);
    EXPECT_GT(count, 0);
    EXPECT_LT(tol, 1e-10);
    EXPECT_LT(t.Residual(x, b), 1e-9);
    std::vector<double> zero(80, 0.0);
    count = 500;
    tol = 1e-10;
    EXPECT_EQ(method(*t.A, x.data(), zero.data(), M, count, tol), 0);
  }
}

TEST(IterativeSolvers, StationaryMethods)
{
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  Tridiagonal diagonal(5, 0.0, 4.0, 0.0);
  std::vector<double> b = {4, 8, 12, 16, 20};
  std::vector<double> x(5, 9.0);
  int count = 3;
  double tol = 1e-12;
  EXPECT_EQ(JacobiSolve(*diagonal.A, x.data(), b.data(), count, tol), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(x[i], i + 1.0);
  count = -1;
  Tridiagonal dominant(30, -1.0, 4.0, -1.0);
  std::vector<double> c(30, 1.0);
  std::vector<double> y(30, 0.0);
  EXPECT_EQ(JacobiSolve(*dominant.A, y.data(), c.data(), count, tol), 1);
  count = 1000;
  EXPECT_EQ(JacobiSolve(*dominant.A, y.data(), c.data(), count, tol), 0);
  EXPECT_LT(dominant.Residual(y, c), 1e-10);

  std::fill(y.begin(), y.end(), 0.0);
  count = 1000;
  tol = 1e-12;
  EXPECT_EQ(GaussSeidelSolve(*dominant.A, y.data(), c.data(), count, tol), 0);
  EXPECT_LT(count, 1000);
  EXPECT_LE(tol, 1e-12);
  EXPECT_LT(dominant.Residual(y, c), 1e-12);
}

TEST(IterativeSolvers, ScaledConjugateGradientsLeaveTheMatrixScaled)
{
  Tridiagonal t(40, -1.0, 2.0, -1.0);
  *(*t.A)(0, 0) = 3.0;
  Tridiagonal copy(40, -1.0, 2.0, -1.0);
  *(*copy.A)(0, 0) = 3.0;
  std::vector<double> b(40, 1.0);
  std::vector<double> x(40, 5.0);
  int count = 1000;
  double tol = 1e-12;
  const int result = ScaledCGSolve(*t.A, x.data(), b.data(), count, tol);
  EXPECT_GT(result, 0);
  EXPECT_LT(tol, 1e-12);
  EXPECT_LT(copy.Residual(x, b), 1e-9);
  EXPECT_DOUBLE_EQ(*(*t.A)(0, 0), 1.0);
}

TEST(IterativeSolvers, CompareSolverMatrices)
{
  SkyMatriu a(4);
  AssembleChain(a, 3, 2.0);
  SkyMatriu b(4);
  AssembleChain(b, 3, 2.0);
  SkyMatriu other(5);
  AssembleChain(other, 4, 2.0);
  EXPECT_EQ(CompareSolverMatrices(a, a, 0.0), 1);
  EXPECT_EQ(CompareSolverMatrices(a, b, 0.0), 1);
  EXPECT_EQ(CompareSolverMatrices(a, other, 1.0), 0);
  b.AddToDiagonal(3, 0.5);
  EXPECT_EQ(CompareSolverMatrices(a, b, 0.4), 0);
  EXPECT_EQ(CompareSolverMatrices(a, b, 0.5), 1);
}

}  // namespace
}  // namespace strakon
