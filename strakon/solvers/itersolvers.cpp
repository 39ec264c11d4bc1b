#include "strakon/solvers/itersolvers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fluvane/base/alloc.h"
#include "strakon/solvers/scaledcg.h"
#include "strakon/solvers/vectorkernels.h"

namespace strakon {

namespace {

// Work vectors of n doubles from the memory pool, which is rewound when the
// solver starts and when it returns.
class PoolWork {
 public:
  PoolWork(int n, int count)
  {
    fluvane::AllocReset();
    for (int k = 0; k < count; ++k)
      vectors_.push_back(static_cast<double*>(fluvane::New(sizeof(double) * static_cast<std::size_t>(n))));
  }
  PoolWork(const PoolWork&) = delete;
  PoolWork& operator=(const PoolWork&) = delete;
  ~PoolWork() { fluvane::AllocReset(); }
  double* operator[](int k) const { return vectors_[k]; }

 private:
  std::vector<double*> vectors_;
};

// Start of the Krylov solvers: r = b - A x, its shadow rt = r, and normb =
// ||b|| (1 when b is zero). Returns ||r|| / normb.
double StartResidual(const fluvane::SparseMatrix& A, const double* x, const double* b, double* r, double* rt, int n,
                     double& normb)
{
  normb = RhsNorm(b, n);
  Residual(A, x, b, r, n);
  std::copy(r, r + n, rt);
  return Norm(r, n) / normb;
}

int Finish(int result, int iterations, double resid, int& count, double& tol)
{
  count = iterations;
  tol = resid;
  return result;
}

}  // namespace

int BiCGSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
              double& tol)
{
  const int n = A.Dimension();
  PoolWork w(n, 8);
  double *r = w[0], *rt = w[1], *z = w[2], *zt = w[3], *p = w[4], *pt = w[5], *q = w[6], *qt = w[7];
  double normb = 0.0;
  double resid = StartResidual(A, x, b, r, rt, n, normb);
  if (resid <= tol)
    return Finish(0, 0, resid, count, tol);
  double rhoPrevious = 0.0;
  for (int it = 1; it <= count; ++it) {
    M.Solve(r, z);
    M.TransSolve(rt, zt);
    const double rho = Dot(z, rt, n);
    if (rho == 0.0)
      return Finish(2, it, Norm(r, n) / normb, count, tol);
    const double beta = it == 1 ? 0.0 : rho / rhoPrevious;
    for (int i = 0; i < n; ++i) {
      p[i] = z[i] + beta * p[i];
      pt[i] = zt[i] + beta * pt[i];
    }
    A.Multiply(p, q);
    A.TransMultiply(pt, qt);
    const double alpha = rho / Dot(pt, q, n);
    for (int i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      rt[i] -= alpha * qt[i];
    }
    rhoPrevious = rho;
    resid = Norm(r, n) / normb;
    if (resid < tol)
      return Finish(0, it, resid, count, tol);
  }
  return Finish(1, count, resid, count, tol);
}

int BiCGSTABSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M,
                  int& count, double& tol)
{
  const int n = A.Dimension();
  PoolWork w(n, 8);
  double *r = w[0], *rt = w[1], *p = w[2], *ph = w[3], *s = w[4], *sh = w[5], *t = w[6], *v = w[7];
  double normb = 0.0;
  double resid = StartResidual(A, x, b, r, rt, n, normb);
  if (resid <= tol)
    return Finish(0, 0, resid, count, tol);
  double rhoPrevious = 0.0;
  double alpha = 0.0;
  double omega = 0.0;
  for (int it = 1; it <= count; ++it) {
    const double rho = Dot(rt, r, n);
    if (rho == 0.0)
      return Finish(2, it, Norm(r, n) / normb, count, tol);
    if (it == 1) {
      for (int i = 0; i < n; ++i)
        p[i] = r[i];
    } else {
      const double beta = (rho / rhoPrevious) * (alpha / omega);
      for (int i = 0; i < n; ++i)
        p[i] = r[i] + beta * (p[i] - omega * v[i]);
    }
    M.Solve(p, ph);
    A.Multiply(ph, v);
    alpha = rho / Dot(rt, v, n);
    for (int i = 0; i < n; ++i)
      s[i] = r[i] - alpha * v[i];
    resid = Norm(s, n) / normb;
    if (resid < tol) {
      for (int i = 0; i < n; ++i)
        x[i] += alpha * ph[i];
      return Finish(0, it, resid, count, tol);
    }
    M.Solve(s, sh);
    A.Multiply(sh, t);
    omega = Dot(t, s, n) / Dot(t, t, n);
    for (int i = 0; i < n; ++i) {
      x[i] += alpha * ph[i] + omega * sh[i];
      r[i] = s[i] - omega * t[i];
    }
    rhoPrevious = rho;
    resid = Norm(r, n) / normb;
    if (resid < tol)
      return Finish(0, it, resid, count, tol);
    if (omega == 0.0)
      return Finish(3, it, resid, count, tol);
  }
  return Finish(1, count, resid, count, tol);
}

int CGSSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
             double& tol)
{
  const int n = A.Dimension();
  PoolWork w(n, 10);
  double *r = w[0], *rt = w[1], *p = w[2], *ph = w[3], *q = w[4], *qh = w[5], *u = w[6], *uh = w[7], *vh = w[8],
         *uq = w[9];
  double normb = 0.0;
  double resid = StartResidual(A, x, b, r, rt, n, normb);
  if (resid <= tol)
    return Finish(0, 0, resid, count, tol);
  double rhoPrevious = 0.0;
  for (int it = 1; it <= count; ++it) {
    const double rho = Dot(rt, r, n);
    if (rho == 0.0)
      return Finish(2, it, Norm(r, n) / normb, count, tol);
    if (it == 1) {
      for (int i = 0; i < n; ++i)
        u[i] = p[i] = r[i];
    } else {
      const double beta = rho / rhoPrevious;
      for (int i = 0; i < n; ++i) {
        u[i] = r[i] + beta * q[i];
        p[i] = u[i] + beta * (q[i] + beta * p[i]);
      }
    }
    M.Solve(p, ph);
    A.Multiply(ph, vh);
    const double alpha = rho / Dot(rt, vh, n);
    for (int i = 0; i < n; ++i) {
      q[i] = u[i] - alpha * vh[i];
      uq[i] = u[i] + q[i];
    }
    M.Solve(uq, uh);
    A.Multiply(uh, qh);
    for (int i = 0; i < n; ++i) {
      x[i] += alpha * uh[i];
      r[i] -= alpha * qh[i];
    }
    rhoPrevious = rho;
    resid = Norm(r, n) / normb;
    if (resid < tol)
      return Finish(0, it, resid, count, tol);
  }
  return Finish(1, count, resid, count, tol);
}

int GaussSeidelSolve(const fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol)
{
  const int n = A.Dimension();
  PoolWork w(n, 1);
  double* t = w[0];
  const double normb = RhsNorm(b, n);
  const int limit = count;
  double ratio = 0.0;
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
  PoolWork w(n, 2);
  double* inverse = w[0];
  double* t = w[1];
  A.GetDiagonal(inverse, 0);
  for (int i = 0; i < n; ++i) {
    inverse[i] = inverse[i] != 0.0 ? 1.0 / inverse[i] : 0.0;
    x[i] = inverse[i] * b[i];
  }
  for (int step = 0; step <= count; ++step) {
    Residual(A, x, b, t, n);
    for (int i = 0; i < n; ++i) {
      t[i] *= inverse[i];
      x[i] += t[i];
    }
    if (Norm(t, n) < tol)
      return 0;
  }
  return 1;
}

int ScaledCGSolve(fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol)
{
  const int n = A.Dimension();
  std::vector<double> s(static_cast<std::size_t>(n));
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
