#pragma once

#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// Iterative solvers of A x = b over the sparse-matrix and preconditioner
// interfaces, from the x given. count: limit in, iterations out; tol: target
// of ||b - A x|| / ||b|| in (||b|| taken as 1 when b is zero), final value out.
// Results: 0 converged, 1 limit reached, 2 rho = 0, 3 omega = 0. Work vectors
// come from the memory pool, rewound on entry and exit.
int BiCGSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
              double& tol);
int BiCGSTABSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M,
                  int& count, double& tol);
int CGSSolve(const fluvane::SparseMatrix& A, double* x, const double* b, const fluvane::Preconditioner& M, int& count,
             double& tol);
// Gauss-Seidel sweeps until the relative residual reaches tol or count + 1
// sweeps are done; count receives the sweeps on convergence. Always 0.
int GaussSeidelSolve(const fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol);
// Jacobi steps from x = b / diagonal (0 where the diagonal is 0) until the
// step norm falls below tol (0) or count + 1 steps are done (1); count and
// tol are not updated.
int JacobiSolve(fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol);
// Diagonally scaled conjugate gradients from x = 0; the matrix values stay
// scaled. Returns the index of the last iteration when converged, minus the
// limit otherwise, ScaledCGIndefinite when the matrix proves not positive
// definite; tol receives the final step measure.
int ScaledCGSolve(fluvane::SparseMatrix& A, double* x, const double* b, int& count, double& tol);

// 1 when the two solvers have one size and every |a(i,j) - b(i,j)| is at
// most the tolerance, else 0.
int CompareSolverMatrices(LinearSolver& a, LinearSolver& b, double tolerance);

}  // namespace strakon
