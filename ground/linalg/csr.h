#pragma once

namespace fluvane {

// Triangular solves on compressed storage, sparse BLAS calling convention:
// every scalar by address. c := op(T)^-1 (alpha b) for n right-hand sides.
// descra = {type (0 general), triangle (1 lower, 2 upper), diagonal (0 stored, 1 unit)}.
// Indices, pointers and vector positions count from pntr[0].
// Rejected requests write their message to standard error and exit with code 1.
void SparseTriangularSolveColumns(const int* transa, const int* m, const int* n, const int* unitd, const double* dv,
                                  const double* alpha, const int* descra, const double* val, const int* indx,
                                  const int* pntr, const double* b, const int* ldb, const double* beta, double* c,
                                  const int* ldc);

void SparseTriangularSolveRows(const int* transa, const int* m, const int* n, const int* unitd, const double* dv,
                               const double* alpha, const int* descra, const double* val, const int* indx,
                               const int* pntr, const double* b, const int* ldb, const double* beta, double* c,
                               const int* ldc);

}  // namespace fluvane
