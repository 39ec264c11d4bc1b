/*
 * Solves A x = b by several iterative methods and compares solver matrices. The three Krylov
 * solvers hand a Frame to shared recurrences; it supplies the work vectors, judges convergence and
 * writes count and tol back to the caller. Gauss-Seidel and Jacobi run their own loops on pool
 * memory, while the scaled conjugate gradients use ordinary vectors and change the matrix in
 * place.
 */
#include "strakon/solvers/itersolvers.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/linalg/krylov.h"
#include "strakon/solvers/scaledcg.h"
#include "strakon/solvers/vectorkernels.h"

namespace strakon {

namespace {

// Work vectors from the memory pool, which is rewound when the solver starts
// and when it returns.
class PoolWork {
 public:
  // Rewinding lets the pool hand out the same memory again, so x and b must not live there, and
  // two PoolWork objects must not be alive together.
  PoolWork() { fluvane::AllocReset(); }
  PoolWork(const PoolWork&) = delete;
  PoolWork& operator=(const PoolWork&) = delete;
  ~PoolWork() { fluvane::AllocReset(); }
  // The memory is not cleared; a user must write a vector before reading it.
  double* Take(int n) const { return static_cast<double*>(fluvane::New(sizeof(double) * static_cast<std::size_t>(n))); }
};

// Convergence frame of the Krylov solvers: ||r|| / ||b|| below tol ends the
// solve (at the start, equal to tol does too); count and tol return the steps
// and the last measure.
class Frame {
 public:
  using Result = fluvane::SolveResult;
  struct Measures {
    double rr = 0.0;
    void Add(int, double, double, double rk) { rr += rk * rk; }
  };

  // The limit and target are copied first, because count and tol are also the outputs that End
  // overwrites.
  Frame(int n, const double* b, int& count, double& tol)
      : n_(n), normb_(RhsNorm(b, n)), limit_(count), target_(tol), count_(count), tol_(tol)
  {}

  template <std::size_t K>
  void Allocate(int n, double* (&w)[K]) const
  {
    for (double*& v : w)
      v = pool_.Take(n);
  }
  fluvane::SolveEnd Start(const fluvane::SparseMatrix& A, const double* x, const double* b, double* r)
  {
    Residual(A, x, b, r, n_);
    resid_ = Norm(r, n_) / normb_;
    // Equality counts here but not in Below: an exact start with tol = 0 ends at once, whereas a
    // later residual of 0 would not pass 0 < 0.
    if (resid_ <= target_)
      return End(Result::Converged, 0);
    return std::nullopt;
  }
  int Limit() const { return limit_; }
  Measures Measure() const { return {}; }
  fluvane::SolveEnd Converged(int i, const Measures& m) { return Below(i, std::sqrt(m.rr)); }
  fluvane::SolveEnd HalfStep(int i, double norm) { return Below(i, norm); }
  Result Breakdown(int i, const double* r)
  {
    // The measure is taken afresh from r, while ZeroOmega reports the one left by the latest
    // check.
    resid_ = Norm(r, n_) / normb_;
    return End(Result::Breakdown, i);
  }
  Result ZeroOmega(int i, const double*) { return End(Result::ZeroOmega, i); }
  Result Finish() { return End(Result::LimitPassed, limit_); }

 private:
  fluvane::SolveEnd Below(int i, double norm)
  {
    resid_ = norm / normb_;
    if (resid_ < target_)
      return End(Result::Converged, i);
    return std::nullopt;
  }
  Result End(Result result, int steps)
  {
    count_ = steps;
    tol_ = resid_;
    return result;
  }

  PoolWork pool_;
  int n_;
  double normb_;
  int limit_;
  double target_;
  int& count_;
  double& tol_;
  double resid_ = 0.0;
};

}  // namespace

int BiCGSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
              double& tol)
{
  Frame frame(A.Dimension(), b, count, tol);
  // The cast relies on the enumerators of SolveResult having the values 0 to 3 that callers
  // expect.
  return static_cast<int>(fluvane::krylov::BiCG(A, x, b, M, frame));
}

int BiCGSTABSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M,
                  int& count, double& tol)
{
  Frame frame(A.Dimension(), b, count, tol);
  return static_cast<int>(fluvane::krylov::BiCGSTAB(A, x, b, M, frame));
}

int CGSSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
             double& tol)
{
  Frame frame(A.Dimension(), b, count, tol);
  return static_cast<int>(fluvane::krylov::CGS(A, x, b, M, frame));
}

int GaussSeidelSolve(const fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol)
{
  const int n = A.Dimension();
  PoolWork pool;
  double* t = pool.Take(n);
  const double normb = RhsNorm(b, n);
  const int limit = count;
  double ratio = 0.0;
  // A count of 3 allows four sweeps. Without convergence count is left alone and the return is
  // still 0, so a caller has to compare the returned tol with its target.
  for (int sweep = 1; sweep <= limit + 1; ++sweep) {
    A.GaussSeidelForward(x, b);
    Residual(A, x, b, t, n);
    ratio = Norm(t, n) / normb;
    if (ratio <= tol) {
      count = sweep;
      break;
    }
  }
  tol = ratio;
  return 0;
}

int JacobiSolve(fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol)
{
  const int n = A.Dimension();
  PoolWork pool;
  double* inverse = pool.Take(n);
  double* t = pool.Take(n);
  A.GetDiagonal(inverse, 0);
  for (int i = 0; i < n; ++i) {
    // A zero diagonal gives a zero inverse, so that unknown stays 0 and its row adds nothing to
    // the step norm.
    inverse[i] = inverse[i] != 0.0 ? 1.0 / inverse[i] : 0.0;
    x[i] = inverse[i] * b[i];
  }
  for (int step = 0; step <= count; ++step) {
    Residual(A, x, b, t, n);
    for (int i = 0; i < n; ++i) {
      t[i] *= inverse[i];
      x[i] += t[i];
    }
    // The test is on the absolute length of the step just applied, not on a relative residual.
    if (Norm(t, n) < tol)
      return 0;
  }
  return 1;
}

int ScaledCGSolve(fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol)
{
  const int n = A.Dimension();
  std::vector<double> s(static_cast<std::size_t>(n));
  // With S = diag(1/sqrt(a_ii)) the system solved is (S A S) y = S b, which has a unit diagonal;
  // every a_ii must be positive. Diagonals 4 and 9 with a coupling of 2 give s = 1/2 and 1/3 and a
  // scaled coupling of 1/3.
  A.GetDiagonal(s.data(), 0);
  for (double& v : s)
    v = 1.0 / std::sqrt(v);
  const int* rowStart = A.StoredRowPointers();
  const int* column = A.StoredColumnIndices();
  double* value = A.StoredValues();
  for (int r = 0; r < n; ++r)
    for (int k = rowStart[r]; k < rowStart[r + 1]; ++k)
      value[k] *= s[r] * s[column[k]];
  std::vector<double> residual(b, b + n);
  for (int i = 0; i < n; ++i)
    residual[i] *= s[i];
  double measure = 0.0;
  auto product = [&A](const double* p, double* q) { A.Multiply(p, q); };
  const int result = ScaledCGIterate(n, product, x, residual.data(), tol, count, measure, nullptr);
  // Returns from the scaled unknown to the original one, x = S y. The matrix is not scaled back,
  // so a caller who needs it again must keep a copy.
  for (int i = 0; i < n; ++i)
    x[i] *= s[i];
  tol = measure;
  return result;
}

int CompareSolverMatrices(LinearSolver& a, LinearSolver& b, double tolerance)
{
  const int32_t n = a.GiveSize();
  if (n != b.GiveSize())
    return 0;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      if (!(std::fabs(a.GivePosition(i, j) - b.GivePosition(i, j)) <= tolerance))
        return 0;
  return 1;
}

}  // namespace strakon
