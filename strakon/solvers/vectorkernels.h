#pragma once

#include <cmath>
#include <cstdint>

#include "ground/linalg/sparsematrix.h"

namespace strakon {

// Vector kernels of the iterative and eigen solvers, over n doubles.

inline double Dot(const double* a, const double* b, int32_t n)
{
  double s = 0.0;
  for (int32_t i = 0; i < n; ++i)
    s += a[i] * b[i];
  return s;
}

inline double Norm(const double* a, int32_t n)
{
  return std::sqrt(Dot(a, a, n));
}

// ||b||, or 1 when b is zero: the measure of relative residuals.
inline double RhsNorm(const double* b, int32_t n)
{
  const double normb = Norm(b, n);
  return normb == 0.0 ? 1.0 : normb;
}

// r = b - A x.
inline void Residual(const fluvane::SparseMatrix& A, const double* x, const double* b, double* r, int32_t n)
{
  A.Multiply(x, r);
  for (int32_t i = 0; i < n; ++i)
    r[i] = b[i] - r[i];
}

}  // namespace strakon
