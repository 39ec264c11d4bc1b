/*
 * Exercises the iterative solvers on small systems whose behaviour is known: tridiagonal ones
 * built by Problem, and diagonal ones that a single step solves. Besides the result code, the
 * tests check what comes back in count and tol, and recompute the residual from the matrix instead
 * of relying on the solver's own figure. The fixture sets up the allocator that the work vectors
 * come from, and loops reset it between solves.
 */
#include "fluvane/linalg/gen_solvers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "fluvane/base/alloc.h"
#include "fluvane/linalg/preconditioner.h"
#include "fluvane/linalg/sparsematrix.h"

namespace fluvane {
namespace {

// 1D convection-diffusion on n nodes: -u'' + c u' (central), Dirichlet ends
// folded into the first and last rows. Symmetric when c = 0.
struct Problem {
  int n;
  // Declared before A, so A is destroyed before the structure it was built from.
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SparseMatrix> A;
  std::vector<double> x, b;

  Problem(int size, double c, bool symmetric) : n(size), x(size, 0.0), b(size)
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    for (int i = 0; i + 1 < n; ++i) {
      structure->AddPosition(i, i + 1);
      structure->AddPosition(i + 1, i);
    }
    if (symmetric)
      A = std::make_unique<SymmetricSparseMatrix>(*structure);
    else
      A = std::make_unique<SystemSparseMatrix>(*structure);
    for (int i = 0; i < n; ++i) {
      // The diagonal grows slowly, from 2.0 to 2.39 for 40 nodes. With c = 0.8 the entries beside
      // it are -0.6 above and -1.4 below; with c = 0 both are -1.
      A->addValue(i, i, 2.0 + 0.01 * i);
      if (i + 1 < n)
        A->addValue(i, i + 1, -1.0 + 0.5 * c);
      if (i > 0)
        A->addValue(i, i - 1, -1.0 - 0.5 * c);
    }
    for (int i = 0; i < n; ++i)
      b[i] = 1.0 + std::sin(0.3 * i);
  }
  // Norm of b - A x relative to the norm of b, computed afresh so that drift in a solver's
  // recurrence would show.
  double Residual() const
  {
    std::vector<double> r(n);
    A->Multiply(x.data(), r.data());
    double s = 0.0, bb = 0.0;
    for (int i = 0; i < n; ++i) {
      s += (b[i] - r[i]) * (b[i] - r[i]);
      bb += b[i] * b[i];
    }
    return std::sqrt(s / bb);
  }
};

class IterativeSolvers : public testing::Test {
 protected:
  // AllocReset does not end the allocator's use: tests that reset inside a loop go on solving
  // without another AllocInit.
  void SetUp() override { AllocInit(1 << 22); }
  void TearDown() override { AllocReset(); }
};

using Krylov = int (*)(const SparseMatrix&, double*, const double*, const Preconditioner&, int&, double&, double&,
                       const double*);

TEST_F(IterativeSolvers, KrylovMethodsReachTheTolerance)
{
  struct Case {
    const char* name;
    Krylov method;
    bool symmetricOnly;
  };
  const Case cases[] = {
      {"CG", SolveCG, true}, {"BiCG", SolveBiCG, false}, {"BiCGSTAB", SolveBiCGSTAB, false}, {"CGS", SolveCGS, false}};
  for (const Case& c : cases)
    for (int kind = 0; kind < 2; ++kind) {
      // CG gets c = 0 and symmetric storage; the other methods face the convective, nonsymmetric
      // matrix.
      Problem p(40, c.symmetricOnly ? 0.0 : 0.8, c.symmetricOnly);
      std::unique_ptr<Preconditioner> M;
      if (kind == 0)
        M = std::make_unique<IdentityPreconditioner>(*p.A);
      else
        M = std::make_unique<ILUPreconditioner>(*p.A);
      // Set anew for each run, because the solver overwrites limits with achieved values.
      int count = 500;
      double tol = 1e-10, tol2 = 1e-8;
      const int result = c.method(*p.A, p.x.data(), p.b.data(), *M, count, tol, tol2, nullptr);
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_LT(p.Residual(), 1e-9) << c.name;
      EXPECT_LE(tol, 1e-10) << c.name;
      EXPECT_LE(tol2, 1e-8) << c.name;
      EXPECT_GT(count, 0) << c.name;
      // BiCGSTAB is left out because an exact preconditioner lets it finish at the half step,
      // which leaves count at 500.
      if (kind == 1 && c.method != SolveBiCGSTAB) {
        EXPECT_LE(count, 2) << c.name;  // ILU is exact on a tridiagonal
      }
      AllocReset();
    }
}

TEST_F(IterativeSolvers, WeightedCorrectionMeasure)
{
  Problem p(30, 0.0, true);
  IdentityPreconditioner M(*p.A);
  // Unit weights add up to a scale of 30, so the measure is the norm of the last step divided by
  // 30.
  const std::vector<double> w(30, 1.0);
  int count = 500;
  double tol = 1e-12, tol2 = 1e-10;
  EXPECT_EQ(SolveCG(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, w.data()), 0);
  EXPECT_LT(p.Residual(), 1e-9);
}

// With weights the loop tests the correction, so a method that solves the
// system in one step meets rho = 0 with a zero residual: a solution, not a
// breakdown.
TEST_F(IterativeSolvers, ExactStepWithWeightsIsASolution)
{
  for (Krylov method : {SolveBiCG, SolveBiCGSTAB, SolveCGS}) {
    SparseMatrixStruct structure(4, 4, 1, 1, 0);
    SystemSparseMatrix A(structure);
    for (int i = 0; i < 4; ++i)
      A.addValue(i, i, 1.0);
    IdentityPreconditioner M(A);
    // The residual is 4 in each entry and one step of 4 lands on 5. The weighted correction is
    // sqrt(4 * 0.25 * 16) = 4 over a scale of 1, so BiCG and CGS go round again and meet rho = 0.
    // BiCGSTAB leaves earlier, when its half-step residual is zero.
    std::vector<double> x(4, 1.0), b(4, 5.0), w(4, 0.25);
    int count = 50;
    double tol = 1e-12, tol2 = 1e-10;
    EXPECT_EQ(method(A, x.data(), b.data(), M, count, tol, tol2, w.data()), 0);
    for (double v : x)
      EXPECT_DOUBLE_EQ(v, 5.0);
    AllocReset();
  }
}

TEST_F(IterativeSolvers, GMRESRestartsUntilConverged)
{
  // A cycle of 5 is far shorter than the 40 unknowns, so it depends on restarts; 20 tests longer
  // cycles. H is sized by m and therefore made anew.
  for (int m : {5, 20}) {
    Problem p(40, 0.8, false);
    IdentityPreconditioner M(*p.A);
    hmatrix H(m);
    int count = 2000;
    double tol = 1e-11;
    EXPECT_EQ(SolveGMRES(*p.A, p.x.data(), p.b.data(), M, H, m, count, tol), 0) << m;
    EXPECT_LT(p.Residual(), 1e-9) << m;
    // Strictly less, matching the comparison inside the solver.
    EXPECT_LT(tol, 1e-11);
    AllocReset();
  }
}

TEST_F(IterativeSolvers, StationaryMethods)
{
  Problem p(20, 0.0, true);
  IdentityPreconditioner M(*p.A);
  int count = 5000;
  double tol = 1e-12;
  EXPECT_EQ(SolveGaussSeidel(*p.A, p.x.data(), p.b.data(), M, count, tol), 0);
  EXPECT_LT(p.Residual(), 1e-11);
  // A fresh problem, since the first solve changed p.x. The values are the same, but the storage
  // is the general one.
  Problem q(20, 0.0, false);
  count = 5000;
  tol = 1e-12;
  EXPECT_EQ(SolveJacobi(*q.A, q.x.data(), q.b.data(), M, count, tol), 0);
  EXPECT_LT(q.Residual(), 1e-11);
}

TEST_F(IterativeSolvers, GaussSeidelWithLimitZeroSweepsOnce)
{
  Problem p(10, 0.3, false);
  IdentityPreconditioner M(*p.A);
  std::vector<double> expected(10, 0.0);
  p.A->GaussSeidelForward(expected.data(), p.b.data());
  p.A->GaussSeidelBackward(expected.data(), p.b.data());
  int count = 0;
  // Too small to reach in one sweep, so the solver leaves through its limit, still returns 0 and
  // reports the residual in tol.
  double tol = 1e-30;
  EXPECT_EQ(SolveGaussSeidel(*p.A, p.x.data(), p.b.data(), M, count, tol), 0);
  // Exact equality is expected because both sides run the same two passes from zero.
  EXPECT_EQ(p.x, expected);
  EXPECT_GT(tol, 0.0);
}

TEST_F(IterativeSolvers, JacobiOnADiagonalMatrixConvergesInOnePass)
{
  SparseMatrixStruct s(3, 3, 1, 1, 0);
  SystemSparseMatrix A(s);
  for (int i = 0; i < 3; ++i)
    A.addValue(i, i, i + 2.0);
  IdentityPreconditioner M(A);
  std::vector<double> x(3, 0.0);
  // With diagonal 2, 3, 4 and nothing beside it, the first sweep gives 2/2, 6/3 and 12/4, which is
  // exact.
  const std::vector<double> b{2.0, 6.0, 12.0};
  int count = 10;
  double tol = 1e-12;
  EXPECT_EQ(SolveJacobi(A, x.data(), b.data(), M, count, tol), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
  // The solve must leave the matrix values as they were.
  EXPECT_EQ(*A(2, 2), 4.0);
}

TEST_F(IterativeSolvers, StartingGuessAlreadySolves)
{
  Problem p(12, 0.5, false);
  IdentityPreconditioner M(*p.A);
  for (int i = 0; i < p.n; ++i)
    p.x[i] = 1.0;
  // b is replaced by A times ones, which makes the starting guess the solution.
  p.A->Multiply(p.x.data(), p.b.data());
  // CG may join in on this nonsymmetric matrix because it returns before its first iteration.
  for (Krylov method : {SolveCG, SolveBiCG, SolveBiCGSTAB, SolveCGS}) {
    int count = 50;
    double tol = 1e-8, tol2 = 1e-8;
    EXPECT_EQ(method(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(tol, 0.0);
    EXPECT_EQ(tol2, 0.0);
    EXPECT_EQ(p.x, std::vector<double>(p.n, 1.0));
  }
}

TEST_F(IterativeSolvers, LimitBelowOneReturnsAtOnce)
{
  Problem p(12, 0.5, false);
  IdentityPreconditioner M(*p.A);
  for (Krylov method : {SolveCG, SolveBiCG, SolveBiCGSTAB, SolveCGS}) {
    int count = 0;
    double tol = 1e-8, tol2 = 1e-8;
    EXPECT_EQ(method(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, nullptr), 1);
    // x must be untouched, as the limit is checked before any step.
    EXPECT_EQ(p.x, std::vector<double>(p.n, 0.0));
  }
}

TEST_F(IterativeSolvers, BiCGSTABConvergedAtTheHalfStepKeepsTheCount)
{
  SparseMatrixStruct s(4, 4, 1, 1, 0);
  SystemSparseMatrix A(s);
  for (int i = 0; i < 4; ++i)
    A.addValue(i, i, 3.0);
  IdentityPreconditioner M(A);
  // A is 3 times the identity, so alpha is 1/3 and the first half step gives b / 3 = (1, 2, 3, 4)
  // with nothing left over. That exit does not write count, hence the 17 below.
  std::vector<double> x(4, 0.0);
  const std::vector<double> b{3.0, 6.0, 9.0, 12.0};
  int count = 17;
  double tol = 1e-10, tol2 = 1e-10;
  EXPECT_EQ(SolveBiCGSTAB(A, x.data(), b.data(), M, count, tol, tol2, nullptr), 0);
  EXPECT_EQ(count, 17);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(x[i], i + 1.0);
}

TEST(Givens, Rotations)
{
  struct Case {
    double dx, dy, c, s;
  };
  // The cases cover the branch dividing by dy, the one dividing by dx, the identity for dy = 0,
  // and a negative dx, whose sign passes to c.
  for (const Case& k : {Case{3, 4, 0.6, 0.8}, Case{4, 3, 0.8, 0.6}, Case{2.5, 0, 1, 0}, Case{-3, 4, -0.6, 0.8}}) {
    double c = 0, s = 0;
    GivensMake(k.dx, k.dy, c, s);
    EXPECT_NEAR(c, k.c, 1e-15);
    EXPECT_NEAR(s, k.s, 1e-15);
    double dx = k.dx, dy = k.dy;
    GivensApply(dx, dy, c, s);
    EXPECT_NEAR(dy, 0.0, 1e-15);
    // The magnitude is compared because the rotated value may be negative: (-4, 3) would give -5.
    EXPECT_NEAR(std::fabs(dx), std::hypot(k.dx, k.dy), 1e-15);
  }
}

TEST(IterativeSolversDeathTest, Failures)
{
  AllocInit(1 << 20);
  Problem p(10, 0.5, false);
  IdentityPreconditioner M(*p.A);
  // 20 columns are valid in themselves, so the first failure comes from asking for more steps than
  // the 10 unknowns.
  hmatrix H(20);
  int count = 10;
  double tol = 1e-8;
  // The statement runs in a child process, so its exit does not end the test.
  EXPECT_EXIT(SolveGMRES(*p.A, p.x.data(), p.b.data(), M, H, 20, count, tol), testing::ExitedWithCode(1),
              "Invalid m dimension in GMRES.");
  EXPECT_EXIT(hmatrix{0}, testing::ExitedWithCode(1), "Can't create a hmatrix of 0 columns");
}

}  // namespace
}  // namespace fluvane
