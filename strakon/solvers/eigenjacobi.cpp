/*
 * Solves the generalised eigenproblem A x = e B x by sweeps of Jacobi rotations on two symmetric
 * matrices. Each rotation clears one off-diagonal term in both and is accumulated in the columns
 * of X, until the ratios of the diagonals settle and the remaining couplings are small. A and B
 * are overwritten. Indices start at 1, so element 0 of the value vectors is unused, and the
 * eigenvalues come out in diagonal order, not sorted.
 */
#include "strakon/solvers/eigenjacobi.h"

#include <cmath>

#include "strakon/base/messages.h"

namespace strakon {

namespace {

double Coupling(PackedMatrix& M, int32_t j, int32_t k)
{
  // The squared off-diagonal term relative to its two diagonals, which must not be zero: 1 between
  // 4 and 25 gives 0.01.
  return (M(j, k) / M(j, j)) * (M(j, k) / M(k, k));
}

// One rotation that annuls A(j,k) and B(j,k) together.
void Rotate(PackedMatrix& A, PackedMatrix& B, SquareMatrix& X, int32_t j, int32_t k)
{
  const int32_t n = A.Order();
  const double ak = A(k, k) * B(j, k) - B(k, k) * A(j, k);
  const double aj = A(j, j) * B(j, k) - B(j, j) * A(j, k);
  const double ab = A(j, j) * B(k, k) - A(k, k) * B(j, j);
  const double scale = A(k, k) * B(k, k);
  const double check = ((ab / scale) * (ab / scale) + 4.0 * (aj / scale) * (ak / scale)) * 0.25;
  if (check < 0.0)
    FatalMessage("***Error*** solution stop, Matrices not positive definite\n");
  const double root = std::sqrt(check) * scale;
  const double d1 = ab / 2.0 + root;
  const double d2 = ab / 2.0 - root;
  // Takes the root of larger magnitude, where ab / 2 and the square root add up instead of
  // cancelling. For A = [2 1; 1 2] and B = I, ab is 0 and den 1, so ca = -1 and cg = 1; the
  // diagonals become 6, 2 and 2, 2, giving eigenvalues 3 and 1.
  const double den = std::fabs(d2) > std::fabs(d1) ? d2 : d1;
  double ca = 0.0;
  // Serves when den is zero, as for proportional blocks like A = 2B: taking this multiple of
  // column k from column j clears the term in both matrices.
  double cg = -A(j, k) / A(k, k);
  if (den != 0.0) {
    ca = ak / den;
    cg = -aj / den;
  }
  for (PackedMatrix* M : {&A, &B}) {
    PackedMatrix& m = *M;
    for (int32_t i = 1; i <= n; ++i) {
      if (i == j || i == k)
        continue;
      // Both old values are kept, as each new one needs the other's old value.
      const double mij = m(i, j);
      const double mik = m(i, k);
      m(i, j) = mij + cg * mik;
      m(i, k) = mik + ca * mij;
    }
    const double mkk = m(k, k);
    const double mjj = m(j, j);
    const double mjk = m(j, k);
    m(k, k) = mkk + 2.0 * ca * mjk + ca * ca * mjj;
    m(j, j) = mjj + 2.0 * cg * mjk + cg * cg * mkk;
    m(j, k) = 0.0;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const double xij = X(i, j);
    const double xik = X(i, k);
    X(i, j) = xij + cg * xik;
    X(i, k) = xik + ca * xij;
  }
}

bool Converged(PackedMatrix& A, PackedMatrix& B, const std::vector<double>& e, const std::vector<double>& previous,
               double tol)
{
  const int32_t n = A.Order();
  // A relative test on the change since the last sweep; the negated form makes a NaN count as not
  // converged.
  for (int32_t i = 1; i <= n; ++i)
    if (!(std::fabs(e[i] - previous[i]) <= tol * previous[i]))
      return false;
  // Squared because Coupling is itself a squared ratio.
  const double limit = tol * tol;
  for (int32_t j = 1; j < n; ++j)
    for (int32_t k = j + 1; k <= n; ++k)
      if (!(Coupling(A, j, k) < limit && Coupling(B, j, k) < limit))
        return false;
  return true;
}

}  // namespace

void GeneralisedJacobi(PackedMatrix& A, PackedMatrix& B, SquareMatrix& X, std::vector<double>& e,
                       std::vector<double>& previous, double tol, int32_t maxSweeps, const char* startText,
                       std::FILE* progress)
{
  const int32_t n = A.Order();
  e.assign(static_cast<std::size_t>(n) + 1, 0.0);
  previous.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int32_t i = 1; i <= n; ++i) {
    if (A(i, i) <= 0.0 || B(i, i) <= 0.0)
      FatalMessage(startText);
    e[i] = previous[i] = A(i, i) / B(i, i);
  }
  for (int32_t r = 1; r <= n; ++r)
    for (int32_t c = 1; c <= n; ++c)
      X(r, c) = r == c ? 1.0 : 0.0;
  // For order 1 the loop is skipped, as the starting ratio is already the eigenvalue.
  for (int32_t sweep = 1; n > 1; ++sweep) {
    if (progress) {
      std::fprintf(progress, "Sweep number %i... \n", sweep);
      std::fflush(progress);
    }
    // Tightens with each sweep, 1e-4, 1e-8, 1e-12, so early sweeps leave small terms alone.
    const double threshold = std::pow(0.01, 2 * sweep);
    for (int32_t j = 1; j < n; ++j)
      for (int32_t k = j + 1; k <= n; ++k)
        if (Coupling(A, j, k) > threshold || Coupling(B, j, k) > threshold)
          Rotate(A, B, X, j, k);
    for (int32_t i = 1; i <= n; ++i) {
      if (A(i, i) <= 0.0 || B(i, i) <= 0.0)
        FatalMessage("***Error*** Solution stop , Matrices not definite positive\n");
      e[i] = A(i, i) / B(i, i);
    }
    if (Converged(A, B, e, previous, tol))
      break;
    previous = e;
    // Running out of sweeps is not fatal: the latest values stand and the vectors are still
    // scaled. On this exit previous equals e, whereas after convergence it holds the sweep before.
    if (sweep >= maxSweeps) {
      if (progress) {
        std::fprintf(progress, "\n \n The maximun number of iteration has been exceeded \n");
        std::fflush(progress);
      }
      break;
    }
  }
  for (int32_t i = 1; i <= n; ++i) {
    // Scales each vector so that x^T B x = 1, with B as it was on entry.
    const double s = std::sqrt(B(i, i));
    for (int32_t r = 1; r <= n; ++r)
      X(r, i) /= s;
  }
}

}  // namespace strakon
