#pragma once

#include <vector>

namespace fluvane {

class SparseMatrix;

// Approximate inverse M^-1 of a sparse matrix for the iterative solvers.
class Preconditioner {
 public:
  virtual ~Preconditioner() = default;
  // z = M^-1 r and z = M^-T r, n values each; r is not changed.
  virtual void Solve(const double* r, double* z) const = 0;
  virtual void TransSolve(const double* r, double* z) const = 0;
  // Recompute from a matrix of the same pattern.
  virtual void New_Matrix(const SparseMatrix& matrix) = 0;
  int Dimension() const { return n_; }

 protected:
  explicit Preconditioner(int n) : n_(n) {}
  int n_;
};

class IdentityPreconditioner : public Preconditioner {
 public:
  explicit IdentityPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  void New_Matrix(const SparseMatrix&) override {}
};

class DiagPreconditioner : public Preconditioner {
 public:
  explicit DiagPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  void New_Matrix(const SparseMatrix& matrix) override;

 private:
  void Compute(const SparseMatrix& matrix);
  std::vector<double> inverseDiagonal_;
};

// No-fill incomplete Cholesky M = U^T U on the upper pattern of the matrix.
class ICPreconditioner : public Preconditioner {
 public:
  explicit ICPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override { Solve(r, z); }
  void New_Matrix(const SparseMatrix& matrix) override;

  // Factor U by rows, diagonal first in each row.
  const std::vector<double>& Values() const { return values_; }
  const std::vector<int>& RowStarts() const { return rowStarts_; }
  const std::vector<int>& Columns() const { return columns_; }

 private:
  static int CountUpper(const SparseMatrix& matrix);
  void CopyAndFactor(const SparseMatrix& matrix);
  std::vector<double> values_;
  std::vector<int> rowStarts_;
  std::vector<int> columns_;
  int entries_;
};

// No-fill incomplete LU: L strictly lower with unit diagonal, U upper.
class ILUPreconditioner : public Preconditioner {
 public:
  explicit ILUPreconditioner(const SparseMatrix& matrix);
  void Solve(const double* r, double* z) const override;
  void TransSolve(const double* r, double* z) const override;
  void New_Matrix(const SparseMatrix& matrix) override;

  struct Part {
    std::vector<double> values;
    std::vector<int> rowStarts;
    std::vector<int> columns;
    int entries = 0;
  };
  const Part& Lower() const { return lower_; }
  const Part& Upper() const { return upper_; }

 private:
  void Count(const SparseMatrix& matrix, int& lower, int& upper) const;
  void CopyAndFactor(const SparseMatrix& matrix);
  Part lower_;
  Part upper_;
};

}  // namespace fluvane
