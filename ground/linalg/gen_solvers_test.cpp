/*
 * Tests the iterative solvers on small systems whose answers are known or can be checked by
 * recomputing the residual. Problem owns a matrix with its structure, start vector and right-hand
 * side, and the fixture opens the memory pool that the solvers draw on and resets it afterwards.
 * The tests cover convergence, weighted measures, restarts, early exits and failures, and one
 * table compares BiCG, BiCGSTAB and CGS with recorded numbers. Loops that solve repeatedly mostly
 * reset the pool between solves, so that work vectors do not pile up.
 */
#include "ground/linalg/gen_solvers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

// 1D convection-diffusion on n nodes: -u'' + c u' (central), Dirichlet ends
// folded into the first and last rows. Symmetric when c = 0.
struct Problem {
  int n;
  // Declared before A, so it is destroyed after the matrix that was built on it.
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SparseMatrix> A;
  std::vector<double> x, b;

  Problem(int size, double c, bool symmetric) : n(size), x(size, 0.0), b(size)
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    // Both triangles of the pattern are entered, since the matrix has a neighbour on either side
    // of the diagonal.
    for (int i = 0; i + 1 < n; ++i) {
      structure->AddPosition(i, i + 1);
      structure->AddPosition(i + 1, i);
    }
    if (symmetric)
      A = std::make_unique<SymmetricSparseMatrix>(*structure);
    else
      A = std::make_unique<SystemSparseMatrix>(*structure);
    for (int i = 0; i < n; ++i) {
      // The slowly growing diagonal keeps the rows from being identical. With c = 0.8 the entries
      // beside it are -0.6 above and -1.4 below; with c = 0 both are -1.
      A->addValue(i, i, 2.0 + 0.01 * i);
      if (i + 1 < n)
        A->addValue(i, i + 1, -1.0 + 0.5 * c);
      if (i > 0)
        A->addValue(i, i - 1, -1.0 - 0.5 * c);
    }
    for (int i = 0; i < n; ++i)
      b[i] = 1.0 + std::sin(0.3 * i);
  }
  // A nonsymmetric matrix from its dense rows on the symmetric hull of its
  // nonzero pattern, x = 0.
  Problem(int size, const std::vector<double>& dense, std::vector<double> rhs) : n(size), x(size, 0.0), b(rhs)
  {
    structure = std::make_unique<SparseMatrixStruct>(n, n, 1, 1, 0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (i != j && (dense[i * n + j] != 0.0 || dense[j * n + i] != 0.0))
          structure->AddPosition(i, j);
    A = std::make_unique<SystemSparseMatrix>(*structure);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (dense[i * n + j] != 0.0)
          A->addValue(i, j, dense[i * n + j]);
  }
  // Returns ||b - A x|| / ||b|| computed afresh from the matrix, so the tests do not depend on the
  // tolerance a solver reports. b must not be zero.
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
  // Solvers take their work vectors from this pool, so it has to be open before a test body calls
  // one.
  void SetUp() override { AllocInit(1 << 22); }
  void TearDown() override { AllocReset(); }
};

using Krylov = SolveResult (*)(const SparseMatrix&, double*, const double*, const Preconditioner&, int&, double&,
                               double&, const double*);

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
      // CG gets the symmetric matrix without convection, while the other methods must cope with
      // unequal off-diagonals.
      Problem p(40, c.symmetricOnly ? 0.0 : 0.8, c.symmetricOnly);
      std::unique_ptr<Preconditioner> M;
      if (kind == 0)
        M = std::make_unique<IdentityPreconditioner>(*p.A);
      else
        M = std::make_unique<ILUPreconditioner>(*p.A);
      // count, tol and tol2 come back as results, so they are set again for each solve.
      int count = 500;
      double tol = 1e-10, tol2 = 1e-8;
      const SolveResult result = c.method(*p.A, p.x.data(), p.b.data(), *M, count, tol, tol2, nullptr);
      EXPECT_EQ(result, SolveResult::Converged) << c.name;
      EXPECT_LT(p.Residual(), 1e-9) << c.name;
      // The bounds allow equality because a half-step exit of BiCGSTAB returns tol2 unchanged at
      // 1e-8.
      EXPECT_LE(tol, 1e-10) << c.name;
      EXPECT_LE(tol2, 1e-8) << c.name;
      EXPECT_GT(count, 0) << c.name;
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
  // Unit weights add up to 30, so the solver compares sqrt(sum dx^2) / 30 with tol. The residual
  // is then checked separately, because the weighted test does not look at it.
  const std::vector<double> w(30, 1.0);
  int count = 500;
  double tol = 1e-12, tol2 = 1e-10;
  EXPECT_EQ(SolveCG(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, w.data()), SolveResult::Converged);
  EXPECT_LT(p.Residual(), 1e-9);
}

// With weights the loop tests the correction, so a method that solves the
// system in one step meets rho = 0 with a zero residual: a solution, not a
// breakdown.
TEST_F(IterativeSolvers, ExactStepWithWeightsIsASolution)
{
  for (Krylov method : {SolveCG, SolveBiCG, SolveBiCGSTAB, SolveCGS}) {
    SparseMatrixStruct structure(4, 4, 1, 1, 0);
    SystemSparseMatrix A(structure);
    for (int i = 0; i < 4; ++i)
      A.addValue(i, i, 1.0);
    IdentityPreconditioner M(A);
    // The starting residual is 4 in each entry and the first full step moves x from 1 to 5. That
    // correction measures sqrt(4 * 0.25 * 16) / 1 = 4, far above tol, although the residual is
    // already zero.
    std::vector<double> x(4, 1.0), b(4, 5.0), w(4, 0.25);
    int count = 50;
    double tol = 1e-12, tol2 = 1e-10;
    EXPECT_EQ(method(A, x.data(), b.data(), M, count, tol, tol2, w.data()), SolveResult::Converged);
    for (double v : x)
      EXPECT_DOUBLE_EQ(v, 5.0);
    AllocReset();
  }
}

TEST_F(IterativeSolvers, GMRESRestartsUntilConverged)
{
  // Both cycle lengths are below the dimension of 40, so neither run can span the whole space in
  // one cycle. H is created with as many columns as the cycle has steps.
  for (int m : {5, 20}) {
    Problem p(40, 0.8, false);
    IdentityPreconditioner M(*p.A);
    hmatrix H(m);
    int count = 2000;
    double tol = 1e-11;
    EXPECT_EQ(SolveGMRES(*p.A, p.x.data(), p.b.data(), M, H, m, count, tol), SolveResult::Converged) << m;
    EXPECT_LT(p.Residual(), 1e-9) << m;
    // GMRES accepts a step on a strict comparison, so the reported measure must lie below the
    // input tolerance.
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
  EXPECT_EQ(SolveGaussSeidel(*p.A, p.x.data(), p.b.data(), M, count, tol), SolveResult::Converged);
  // The bound is ten times the solver's tolerance, which leaves room for rounding when the
  // residual is recomputed.
  EXPECT_LT(p.Residual(), 1e-11);
  Problem q(20, 0.0, false);
  // The Gauss-Seidel solve replaced both values with its results, so Jacobi needs fresh inputs.
  count = 5000;
  tol = 1e-12;
  EXPECT_EQ(SolveJacobi(*q.A, q.x.data(), q.b.data(), M, count, tol), SolveResult::Converged);
  EXPECT_LT(q.Residual(), 1e-11);
}

TEST_F(IterativeSolvers, GaussSeidelWithLimitZeroSweepsOnce)
{
  Problem p(10, 0.3, false);
  IdentityPreconditioner M(*p.A);
  // The reference is one forward and one backward sweep from zero. The solver performs the same
  // operations in the same order, so the vectors are compared exactly.
  std::vector<double> expected(10, 0.0);
  p.A->GaussSeidelForward(expected.data(), p.b.data());
  p.A->GaussSeidelBackward(expected.data(), p.b.data());
  int count = 0;
  // The tolerance is far below rounding level, so what ends the solve is the limit: a count of 0
  // permits count + 1 = 1 sweep.
  double tol = 1e-30;
  EXPECT_EQ(SolveGaussSeidel(*p.A, p.x.data(), p.b.data(), M, count, tol), SolveResult::Converged);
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
  // With the diagonal 2, 3, 4 the quotients are exactly 1, 2, 3. The residual is therefore zero
  // after the first sweep, and count becomes 1.
  const std::vector<double> b{2.0, 6.0, 12.0};
  int count = 10;
  double tol = 1e-12;
  EXPECT_EQ(SolveJacobi(A, x.data(), b.data(), M, count, tol), SolveResult::Converged);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, (std::vector<double>{1.0, 2.0, 3.0}));
  // Solving must leave the matrix values as they were.
  EXPECT_EQ(*A(2, 2), 4.0);
}

TEST_F(IterativeSolvers, StartingGuessAlreadySolves)
{
  Problem p(12, 0.5, false);
  IdentityPreconditioner M(*p.A);
  for (int i = 0; i < p.n; ++i)
    p.x[i] = 1.0;
  // b is made from x = 1, so the starting residual falls under the absolute bound of 1e-14 and the
  // solver returns before taking a step. That is why CG can be run here on a nonsymmetric matrix,
  // and why x can be reused for the next method.
  p.A->Multiply(p.x.data(), p.b.data());
  for (Krylov method : {SolveCG, SolveBiCG, SolveBiCGSTAB, SolveCGS}) {
    int count = 50;
    double tol = 1e-8, tol2 = 1e-8;
    EXPECT_EQ(method(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, nullptr), SolveResult::Converged);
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
    // x = 0 makes the residual equal to b, so the zero-residual exit does not apply and the limit
    // decides. x must come back unchanged.
    int count = 0;
    double tol = 1e-8, tol2 = 1e-8;
    EXPECT_EQ(method(*p.A, p.x.data(), p.b.data(), M, count, tol, tol2, nullptr), SolveResult::LimitPassed);
    EXPECT_EQ(p.x, std::vector<double>(p.n, 0.0));
  }
}

TEST_F(IterativeSolvers, BiCGSTABConvergedAtTheHalfStepCountsItsStep)
{
  SparseMatrixStruct s(4, 4, 1, 1, 0);
  SystemSparseMatrix A(s);
  for (int i = 0; i < 4; ++i)
    A.addValue(i, i, 3.0);
  IdentityPreconditioner M(A);
  std::vector<double> x(4, 0.0);
  // b is 3 times (1, 2, 3, 4), so the solution is 1, 2, 3, 4. The limit of 17 differs from the
  // expected count, which shows that count was really written.
  const std::vector<double> b{3.0, 6.0, 9.0, 12.0};
  int count = 17;
  double tol = 1e-10, tol2 = 1e-10;
  EXPECT_EQ(SolveBiCGSTAB(A, x.data(), b.data(), M, count, tol, tol2, nullptr), SolveResult::Converged);
  // A multiple of the identity: the first half step solves it.
  EXPECT_EQ(count, 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(x[i], i + 1.0);
}

// What BiCG, BiCGSTAB and CGS returned on these systems when each carried its
// own recurrence: result, count (BiCGSTAB's steps when it converged at a half
// step, where the recurrence kept the limit), final tolerances (to 1e-6 of their size, or
// to 1e-15 where they are rounding noise: ILU(0) is exact on the tridiagonal
// system), and x[0], x[n/2], x[n-1] and sum x_i sin(i + 1), which must agree
// to 1e-10 of their size.
struct Recorded {
  SolveResult result;
  int count;
  double tol, tol2;
  std::array<double, 4> x;
};

TEST_F(IterativeSolvers, KrylovMethodsKeepTheirRecordedResults)
{
  // Convection is the 40-node problem; the others are small dense systems chosen to reach a
  // particular exit. For Lower with b = (1, 0, 0), the first BiCG step has alpha = 1/2 and leaves
  // x = (0.5, 0, 0) and r = (0, -0.5, 0). The shadow residual turns zero, so the second step meets
  // rho = 0, and the recorded tol is 0.5 / ||b|| = 0.5.
  enum System { Convection, Lower, Skew, Scaled };
  const struct {
    const char* name;
    System system;
    bool ilu, weighted;
    int limit;
  } setups[] = {{"plain", Convection, false, false, 500},   {"ILU", Convection, true, false, 500},
                {"weighted", Convection, false, true, 500}, {"limit", Convection, false, false, 5},
                {"breakdown", Lower, false, false, 50},     {"skew", Skew, false, false, 50},
                {"scaled", Scaled, false, false, 17}};
  // BiCG, BiCGSTAB and CGS on each setup
  using enum SolveResult;
  // Three rows per setup, in the order of the methods array. A tol2 of 1e-08 is the input left
  // unwritten, as happens when a solve ends at a half step, in a breakdown or with a zero omega. A
  // ratio such as 0.999999999975 is 4 / (4 + 1e-10): the whole of x was gained in the last step,
  // and the zero residual alone decided convergence.
  const Recorded recorded[] = {
      // converged, unpreconditioned
      {Converged, 41, 1.0033189590908908e-13, 2.9290013656657415e-14, 1.443440956248383, 4.3729086713438985,
       0.59824951604713905, 0.14349371295510177},
      {Converged, 37, 4.3940069446582573e-11, 1e-08, 1.4434409562488162, 4.3729086713720795, 0.59824951627510148,
       0.143493713262628},
      {Converged, 38, 4.7689297703445218e-11, 2.3343040099608496e-10, 1.4434409562474955, 4.3729086713430769,
       0.59824951628285594, 0.14349371315641418},
      // converged with ILU
      {Converged, 2, 3.8568118747579926e-31, 2.6134126997357359e-16, 1.4434409562483821, 4.3729086713438745,
       0.59824951604713894, 0.14349371295528918},
      {Converged, 1, 1.5955672460720516e-15, 1e-08, 1.4434409562483821, 4.3729086713438754, 0.59824951604713905,
       0.14349371295528529},
      {Converged, 2, 3.1291493130766641e-31, 1.9309180585383903e-16, 1.4434409562483816, 4.3729086713438763,
       0.59824951604713872, 0.1434937129552929},
      // the correction measure
      {Converged, 41, 1.9494545238519948e-14, 2.9290013656657415e-14, 1.443440956248383, 4.3729086713438985,
       0.59824951604713905, 0.14349371295510177},
      {Converged, 36, 6.386424769086978e-11, 1e-08, 1.4434409562657073, 4.3729086727201469, 0.59824951641121626,
       0.14349371347640205},
      {Converged, 39, 1.8792113034003785e-11, 3.1164259879919266e-11, 1.4434409562483976, 4.3729086713440326,
       0.59824951596809983, 0.14349371282441958},
      // not converged within the limit
      {LimitPassed, 5, 1.1372772664018234, 0.34580653536737627, 2.6114569109652352, 2.1577451540488757,
       1.0273759642172329, 4.5289278414518579},
      {LimitPassed, 5, 0.23582531024458858, 0.051922718851508613, 1.4833914681718272, 2.3568849390193689,
       0.57050008100685146, -0.77574463702371865},
      {LimitPassed, 5, 30.177891912132271, 0.79117641926446192, -5.6334682247514811, 3.5326378456877188,
       -4.8353629788526122, 19.275584424188484},
      // rho = 0 at the second step: the shadow residual is orthogonal to r
      {Breakdown, 2, 0.5, 1e-08, 0.5, 0, 0, 0.42073549240394825},
      {Breakdown, 50, 0.15811388300841897, 1e-08, 0.5, -0.14999999999999999, 0, 0.28434087838009603},
      {Breakdown, 50, 0.35355339059327379, 1e-08, 0.5, -0.25, 0, 0.19341113569752783},
      // t.s = 0: BiCGSTAB's omega vanishes
      {Converged, 2, 0, 0.99999999989999999, 0, 1, 1, 0.90929742682568171},
      {ZeroOmega, 50, 1, 1e-08, 1, 0, 0, 0.8414709848078965},
      {Converged, 2, 0, 0.99999999989999999, 0, 1, 1, 0.90929742682568171},
      // BiCGSTAB meets the tolerance at the half step
      {Converged, 1, 0, 0.999999999975, 1, 3, 4, 0.056215881407148505},
      {Converged, 1, 0, 1e-08, 1, 3, 4, 0.056215881407148505},
      {Converged, 1, 0, 0.999999999975, 1, 3, 4, 0.056215881407148505},
  };
  const Krylov methods[] = {SolveBiCG, SolveBiCGSTAB, SolveCGS};
  const char* names[] = {"BiCG", "BiCGSTAB", "CGS"};
  int row = 0;
  for (const auto& c : setups)
    for (int k = 0; k < 3; ++k) {
      // The row counter relies on the table following the nesting of these two loops; inserting a
      // setup means inserting its three rows at the same place.
      const Recorded& e = recorded[row++];
      std::unique_ptr<Problem> p;
      // For Skew with b = (1, 0), the first half step of BiCGSTAB gives x = (1, 0) and s = (0, 1).
      // Then t = A s = (1, 0) is orthogonal to s, so omega is zero and the residual norm of 1 is
      // what the table records as tol.
      if (c.system == Convection)
        p = std::make_unique<Problem>(40, 0.8, false);
      else if (c.system == Lower)
        p = std::make_unique<Problem>(3, std::vector<double>{2, 0, 0, 1, 3, 0, 0, 1, 4}, std::vector<double>{1, 0, 0});
      else if (c.system == Skew)
        p = std::make_unique<Problem>(2, std::vector<double>{1, 1, -1, 0}, std::vector<double>{1, 0});
      else
        p = std::make_unique<Problem>(4, std::vector<double>{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3},
                                      std::vector<double>{3, 6, 9, 12});
      std::unique_ptr<Preconditioner> M;
      if (c.ilu)
        M = std::make_unique<ILUPreconditioner>(*p->A);
      else
        M = std::make_unique<IdentityPreconditioner>(*p->A);
      // The weights are built for each case but passed only for the weighted setup; a null pointer
      // selects the residual measure.
      const std::vector<double> w(p->n, 1.0);
      int count = c.limit;
      double tol = 1e-10, tol2 = 1e-8;
      const SolveResult result =
          methods[k](*p->A, p->x.data(), p->b.data(), *M, count, tol, tol2, c.weighted ? w.data() : nullptr);
      const std::string where = std::string(c.name) + " " + names[k];
      EXPECT_EQ(result, e.result) << where;
      EXPECT_EQ(count, e.count) << where;
      constexpr double kRounding = 1e-15;
      // The relative part takes over once the recorded value exceeds 1e-9: 1.137 allows a
      // difference of about 1.1e-6, while 4.4e-11 falls back to 1e-15.
      EXPECT_NEAR(tol, e.tol, std::max(1e-6 * e.tol, kRounding)) << where;
      EXPECT_NEAR(tol2, e.tol2, std::max(1e-6 * e.tol2, kRounding)) << where;
      const int n = p->n;
      // Three entries and one weighted sum stand for the whole vector; the sum also reacts to
      // changes in entries that are not sampled. For n = 2 the middle and last entries coincide.
      std::array<double, 4> f{p->x[0], p->x[n / 2], p->x[n - 1], 0.0};
      for (int i = 0; i < n; ++i)
        f[3] += p->x[i] * std::sin(i + 1.0);
      // All four numbers share the largest recorded magnitude as their scale, so an expected value
      // of zero still gets a usable margin.
      double size = 0.0;
      for (double v : e.x)
        size = std::max(size, std::fabs(v));
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(f[j], e.x[j], 1e-10 * size) << where << " functional " << j;
      AllocReset();
    }
}

TEST(Givens, Rotations)
{
  struct Case {
    double dx, dy, c, s;
  };
  // The pairs reach the three branches of GivensMake: |dy| larger, |dx| larger and dy zero. The
  // last pair adds a negative dx, where t = -0.75 gives c = -0.6 and s = 0.8.
  for (const Case& k : {Case{3, 4, 0.6, 0.8}, Case{4, 3, 0.8, 0.6}, Case{2.5, 0, 1, 0}, Case{-3, 4, -0.6, 0.8}}) {
    double c = 0, s = 0;
    GivensMake(k.dx, k.dy, c, s);
    EXPECT_NEAR(c, k.c, 1e-15);
    EXPECT_NEAR(s, k.s, 1e-15);
    double dx = k.dx, dy = k.dy;
    GivensApply(dx, dy, c, s);
    EXPECT_NEAR(dy, 0.0, 1e-15);
    // Compared by magnitude because a rotation may leave dx negative: with dy = 0, for instance,
    // dx is passed through with its sign.
    EXPECT_NEAR(std::fabs(dx), std::hypot(k.dx, k.dy), 1e-15);
  }
}

TEST(IterativeSolversFatal, Failures)
{
  // This test does not use the fixture, so it opens the pool itself before the system is built.
  AllocInit(1 << 20);
  Problem p(10, 0.5, false);
  IdentityPreconditioner M(*p.A);
  // H has the 20 columns that m asks for, so the failure comes from m exceeding the dimension of
  // 10, which SolveGMRES checks before it takes any work storage.
  hmatrix H(20);
  int count = 10;
  double tol = 1e-8;
  EXPECT_FATAL(SolveGMRES(*p.A, p.x.data(), p.b.data(), M, H, 20, count, tol), 1, "Invalid m dimension in GMRES.");
  EXPECT_FATAL(hmatrix{0}, 1, "Can't create a hmatrix of 0 columns");
}

}  // namespace
}  // namespace fluvane
