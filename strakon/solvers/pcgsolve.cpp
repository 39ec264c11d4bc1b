/*
 * Solves a symmetric sparse system by preconditioned conjugate gradients. Each pass preconditions
 * the residual, blends the result into the search direction, multiplies that direction by the
 * matrix through UpperProduct and steps x and the residual along it. The scalars rho and p.q link
 * one step to the next, and the relative residual decides when to stop. The work vectors live in
 * the shared pool only between the two rewinds.
 */
#include "strakon/solvers/pcgsolve.h"

#include "ground/base/alloc.h"
#include "strakon/base/progress.h"
#include "strakon/solvers/vectorkernels.h"

namespace strakon {

namespace {

// q = A p over the stored upper triangle, each off-diagonal value used twice.
void UpperProduct(const fluvane::SymmetricSparseMatrix& A, const double* p, double* q)
{
  const int n = A.Dimension();
  const int* rowStart = A.StoredRowPointers();
  const int* column = A.StoredColumnIndices();
  const double* value = A.StoredValues();
  for (int k = 0; k < n; ++k)
    q[k] = 0.0;
  // Row k also adds into q[c] of other rows, so q is cleared beforehand and the row's own sum is
  // added to q[k], not assigned.
  for (int k = 0; k < n; ++k) {
    const double pk = p[k];
    double s = 0.0;
    for (int e = rowStart[k]; e < rowStart[k + 1]; ++e) {
      const int c = column[e];
      const double v = value[e];
      s += v * p[c];
      // The diagonal stands once in the full matrix, so mirroring it would count it twice.
      if (c != k)
        q[c] += v * pk;
    }
    q[k] += s;
  }
}

// A residual that is not a number also stops the iteration.
bool Reached(double resid, double tol)
{
  // Every comparison with NaN is false, so the negated form is true for NaN where resid <= tol
  // would not be.
  return !(resid > tol);
}

}  // namespace

int PCGSolve(const fluvane::SymmetricSparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M,
             int& count, double& tol, std::FILE* log)
{
  fluvane::AllocReset();
  const int n = A.Dimension();
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(n);
  double* r = static_cast<double*>(fluvane::Alloc(bytes));
  double* p = static_cast<double*>(fluvane::Alloc(bytes));
  double* z = static_cast<double*>(fluvane::Alloc(bytes));
  double* q = static_cast<double*>(fluvane::Alloc(bytes));
  // Every return goes through here, so tol and count are overwritten and the pool is rewound on
  // each path.
  auto finish = [&](int result, int iterations, double resid) {
    tol = resid;
    count = iterations;
    fluvane::AllocReset();
    return result;
  };

  const double normb = RhsNorm(b, n);
  Residual(A, x, b, r, n);
  double resid = Norm(r, n) / normb;
  if (Reached(resid, tol))
    return finish(0, 0, resid);

  const int limit = count;
  double rhoPrevious = 0.0;
  for (int i = 1; i <= limit; ++i) {
    if (i % kIterationReportEvery == 0)
      ReportIteration(i, resid);
    if (log && i % 50 == 0) {
      std::fprintf(log, "iteration number %i resid=%lg tol=%lg\n", i, resid, tol);
      std::fflush(log);
    }
    M.Solve(r, z);
    const double rho = Dot(r, z, n);
    // The first direction is z alone, as there is no earlier rho or direction to combine.
    if (i == 1) {
      for (int k = 0; k < n; ++k)
        p[k] = z[k];
    } else {
      const double beta = rho / rhoPrevious;
      for (int k = 0; k < n; ++k)
        p[k] = z[k] + beta * p[k];
    }
    UpperProduct(A, p, q);
    // p.q = p^T A p > 0 for every p != 0 only when A is positive definite
    // (Hestenes and Stiefel, 1952): otherwise the step is meaningless.
    const double pq = Dot(p, q, n);
    // The test comes before the update, so x holds the i - 1 steps already taken.
    if (pq <= 0.0)
      return finish(PCGIndefinite, i, resid);
    const double alpha = rho / pq;
    for (int k = 0; k < n; ++k) {
      x[k] += alpha * p[k];
      // The residual follows from the q already computed, which saves a second matrix product per
      // iteration.
      r[k] -= alpha * q[k];
    }
    resid = Norm(r, n) / normb;
    if (Reached(resid, tol))
      return finish(0, i, resid);
    rhoPrevious = rho;
  }
  return finish(1, limit, resid);
}

}  // namespace strakon
