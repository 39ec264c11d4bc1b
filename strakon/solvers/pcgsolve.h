#pragma once

#include <cstdio>

#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"

namespace strakon {

// Preconditioned conjugate gradients on a symmetric sparse matrix from the
// start vector x. count: limit in, iterations out; tol: target relative
// residual in, final one out. 0 converged, 1 limit reached, PCGIndefinite
// when p.A p <= 0 (the matrix is not positive definite; x is then no
// solution). The four work vectors come from the memory pool, which is
// rewound on entry and exit.
inline constexpr int PCGIndefinite = 2;
int PCGSolve(const fluvane::SymmetricSparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M,
             int& count, double& tol, std::FILE* log);

}  // namespace strakon
