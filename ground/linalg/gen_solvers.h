#pragma once

#include <vector>

#include "ground/linalg/solveresult.h"

namespace fluvane {

class SparseMatrix;
class Preconditioner;

// Packed upper Hessenberg work matrix of GMRES: H(k, i), k <= i, at
// i(i+1)/2 + k; the subdiagonal H(i+1, i) at (i+1)(i+2)/2.
class hmatrix {
 public:
  explicit hmatrix(int columns);
  double& operator()(int k, int i) { return values_[i * (i + 1) / 2 + k]; }
  int Columns() const { return columns_; }

 private:
  int columns_;
  std::vector<double> values_;
};

// Iterative methods on A x = b with preconditioner M, on arrays of A's
// dimension. count: limit in, iterations out (when converged); tol: tolerance
// in, achieved residual measure out; tol2: increment tolerance in, achieved
// increment ratio out. weights (may be null) measure the correction instead
// of the residual. Work storage comes from the memory pool.
SolveResult SolveCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count, double& tol,
                    double& tol2, const double* weights);
SolveResult SolveBiCG(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                      double& tol, double& tol2, const double* weights);
SolveResult SolveBiCGSTAB(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                          double& tol, double& tol2, const double* weights);
SolveResult SolveCGS(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                     double& tol, double& tol2, const double* weights);
SolveResult SolveGMRES(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, hmatrix& H, int m,
                       int& count, double& tol);
SolveResult SolveGaussSeidel(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                             double& tol);
SolveResult SolveJacobi(const SparseMatrix& A, double* x, const double* b, const Preconditioner& M, int& count,
                        double& tol);

void GivensMake(double dx, double dy, double& c, double& s);
void GivensApply(double& dx, double& dy, double c, double s);

}  // namespace fluvane
