#pragma once

#include <memory>
#include <vector>

#include "ground/linalg/ordering.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// A system matrix whose products read its values, and the values of its
// transpose on its own positions (its pattern being symmetric), in slices
// of kSliceRows rows (the sliced ELLPACK layout of Kreutzer et al. 2014,
// rows not sorted): each slice's rows are padded with zero values to its
// longest row and stored slot by slot, so that the slice's row sums run side
// by side instead of one short chain of additions at a time, and A^T x is a
// row product as well, BiCG's two products sharing one pass over the
// columns. Each row still adds its entries in stored order, and a padded
// zero adds nothing to a sum that starts at +0, so the products are those of
// the compressed rows, which the preconditioners read.
class OrderedMatrix : public SystemSparseMatrix {
 public:
  static constexpr int kSliceRows = 8;

  explicit OrderedMatrix(SparseMatrixStruct& structure);

  void Multiply(const double* x, double* y) const override;
  void MultiplyAddTo(const double* x, double* y) const override;
  void MultiplySubtractFrom(const double* x, double* y) const override;
  void TransMultiply(const double* x, double* y) const override;
  // y := A x and yt := A^T xt in one pass; returns xt . y, summed by the
  // fixed blocks in block order (as a dot product of two vectors is).
  double MultiplyBoth(const double* x, double* y, const double* xt, double* yt) const;
  // y := A x; returns x . y, summed as MultiplyBoth sums it.
  double MultiplyDot(const double* x, double* y) const;
  using SparseMatrix::TransMultiply;

  // Stored position p takes from[source[p]] and its mirror's position
  // from[mirror[p]]; then finds the symmetry. The one way the values change.
  void Load(const double* from, const int* source, const int* mirror);

  // Whether A = A^T apart from its unit rows (every off-diagonal value 0:
  // a prescribed unknown).
  bool SymmetricApartFromUnitRows() const { return symmetric_; }
  // True when r vanishes on every unit row.
  bool VanishesOnUnitRows(const double* r) const;

 private:
  // Finds, from the values and their transposes, the unit rows and whether
  // A = A^T apart from them.
  void FindSymmetry();
  // The slot of row i's first entry; its next ones follow kSliceRows apart.
  int FirstSlot(int i) const { return sliceStarts_[i / kSliceRows] + i % kSliceRows; }
  // store(i, (A x)_i) for every row i, from the values v (A's or A^T's).
  template <class Store>
  void SliceProducts(const std::vector<double>& v, const double* x, Store store) const;

  // Slice k's slots are [sliceStarts_[k], sliceStarts_[k + 1]), kSliceRows
  // to a column: row k kSliceRows + l holds slots l, l + kSliceRows, ...
  // A padded slot points at its own row with the value 0.
  std::vector<int> sliceStarts_;
  std::vector<int> sliceColumns_;
  std::vector<double> sliceValues_;
  std::vector<double> sliceTransposed_;
  std::vector<char> unitRow_;
  bool symmetric_ = false;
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
