#pragma once

#include <ostream>
#include <vector>

#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

class ReaVec;
class BitVec;
class IntVec;
class Matrix;

// The entries of a compressed pattern by column, each column's in row
// order: a product that adds column by column in that order forms the
// sums of the pass over the rows that adds into y[column], its columns
// side by side.
struct ColumnLists {
  std::vector<int> starts;
  std::vector<int> rows;
  std::vector<int> values;
  const int* builtOn = nullptr;
  int builtEntries = -1;

  // From rows rp/ci (value positions map[k], or k without a map); with
  // offDiagonal the diagonal entries left out. Kept while the pattern is
  // the one given.
  void Build(int rowCount, int columnCount, const int* rp, const int* ci, const int* map, bool offDiagonal);
};

// Sparse matrix on a SparseMatrixStruct (never owned). The stored pattern is
// the structure's full pattern (system matrix) or its upper triangle
// (symmetric matrix); both present the full pattern through the full view.
// Rows and columns are 0-based. Products and sweeps walk the compressed
// arrays directly.
class SparseMatrix {
 public:
  SparseMatrix(const SparseMatrix&) = delete;
  SparseMatrix& operator=(const SparseMatrix&) = delete;
  virtual ~SparseMatrix() = default;

  // Assembly.
  void Assemble(const IntVec& index, const Matrix& local);
  virtual int AddEntry(int i, int j, double x) = 0;
  virtual int SetEntry(int i, int j, double x) = 0;
  virtual void AddAtLast(double x) = 0;
  virtual int addValue(int i, int j, double x) = 0;
  virtual double* operator()(int i, int j) = 0;
  virtual int position(int i, int j) const = 0;
  double* Diagonal(int i) { return (*this)(i, i); }

  // Full view: every position of the structure's full pattern.
  double* Value(int k) { return &values_[fullMap_ ? fullMap_[k] : k]; }
  const double* Value(int k) const { return &values_[fullMap_ ? fullMap_[k] : k]; }
  const int* RowPointer(int r) const { return fullRowPointers_ + r; }
  const int* ColumnIndex(int k) const { return fullColumnIndices_ + k; }

  // Stored pattern.
  int IsEmpty() const { return stored_ == 0; }
  int Dimension(int d = 0) const { return d == 0 ? rows_ : columns_; }
  int RowLength(int r) const { return rowPointers_[r + 1] - rowPointers_[r]; }
  const int* RowColumns(int r) const { return columnIndices_ + rowPointers_[r]; }
  double* RowValues(int r) { return values_.data() + rowPointers_[r]; }
  const double* RowValues(int r) const { return values_.data() + rowPointers_[r]; }
  const int* StoredRowPointers() const { return rowPointers_; }
  const int* StoredColumnIndices() const { return columnIndices_; }
  double* StoredValues() { return values_.data(); }
  const double* StoredValues() const { return values_.data(); }
  int StoredCount() const { return stored_; }
  int DiagonalFirst() const { return diagonalFirst_; }
  const SparseMatrixStruct& Structure() const { return *structure_; }

  double DiagonalScale() const;
  void Zero();
  void ZeroRow(int r);
  // Compaction gives the matrix its own copy of the pattern, so the
  // structure and the other matrices on it keep theirs.
  void DropSmall(double threshold);
  void Compress();
  void SortRows();

  // Row operations on nodal vectors indexed by column.
  double ClampToNeighbours(int r, const ReaVec& x) const;
  double RowWeightedMean(int r, const ReaVec& x) const;
  double RowHarmonicMean(int r, const ReaVec& x) const;
  double NeighbourWeightedMean(int r, const ReaVec& x) const;
  double NearestNeighbourValue(int r, const ReaVec& x) const;
  double LimitedNeighbourValue(int r, const ReaVec& x) const;
  double RowProduct(int r, const ReaVec& x) const;

  // Products on arrays of the matrix's dimension, and on vectors.
  virtual void Multiply(const double* x, double* y) const = 0;
  virtual void TransMultiply(const double* x, double* y) const = 0;
  virtual void MultiplyAddTo(const double* x, double* y) const = 0;
  virtual void MultiplySubtractFrom(const double* x, double* y) const = 0;
  virtual void RowSums(double* out) const = 0;
  void GaussSeidelForward(double* x, const double* b) const;
  void GaussSeidelBackward(double* x, const double* b) const;
  void OffDiagonalMultiply(const double* x, double* y) const;
  void SwapDiagonal(double* v);
  ReaVec& Multiply(const ReaVec& x, ReaVec& y) const;
  ReaVec& TransMultiply(const ReaVec& x, ReaVec& y) const;
  ReaVec& MultiplyAddTo(const ReaVec& x, ReaVec& y) const;
  ReaVec& MultiplySubtractFrom(const ReaVec& x, ReaVec& y) const;
  ReaVec& OffDiagonalMultiply(const ReaVec& x, ReaVec& y) const;
  ReaVec& RowSums(ReaVec& out) const;
  void SwapDiagonal(ReaVec& v);
  void GetDiagonal(ReaVec& v, int clear);
  void GetDiagonal(double* v, int clear);

  void PrintRow(std::ostream& out, int r) const;
  void PrintRowProduct(std::ostream& out, int r, const ReaVec& x) const;

  // Value operations between matrices on one structure. "Mapped" reads a
  // SymmetricSparseMatrix through the structure's symmetric map.
  double SumValues() const;
  double SumRow(int r) const;
  void ScaleRows(const ReaVec& x);
  void DivideValues(double s);
  void AddValues(const SparseMatrix& other);
  void CopyValues(const SparseMatrix& other);
  void AddScaledRows(const ReaVec& x, const SparseMatrix& other);
  void SetScaledRowsMapped(const ReaVec& x, const SparseMatrix& other);
  void AddScaledRowsMapped(const ReaVec& x, const SparseMatrix& other);
  // Adds the diffusion operator of the nodal coefficient x built on the
  // symmetric operator L (other, mapped): the flux between neighbours r and c
  // carries the mean 0.5 (x_r + x_c), so that what leaves one node enters
  // the other where x varies; for a uniform x it adds x L, as
  // AddScaledRowsMapped does, to the last bit.
  void AddFluxMeanMapped(const ReaVec& x, const SparseMatrix& other);
  // The same on an operator L stored on this matrix's own pattern.
  void AddFluxMean(const ReaVec& x, const SparseMatrix& other);
  void CopyValuesMapped(const SparseMatrix& other);
  void AddValuesMapped(const SparseMatrix& other);
  void SetScaledMapped(const SparseMatrix& other, double s);
  void DivideByRowSums(ReaVec& v) const;
  void SetDirectionalRow(int r, const ReaVec& n, const SparseMatrix& gx, const SparseMatrix& gy,
                         const SparseMatrix& gz);
  void AddDiagonal(const ReaVec& v);
  void AddDiagonalProduct(const ReaVec& u, const ReaVec& v);
  double ScaleRowOffDiagonal(int r, double s);
  void MultiplyKeepEmpty(const ReaVec& x, ReaVec& y) const;
  void MultiplyAdd(const ReaVec& x, ReaVec& y, double s) const;
  void TransMultiplyAdd(const ReaVec& x, ReaVec& y) const;
  void TransMultiplySub(const ReaVec& x, ReaVec& y) const;
  void TransMultiplyWeighted(const ReaVec& u, const ReaVec& v, ReaVec& z) const;

  // Position of row r's diagonal in the stored pattern, -1 when absent.
  int DiagonalPosition(int r) const;

 protected:
  // stored: the structure's full pattern (upper = 0) or its upper triangle.
  SparseMatrix(SparseMatrixStruct& structure, bool upper);

  // Scan of stored row i for column j or a free (-1) slot, as assembly does.
  int StoreEntry(int i, int j, double x, bool set);
  // Search of stored row i for column j, -1 when absent.
  int FindStored(int i, int j) const;
  // Called after compaction has rewritten the stored pattern.
  virtual void PatternChanged() = 0;
  // Full-view walk of row r: f(column, value).
  template <class F>
  void ForFullRow(int r, F f) const
  {
    const int end = fullRowPointers_[r + 1];
    if (fullMap_)
      for (int p = fullRowPointers_[r]; p < end; ++p)
        f(fullColumnIndices_[p], values_[fullMap_[p]]);
    else
      for (int p = fullRowPointers_[r]; p < end; ++p)
        f(fullColumnIndices_[p], values_[p]);
  }
  // f(k) for every stored position k, f(r, p) for every stored position p
  // of every row r; the blocks of positions (rows) side by side.
  template <class F>
  void ForStored(F f);
  template <class F>
  void ForRows(F f);
  void GaussSeidelRow(int i, double* x, const double* b) const;
  // y += Sign * A^T x over the full view.
  template <int Sign>
  void TransposedProduct(const double* x, double* y) const;
  // Whether the products over the columns pay: several threads and enough
  // columns for the team; else the pass over the rows, with the same sums.
  bool ByColumns() const;
  // The full view by column, built on first use.
  const ColumnLists& FullColumns() const;
  void RequireSamePattern(const SparseMatrix& other) const;
  void RequireMapped(const SparseMatrix& other) const;
  // The flux-form diffusion of x on other's full view (the pattern checked).
  void AddFluxMeanOf(const ReaVec& x, const SparseMatrix& other);
  bool OwnsPattern() const { return !ownRowPointers_.empty(); }

  SparseMatrixStruct* structure_;
  std::vector<double> values_;
  int* rowPointers_;
  int* columnIndices_;
  int diagonalFirst_;
  int sorted_;
  int stored_;
  int rows_;
  int columns_;
  // Full view: for a system matrix the stored pattern with no map.
  const int* fullRowPointers_;
  const int* fullColumnIndices_;
  const int* fullMap_ = nullptr;
  int fullEntries_;

 private:
  void TakePattern();
  template <class Keep>
  void KeepPositions(Keep keep);

  std::vector<int> ownRowPointers_;
  std::vector<int> ownColumnIndices_;
  // Assembly scratch: local number of each global column of the element
  // (0: not in it), and the last local row each local column was added in.
  bool upper_;
  std::vector<int> localOf_;
  std::vector<int> added_;
  mutable ColumnLists fullColumns_;
};

// General (unsymmetric) matrix: every position of the pattern stored.
class SystemSparseMatrix : public SparseMatrix {
 public:
  explicit SystemSparseMatrix(SparseMatrixStruct& structure);

  int AddEntry(int i, int j, double x) override;
  int SetEntry(int i, int j, double x) override;
  void AddAtLast(double x) override;
  int addValue(int i, int j, double x) override;
  double* operator()(int i, int j) override;
  int position(int i, int j) const override;

  void Multiply(const double* x, double* y) const override;
  void TransMultiply(const double* x, double* y) const override;
  void MultiplyAddTo(const double* x, double* y) const override;
  void MultiplySubtractFrom(const double* x, double* y) const override;
  void RowSums(double* out) const override;
  using SparseMatrix::Multiply;
  using SparseMatrix::MultiplyAddTo;
  using SparseMatrix::MultiplySubtractFrom;
  using SparseMatrix::RowSums;
  using SparseMatrix::TransMultiply;

  void SetFirstToUnitDiagonal(int r);
  void FixValue(int r, double value, ReaVec& b);
  void UnitRow(int r);
  void FixValueEliminate(int r, double value, ReaVec& b);
  void DecoupleFlags(const BitVec& p, const BitVec& q);

 protected:
  void PatternChanged() override;

 private:
  // y := A x (Mode 0), y += A x (1), y -= A x (-1).
  template <int Mode>
  void RowProducts(const double* x, double* y) const;
};

// Symmetric matrix: the upper triangle stored, mirrored in every product.
class SymmetricSparseMatrix : public SparseMatrix {
 public:
  explicit SymmetricSparseMatrix(SparseMatrixStruct& structure);

  int AddEntry(int i, int j, double x) override;
  int SetEntry(int i, int j, double x) override;
  void AddAtLast(double x) override;
  int addValue(int i, int j, double x) override;
  double* operator()(int i, int j) override;
  int position(int i, int j) const override;

  void Multiply(const double* x, double* y) const override;
  void TransMultiply(const double* x, double* y) const override;
  void MultiplyAddTo(const double* x, double* y) const override;
  void MultiplySubtractFrom(const double* x, double* y) const override;
  void RowSums(double* out) const override;
  using SparseMatrix::Multiply;
  using SparseMatrix::MultiplyAddTo;
  using SparseMatrix::MultiplySubtractFrom;
  using SparseMatrix::RowSums;
  using SparseMatrix::TransMultiply;

  void MultiplyAddScaled(const ReaVec& x, ReaVec& y, double s) const;
  void MultiplyRowScaled(const ReaVec& p, const ReaVec& x, ReaVec& y) const;
  void AddWeightedProduct(const ReaVec& u, const ReaVec& v, ReaVec& z) const;

 protected:
  void PatternChanged() override;

 private:
  // y += sign * A x with the triangle mirrored.
  template <int Sign>
  void MirroredProduct(const double* x, double* y) const;
  // As MirroredProduct, row by row: row i adds its mirrored entries (the
  // stored upper entries of its column, in row order) and then its own sum.
  template <int Sign>
  void MirroredRows(const double* x, double* y) const;

  mutable ColumnLists upperColumns_;

  std::vector<int> ownFullRowPointers_;
  std::vector<int> ownFullColumnIndices_;
  std::vector<int> ownFullMap_;
};

}  // namespace fluvane
