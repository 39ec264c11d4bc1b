#pragma once

#include <memory>
#include <vector>

#include "fluvane/linalg/ordering.h"
#include "fluvane/linalg/preconditioner.h"
#include "fluvane/linalg/sparsematrix.h"
#include "fluvane/linalg/sparsematrixstruct.h"

namespace fluvane {

// A system matrix that also holds the values of its transpose on its own
// positions (its pattern being symmetric), so that A^T x is a row product as
// well and BiCG's two products share one pass over the columns.
class OrderedMatrix : public SystemSparseMatrix {
 public:
  explicit OrderedMatrix(SparseMatrixStruct& structure);

  void TransMultiply(const double* x, double* y) const override;
  // y := A x and yt := A^T xt in one pass; returns xt . y, summed by the
  // fixed blocks in block order (as a dot product of two vectors is).
  double MultiplyBoth(const double* x, double* y, const double* xt, double* yt) const;
  using SparseMatrix::TransMultiply;

  double* TransposedValues() { return transposed_.data(); }

 private:
  std::vector<double> transposed_;
};

// A copy of a sparse matrix in the solvers' internal order (EquationOrder):
// the iterative methods and the preconditioner work on it, and the vectors
// are carried into the order and back around each solve.
class OrderedSystem {
 public:
  // The copy of A's pattern cut into at most parts parts; unusable (the
  // caller keeps A) when the pattern is not structurally symmetric, misses
  // a diagonal or holds a free slot.
  OrderedSystem(const SparseMatrix& A, int parts);
  OrderedSystem(const OrderedSystem&) = delete;
  OrderedSystem& operator=(const OrderedSystem&) = delete;

  bool Usable() const { return matrix_ != nullptr; }
  // True when A still has the pattern this copy was made from.
  bool Fits(const SparseMatrix& A) const;
  // Copies A's values and their transposes (A fits, the copy is usable).
  void Load(const SparseMatrix& A);
  // y := x in the internal order, and back.
  void ToOrder(const double* x, double* y) const;
  void FromOrder(const double* y, double* x) const;

  const OrderedMatrix& Matrix() const { return *matrix_; }
  SweepRanges Ranges() const { return {order_.starts, order_.parts}; }

 private:
  static bool Symmetric(const SparseMatrix& A);
  void Copy(const SparseMatrix& A);

  int n_;
  // A's full pattern when the copy was made.
  std::vector<int> rowPointers_;
  std::vector<int> columns_;
  EquationOrder order_;
  std::unique_ptr<SparseMatrixStruct> structure_;
  std::unique_ptr<OrderedMatrix> matrix_;
  // For every stored position of the copy: A's stored position of the
  // entry, and of its mirror.
  std::vector<int> source_;
  std::vector<int> mirrorSource_;
};

}  // namespace fluvane
