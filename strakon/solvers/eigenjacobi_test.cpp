/*
 * Checks the generalised Jacobi solver on problems built backwards from chosen eigenvalues.
 * KnownProblem keeps a full copy of A and the diagonal of B, Fill writes them into the packed
 * matrices that the solver overwrites, and Residual and Mass judge the returned vectors against
 * the kept copy. The other tests stop the solver at its sweep limit and drive it into its two
 * fatal exits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/solvers/eigenjacobi.h"
#include "strakon/solvers/models_testing.h"

namespace strakon {
namespace {

// A x = e B x with B = diag(b) and eigenvectors B^-1/2 Q, Q a product of
// plane rotations: A = B^1/2 Q diag(lambda) Q^T B^1/2.
struct KnownProblem {
  KnownProblem(std::vector<double> b, std::vector<double> lambda)
      : n(static_cast<int32_t>(b.size())), b(b), lambda(lambda)
  {
    std::vector<double> Q(static_cast<std::size_t>(n) * n, 0.0);
    for (int32_t i = 0; i < n; ++i)
      Q[i * n + i] = 1.0;
    // Each pass rotates columns i and i+1 by the angle 0.3 + i. Rotations keep Q orthogonal, and
    // that makes the entries of lambda the exact eigenvalues of the finished problem.
    for (int32_t i = 0; i + 1 < n; ++i) {
      const double c = std::cos(0.3 + i);
      const double s = std::sin(0.3 + i);
      for (int32_t r = 0; r < n; ++r) {
        const double qi = Q[r * n + i];
        const double qk = Q[r * n + i + 1];
        Q[r * n + i] = c * qi - s * qk;
        Q[r * n + i + 1] = s * qi + c * qk;
      }
    }
    A0.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c) {
        // Entry (r, c) of Q diag(lambda) Q^T. For b = {1, 1} and lambda = {1, 3} the result is
        // about [1.175 0.565; 0.565 2.825], with trace 4 and determinant 3 as the eigenvalues
        // require.
        double s = 0.0;
        for (int32_t k = 0; k < n; ++k)
          s += Q[r * n + k] * lambda[k] * Q[c * n + k];
        A0[r * n + c] = std::sqrt(b[r]) * s * std::sqrt(b[c]);
      }
  }
  void Fill(PackedMatrix& A, PackedMatrix& B) const
  {
    // Only the upper triangle is written, since the packed store maps (c, r) to the same element.
    // The off-diagonals of B keep the zeros they were constructed with.
    for (int32_t r = 1; r <= n; ++r) {
      B(r, r) = b[r - 1];
      for (int32_t c = r; c <= n; ++c)
        A(r, c) = A0[(r - 1) * n + c - 1];
    }
  }
  // Largest |A0 x - e B x| and the generalised mass x^T B x of column i of X.
  double Residual(const SquareMatrix& X, int32_t i, double e) const
  {
    double worst = 0.0;
    for (int32_t r = 0; r < n; ++r) {
      double s = -e * b[r] * X(r + 1, i);
      for (int32_t c = 0; c < n; ++c)
        s += A0[r * n + c] * X(c + 1, i);
      worst = std::max(worst, std::fabs(s));
    }
    return worst;
  }
  double Mass(const SquareMatrix& X, int32_t i) const
  {
    double s = 0.0;
    for (int32_t r = 0; r < n; ++r)
      s += b[r] * X(r + 1, i) * X(r + 1, i);
    return s;
  }

  int32_t n;
  std::vector<double> b;
  std::vector<double> lambda;
  std::vector<double> A0;
};

TEST(GeneralisedJacobi, EigenpairsOfKnownProblems)
{
  const KnownProblem problems[] = {
      {{1.0, 1.0}, {1.0, 3.0}},
      {{1.0, 2.0, 4.0}, {10.0, 1.0, 5.0}},
      {{3.0, 0.5, 2.0, 1.0, 7.0}, {2.0, 40.0, 0.3, 9.0, 1.5}},
  };
  for (const KnownProblem& p : problems) {
    PackedMatrix A(p.n);
    PackedMatrix B(p.n);
    p.Fill(A, B);
    SquareMatrix X(p.n);
    std::vector<double> e;
    std::vector<double> previous;
    const std::string log =
        CaptureFile([&](std::FILE* f) { GeneralisedJacobi(A, B, X, e, previous, 1e-12, 12, "start", f); });
    // With position 0, rfind matches only at the start of the log, so this is a prefix test.
    EXPECT_EQ(log.rfind("Sweep number 1... \n", 0), 0u) << log;
    // The solver's limit message spells the word this way; its absence shows that twelve sweeps
    // were enough.
    EXPECT_EQ(log.find("maximun"), std::string::npos) << log;
    // e[0] is unused. The solver promises no order of eigenvalues, so sorted copies are compared,
    // while e itself stays paired with the columns of X.
    std::vector<double> found(e.begin() + 1, e.end());
    std::vector<double> expected = p.lambda;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    for (int32_t i = 0; i < p.n; ++i)
      EXPECT_NEAR(found[i], expected[i], 1e-10 * expected[i]) << "order " << p.n;
    for (int32_t i = 1; i <= p.n; ++i) {
      EXPECT_NEAR(p.Residual(X, i, e[i]), 0.0, 1e-9 * expected.back()) << "order " << p.n << " column " << i;
      EXPECT_NEAR(p.Mass(X, i), 1.0, 1e-12) << "order " << p.n << " column " << i;
    }
  }
}

// Stopped at the sweep limit, the vectors still have unit generalised mass.
TEST(GeneralisedJacobi, SweepLimitStillNormalises)
{
  const KnownProblem p({3.0, 0.5, 2.0, 1.0, 7.0}, {2.0, 40.0, 0.3, 9.0, 1.5});
  PackedMatrix A(p.n);
  PackedMatrix B(p.n);
  p.Fill(A, B);
  SquareMatrix X(p.n);
  std::vector<double> e;
  std::vector<double> previous;
  const std::string log =
      CaptureFile([&](std::FILE* f) { GeneralisedJacobi(A, B, X, e, previous, 1e-12, 1, "start", f); });
  EXPECT_EQ(log, "Sweep number 1... \n\n \n The maximun number of iteration has been exceeded \n");
  for (int32_t i = 1; i <= p.n; ++i)
    EXPECT_NEAR(p.Mass(X, i), 1.0, 1e-12) << "column " << i;
}

TEST(GeneralisedJacobiFatal, IndefiniteMatrices)
{
  // A has determinant 4 - 9 = -5 and B has 1 - 2.25 = -1.25, yet all diagonals are positive. The
  // entry check therefore passes and the failure comes later, with the solver's own text instead
  // of "start".
  PackedMatrix A(2);
  PackedMatrix B(2);
  SquareMatrix X(2);
  std::vector<double> e;
  std::vector<double> previous;
  A(1, 1) = 1.0;
  A(2, 2) = 4.0;
  A(1, 2) = 3.0;
  B(1, 1) = 1.0;
  B(2, 2) = 1.0;
  B(1, 2) = 1.5;
  EXPECT_FATAL(GeneralisedJacobi(A, B, X, e, previous, 1e-12, 12, "start", nullptr), 2,
               FatalOutput("***Error*** solution stop, Matrices not positive definite\n"));
  // A zero on the diagonal trips the entry check, which prints the caller's startText.
  B(2, 2) = 0.0;
  EXPECT_FATAL(GeneralisedJacobi(A, B, X, e, previous, 1e-12, 12, "Matrices not positive definite, check", nullptr), 2,
               FatalOutput("Matrices not positive definite, check"));
}

}  // namespace
}  // namespace strakon
