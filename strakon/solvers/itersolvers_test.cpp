/*
 * Runs the iterative solvers on small tridiagonal systems whose solutions or failures can be
 * worked out or were recorded. Tridiagonal builds the matrix and measures the true residual,
 * independently of what a solver reports, and the Krylov pointer type lets one loop drive three
 * methods. Tests whose solvers use the memory pool first release it and set it up anew. The last
 * tests cover the in-place scaling and the matrix comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"
#include "strakon/solvers/itersolvers.h"
#include "strakon/solvers/models_testing.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {
namespace {

// Tridiagonal matrix with rows (lower, diagonal, upper), all positions stored.
struct Tridiagonal {
  Tridiagonal(int n, double lower, double diagonal, double upper) : n(n), pattern(n, n, 1, 1, 0)
  {
    // The pattern has to be complete before the matrix is built from it; values are then written
    // through the pointers the matrix returns for stored positions.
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
    // There is no guard for b = 0, which would give 0/0, so this is used only with nonzero
    // right-hand sides.
    return std::sqrt(r / nb);
  }

  int n;
  // Declared before A and so destroyed after it, the pattern outlives the matrix built from it.
  fluvane::SparseMatrixStruct pattern;
  std::unique_ptr<fluvane::SystemSparseMatrix> A;
};

using Krylov = int (*)(const fluvane::SparseMatrix&, double*, const double*, const fluvane::Preconditioner&, int&,
                       double&);

// A nonsymmetric convection-diffusion matrix: every Krylov method reaches the
// residual it reports.
TEST(IterativeSolvers, KrylovMethodsOnANonsymmetricMatrix)
{
  // Release followed by init gives the test its own pool of 1048576 bytes, whatever earlier tests
  // did with it.
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  const Krylov methods[] = {BiCGSolve, BiCGSTABSolve, CGSSolve};
  for (Krylov method : methods) {
    // The off-diagonals add up to 2.0 in size against a diagonal of 2.5, so the matrix is
    // diagonally dominant as well as nonsymmetric.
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
    // The bound is ten times looser than the target, because the residual a recurrence carries
    // drifts from the true one through rounding.
    EXPECT_LT(t.Residual(x, b), 1e-9);
    // With b = 0 the norm is taken as 1, which avoids a division by zero. x still holds the
    // previous solution, so the solver has to iterate down to zero instead of stopping at the
    // start.
    std::vector<double> zero(80, 0.0);
    count = 500;
    tol = 1e-10;
    EXPECT_EQ(method(*t.A, x.data(), zero.data(), M, count, tol), 0);
  }
}

// What BiCGSolve, BiCGSTABSolve and CGSSolve returned on these systems when
// each carried its own recurrence: result, count, final tolerance, and x[0],
// x[n/2], x[n-1] and sum x_i sin(i + 1), which must agree to 1e-10 of their
// size.
struct Recorded {
  int result, count;
  double tol;
  std::array<double, 4> x;
};

TEST(IterativeSolvers, KrylovMethodsKeepTheirRecordedResults)
{
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  enum System { Convection, Lower, Skew, Scaled };
  // Each setup runs with all three methods, and its limit is passed in as count. The diagonal flag
  // selects the preconditioner.
  const struct {
    const char* name;
    System system;
    bool diagonal;
    int limit;
  } setups[] = {{"plain", Convection, false, 500}, {"diagonal", Convection, true, 500}, {"limit", Convection, false, 5},
                {"breakdown", Lower, false, 50},   {"skew", Skew, false, 50},           {"scaled", Scaled, false, 17}};
  // BiCG, BiCGSTAB and CGS on each setup
  const Recorded recorded[] = {
      // converged, unpreconditioned
      {0, 64, 4.9005630536449418e-11, 0.70430141538390556, 1.0618333387252752, -0.32987450315860961,
       -0.022022953927231026},
      {0, 27, 4.6551902016205738e-11, 0.70430141538679347, 1.0618333386506964, -0.32987450315675682,
       -0.022022953607157669},
      {0, 30, 8.6473170753941118e-11, 0.70430141538683855, 1.0618333387251429, -0.32987450315671835,
       -0.022022953556400104},
      // converged with the diagonal preconditioner
      {0, 64, 4.9005630471507701e-11, 0.704301415383906, 1.061833338725275, -0.32987450315861011,
       -0.022022953927234468},
      {0, 27, 4.655232898355679e-11, 0.70430141538679369, 1.0618333386506937, -0.32987450315675693,
       -0.022022953607157891},
      {0, 30, 8.6749716148781618e-11, 0.7043014153868532, 1.0618333387251406, -0.32987450315672773,
       -0.022022953554047819},
      // not converged within the limit
      {1, 5, 0.079723950107579239, 0.66854505058420677, 1.0681686143877576, -0.34850514105486796, -0.15088584229123275},
      {1, 5, 0.0049174882833294764, 0.70031553462484908, 1.0629154896732995, -0.33298673151777575,
       -0.0066905625861715667},
      {1, 5, 0.11717856127492823, 0.68766568659161131, 1.0617981140613981, -0.33494878513294818, -0.02665139675788597},
      // rho = 0 at the second step: the shadow residual is orthogonal to r
      {2, 2, 0.5, 0.5, 0, 0, 0.42073549240394825},
      {2, 2, 0.22360679774997896, 0.5, -0.20000000000000001, 0, 0.2388760070388119},
      {2, 2, 0.25, 0.5, -0.25, 0, 0.19341113569752783},
      // t.s = 0: BiCGSTAB's omega vanishes
      {0, 2, 0, 0, 1, 1, 0.90929742682568171},
      {3, 1, 1, 1, 0, 0, 0.8414709848078965},
      {0, 2, 0, 0, 1, 1, 0.90929742682568171},
      // BiCGSTAB meets the tolerance at the half step
      {0, 1, 0, 1, 3, 4, 0.056215881407148505},
      {0, 1, 0, 1, 3, 4, 0.056215881407148505},
      {0, 1, 0, 1, 3, 4, 0.056215881407148505},
  };
  const Krylov methods[] = {BiCGSolve, BiCGSTABSolve, CGSSolve};
  const char* names[] = {"BiCG", "BiCGSTAB", "CGS"};
  // Rows of the table run over the setups and, within each, over the methods, so the row is 3 *
  // setup + k. BiCGSTAB on "skew" is 3 * 4 + 1 = 13, the row with result 3. A new setup needs its
  // three rows at the matching place.
  int row = 0;
  for (const auto& c : setups)
    for (int k = 0; k < 3; ++k) {
      std::unique_ptr<Tridiagonal> t;
      std::vector<double> b;
      if (c.system == Convection) {
        t = std::make_unique<Tridiagonal>(80, -1.3, 2.5, -0.7);
        for (int i = 0; i < 80; ++i)
          b.push_back(std::cos(0.3 * i));
      } else if (c.system == Scaled) {
        // Three times the identity: the solution is (1, 2, 3, 4), reached in one step.
        t = std::make_unique<Tridiagonal>(4, 0.0, 3.0, 0.0);
        b = {3, 6, 9, 12};
      } else {
        // lower bidiagonal, or [1 1; -1 0]; b = e1
        if (c.system == Lower) {
          // The rows are (2 0 0), (1 2 0), (0 1 2). The first BiCG step has length 1/2 and gives x
          // = (0.5, 0, 0) and r = (0, -0.5, 0), which is the recorded measure 0.5; r is orthogonal
          // to the starting residual e1, so rho vanishes at step 2.
          t = std::make_unique<Tridiagonal>(3, 1.0, 2.0, 0.0);
        } else {
          // BiCGSTAB starts with p = e1, A p = (1, -1) and alpha = 1, so s = (0, 1) and A s = (1,
          // 0). Their product is 0, hence omega = 0 with x = (1, 0) and measure 1. The other two
          // methods go on to the solution (0, 1).
          t = std::make_unique<Tridiagonal>(2, -1.0, 1.0, 1.0);
          *(*t->A)(1, 1) = 0.0;
        }
        b.assign(t->n, 0.0);
        b[0] = 1.0;
      }
      std::unique_ptr<fluvane::Preconditioner> M;
      if (c.diagonal)
        M = std::make_unique<fluvane::DiagPreconditioner>(*t->A);
      else
        M = std::make_unique<fluvane::IdentityPreconditioner>(*t->A);
      const int n = t->n;
      std::vector<double> x(n, 0.0);
      int count = c.limit;
      double tol = 1e-10;
      const int result = methods[k](*t->A, x.data(), b.data(), *M, count, tol);
      // Three sampled components and a weighted sum over all of them, so a change in an unsampled
      // component shows too. For n = 2 the middle and last samples are both x[1].
      std::array<double, 4> f{x[0], x[n / 2], x[n - 1], 0.0};
      for (int i = 0; i < n; ++i)
        f[3] += x[i] * std::sin(i + 1.0);
      const Recorded& e = recorded[row++];
      const std::string where = std::string(c.name) + " " + names[k];
      EXPECT_EQ(result, e.result) << where;
      EXPECT_EQ(count, e.count) << where;
      // The bound is relative, so a recorded tolerance of 0 has to be met exactly.
      EXPECT_NEAR(tol, e.tol, 1e-6 * e.tol) << where;
      // The largest of the four values sets the scale, which leaves a nonzero margin for entries
      // recorded as 0.
      double size = 0.0;
      for (double v : e.x)
        size = std::max(size, std::fabs(v));
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(f[j], e.x[j], 1e-10 * size) << where << " functional " << j;
    }
}

// The work vectors are reused pool memory: whatever an earlier user left
// there (here NaN) must not reach the first search direction.
TEST(IterativeSolvers, KrylovMethodsIgnoreStalePoolContents)
{
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  const Krylov methods[] = {BiCGSolve, BiCGSTABSolve, CGSSolve};
  for (Krylov method : methods) {
    // The solver rewinds the pool on entry and is handed this memory again; 2000 doubles cover 25
    // vectors of length 80. The block is refilled for each method.
    auto* stale = static_cast<double*>(fluvane::New(sizeof(double) * 2000));
    std::fill(stale, stale + 2000, std::nan(""));
    Tridiagonal t(80, -1.3, 2.5, -0.7);
    fluvane::IdentityPreconditioner M(*t.A);
    std::vector<double> b(80, 1.0);
    std::vector<double> x(80, 0.0);
    int count = 500;
    double tol = 1e-10;
    // A NaN residual is never below the tolerance, so stale contents reaching the recurrence would
    // prevent result 0.
    EXPECT_EQ(method(*t.A, x.data(), b.data(), M, count, tol), 0);
    EXPECT_LT(t.Residual(x, b), 1e-9);
  }
}

TEST(IterativeSolvers, StationaryMethods)
{
  fluvane::AllocRelease();
  fluvane::AllocInit(1 << 20);
  Tridiagonal diagonal(5, 0.0, 4.0, 0.0);
  std::vector<double> b = {4, 8, 12, 16, 20};
  // The starting 9.0 must not matter: Jacobi begins from b / 4, already the exact solution 1 to 5,
  // so the first step is zero and the result 0.
  std::vector<double> x(5, 9.0);
  int count = 3;
  double tol = 1e-12;
  EXPECT_EQ(JacobiSolve(*diagonal.A, x.data(), b.data(), count, tol), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(x[i], i + 1.0);
  // The loop runs count + 1 steps, so -1 means none and the result is 1.
  count = -1;
  Tridiagonal dominant(30, -1.0, 4.0, -1.0);
  std::vector<double> c(30, 1.0);
  std::vector<double> y(30, 0.0);
  EXPECT_EQ(JacobiSolve(*dominant.A, y.data(), c.data(), count, tol), 1);
  count = 1000;
  EXPECT_EQ(JacobiSolve(*dominant.A, y.data(), c.data(), count, tol), 0);
  EXPECT_LT(dominant.Residual(y, c), 1e-10);

  // Unlike Jacobi, Gauss-Seidel starts from the x it is given, so the earlier solution has to be
  // cleared for the test to mean anything.
  std::fill(y.begin(), y.end(), 0.0);
  count = 1000;
  tol = 1e-12;
  EXPECT_EQ(GaussSeidelSolve(*dominant.A, y.data(), c.data(), count, tol), 0);
  // Since the return is always 0 and count keeps its input when the sweeps run out, a smaller
  // count is the sign of convergence.
  EXPECT_LT(count, 1000);
  EXPECT_LE(tol, 1e-12);
  EXPECT_LT(dominant.Residual(y, c), 1e-12);
}

TEST(IterativeSolvers, ScaledConjugateGradientsLeaveTheMatrixScaled)
{
  // The first diagonal is set to 3 so that the scale factors differ, 1/sqrt(3) against 1/sqrt(2);
  // a uniform scaling would test less.
  Tridiagonal t(40, -1.0, 2.0, -1.0);
  *(*t.A)(0, 0) = 3.0;
  // An unscaled twin, needed because the solver leaves t scaled and the residual has to be
  // measured on the original system.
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
  // 3 times (1/sqrt(3)) squared is 1 up to rounding, which shows that the scaling stayed in the
  // matrix.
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
  // Different sizes give 0 before any entry is compared, however wide the tolerance.
  EXPECT_EQ(CompareSolverMatrices(a, other, 1.0), 0);
  // The only difference is 0.5 at position (3, 3): a tolerance of 0.4 rejects it and 0.5 accepts
  // it, because the bound is inclusive.
  b.AddToDiagonal(3, 0.5);
  EXPECT_EQ(CompareSolverMatrices(a, b, 0.4), 0);
  EXPECT_EQ(CompareSolverMatrices(a, b, 0.5), 1);
}

}  // namespace
}  // namespace strakon
