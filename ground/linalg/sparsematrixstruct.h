#pragma once

#include <vector>

namespace fluvane {

class ReaVec;
class BitVec;

// Sparsity pattern shared by sparse matrices: compressed rows of the full
// pattern, the upper triangle (diagonal included) and the map from every full
// position to its place (or its mirror's) in the upper pattern. Rows and
// columns are 0-based. Built from row lists, then frozen by Build.
class SparseMatrixStruct {
 public:
  SparseMatrixStruct(int rows, int columns, int diagonalFirst, int sorted, int compress);
  SparseMatrixStruct(const SparseMatrixStruct&) = delete;
  SparseMatrixStruct& operator=(const SparseMatrixStruct&) = delete;

  // Adds column c to row r unless present; returns its slot in the row list.
  int AddPosition(int r, int c);
  void Build();
  bool IsBuilt() const { return built_ != 0; }

  int* RowPointer(int r) { return &rowPointers_[r]; }
  const int* RowPointer(int r) const { return &rowPointers_[r]; }
  int* ColumnIndex(int k) { return &columnIndices_[k]; }
  const int* ColumnIndex(int k) const { return &columnIndices_[k]; }
  int* UpperRowPointer(int r) { return &upperRowPointers_[r]; }
  const int* UpperRowPointer(int r) const { return &upperRowPointers_[r]; }
  int* UpperColumnIndex(int k) { return &upperColumnIndices_[k]; }
  const int* UpperColumnIndex(int k) const { return &upperColumnIndices_[k]; }
  int* SymmetricMap(int k) { return &symmetricMap_[k]; }
  const int* SymmetricMap(int k) const { return &symmetricMap_[k]; }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  int RowLength(int r) const { return rowPointers_[r + 1] - rowPointers_[r]; }
  const int* RowColumns(int r) const { return columnIndices_.data() + rowPointers_[r]; }
  int UpperRowLength(int r) const { return upperRowPointers_[r + 1] - upperRowPointers_[r]; }
  const int* UpperRowColumns(int r) const { return upperColumnIndices_.data() + upperRowPointers_[r]; }
  int Entries() const { return entries_; }
  int UpperEntries() const { return upperEntries_; }
  int DiagonalFirst() const { return diagonalFirst_; }
  int Sorted() const { return sorted_; }

  // Walks row r: start with cursor 0; returns -1 (cursor 0) at the row's end.
  int NextColumn(int r, int& cursor) const;
  // Full position of (i, j); remembers it and its upper position (-1 below the diagonal).
  int Position(int i, int j);
  int LastSymmetricPosition() const { return lastSymmetric_; }
  int LastFullPosition() const { return lastFull_; }
  int give_sim_position(int i, int j) const;
  int give_uns_position(int i, int j) const;

  // Operations over the neighbours (other columns) of row r on nodal vectors
  // indexed by column.
  void NeighbourMean3(int r, ReaVec& a, ReaVec& b, ReaVec& c, const ReaVec& w) const;
  double NeighbourMean(int r, const ReaVec& x, const ReaVec& w) const;
  int NeighbourMinMax(int r, const ReaVec& x, double& minimum, double& maximum) const;
  int AnyNeighbourFlagged(int r, const BitVec& flags) const;
  double NeighbourMax(int r, const ReaVec& x) const;
  double NeighbourMaxIndex(int r, int& index, const ReaVec& x) const;
  double NeighbourMin(int r, const ReaVec& x) const;
  double NeighbourMinIndex(int r, int& index, const ReaVec& x) const;
  double NeighbourSmallestAbove(int r, const ReaVec& x, double threshold) const;
  void RowMean(int r, ReaVec& x) const;

 private:
  void Compress();
  void SortRows();
  template <class Better>
  double NeighbourExtreme(int r, const ReaVec& x, double start, int* index, Better better) const;

  int entries_;
  int built_ = 0;
  std::vector<int> rowPointers_;
  std::vector<int> columnIndices_;
  int upperEntries_;
  std::vector<int> upperRowPointers_;
  std::vector<int> upperColumnIndices_;
  std::vector<int> symmetricMap_;
  int rows_;
  int columns_;
  int diagonalFirst_;
  int sorted_;
  int compress_;
  int lastSymmetric_ = -1;
  int lastFull_ = -1;
  std::vector<std::vector<int>> rowLists_;
};

}  // namespace fluvane
