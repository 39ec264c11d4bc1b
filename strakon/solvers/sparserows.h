#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "strakon/base/reavec.h"

namespace strakon {

// Growable store of the upper triangle of a symmetric sparse matrix, rows
// 0..n-1: off-diagonal (column, value) pairs in blocks of six per row, the
// diagonal apart. Contributions below 1e-5 in magnitude are dropped. Once
// filled it is compressed into per-row arrays, diagonal first, on which the
// products and the conjugate-gradient iteration run.
class SparseRows {
 public:
  explicit SparseRows(int32_t n);

  int32_t Size() const { return n_; }
  int Compressed() const { return compressed_; }
  int Scaled() const { return scaled_; }

  // Dynamic form. Callers pass i <= j.
  void Add(int32_t i, int32_t j, double value);
  // Storage of (min(i, j), max(i, j)), null when absent.
  double* Find(int32_t i, int32_t j);
  // The value at (i, j), replaced; 0.0 and no change when absent.
  double Extract(int32_t i, int32_t j, double replacement);
  double& Diagonal(int32_t i) { return diagonal_[i]; }
  void RaiseLargestColumn(int32_t i, int32_t j);

  // Builds the compressed form once; later calls do nothing.
  void Compress();
  // y = K x over the compressed form.
  void Multiply();
  // Row r (1-based) of K times x; the product is computed once per solve.
  double RowTimesVector(int32_t r, const ReaVec& x);
  void InvalidateProduct() { productValid_ = 0; }
  // Diagonally scaled conjugate gradients with x as unknowns and y as
  // right-hand side: the index of the last iteration when converged, minus
  // the limit otherwise, ScaledCGIndefinite when the matrix proves not
  // positive definite.
  int ScaledCG(double tol, int32_t limit, double& measure, std::FILE* log);

  // Block iteration with x as unknowns (the start when start is set) and y
  // as right-hand side, on the store scaled as ScaledCG scales it: up to
  // MaxBlockSteps outer steps, each solving the two halves of the equations
  // for their increments by RangeCG from the same x (inner limit and
  // tolerance as given) and adding both. It stops once the relative
  // residual |b - K x| / |b| of the whole system falls below tol. The total
  // of the inner iterations, negative when tol was not reached;
  // ScaledCGIndefinite when a range proves not positive definite.
  int BlockSolve(double tol, int32_t limit, int start, std::FILE* log);
  // Scaled conjugate gradients for the increment of the unknowns
  // first..last (0-based) of the scaled system with the others held at x:
  // the range's rows of rhs - K x as right-hand side, its block of K as
  // matrix. Result and measure as ScaledCG's; log lines carry "name=<name> ".
  int RangeCG(int name, int32_t first, int32_t last, const double* rhs, const double* x, double* increment, double tol,
              int32_t limit, double& measure, std::FILE* log);
  static constexpr int MaxBlockSteps = 200;

  double* X() { return x_.data(); }
  double* Y() { return y_.data(); }
  // Compressed rows: element 0 is the diagonal.
  int32_t RowCount(int32_t i) const { return static_cast<int32_t>(start_[i + 1] - start_[i]); }
  const int32_t* RowColumns(int32_t i) const { return columns_.data() + start_[i]; }
  const double* RowValues(int32_t i) const { return values_.data() + start_[i]; }
  // Off-diagonal entries kept by the compression.
  int64_t OffDiagonalCount() const { return static_cast<int64_t>(columns_.size()) - n_; }

  // f(other, value&) over every stored entry of row r and of column r,
  // diagonal included (other = r), of an unscaled store in either form.
  template <class F>
  void ForEachCoupling(int32_t r, F f);

 private:
  static constexpr int BlockSlots = 6;
  struct RowBlock {
    int32_t columns[BlockSlots];
    double values[BlockSlots];
  };
  struct SparseRow {
    std::vector<RowBlock> blocks;
    int32_t largest = 0;
  };
  static RowBlock FreeBlock();
  // Scales the compressed values to a unit diagonal, once; each diagonal
  // then holds its factor 1 / sqrt(K(i, i)).
  void Scale();
  // q = K p over the scaled values.
  void ScaledProduct(const double* p, double* q) const;
  // Off-diagonal positions of the compressed form grouped by column, built
  // once, so that the entries above a diagonal are found without a scan.
  void BuildColumnIndex();

  int32_t n_;
  std::vector<SparseRow> rows_;
  std::vector<double> diagonal_;
  std::vector<double> x_;
  std::vector<double> y_;
  int scaled_ = 0;
  std::vector<int64_t> start_;
  std::vector<int32_t> columns_;
  std::vector<double> values_;
  int compressed_ = 0;
  int productValid_ = 0;
  std::vector<int64_t> columnStart_;
  std::vector<int32_t> columnRow_;
  std::vector<int64_t> columnPosition_;
};

// The parameters and the result of one range of the block iteration.
struct BlockSolveRange {
  SparseRows* rows = nullptr;
  int name = 0;
  int32_t first = 0, last = -1;
  const double* rhs = nullptr;
  const double* x = nullptr;
  double* increment = nullptr;
  double tol = 0.0;
  int32_t limit = 0;
  std::FILE* log = nullptr;
  int result = 0;
  double measure = 0.0;
};

// Runs RangeCG with the values of the block, stores its result and measure
// there and counts the finished ranges.
void BlockSolveTask(BlockSolveRange& range);
// Ranges finished by BlockSolveTask in this process.
int FinishedBlockSolveTasks();

template <class F>
void SparseRows::ForEachCoupling(int32_t r, F f)
{
  if (compressed_) {
    BuildColumnIndex();
    for (int64_t k = start_[r]; k < start_[r + 1]; ++k)
      f(columns_[k], values_[k]);
    for (int64_t k = columnStart_[r]; k < columnStart_[r + 1]; ++k)
      f(columnRow_[k], values_[columnPosition_[k]]);
    return;
  }
  f(r, diagonal_[r]);
  for (RowBlock& b : rows_[r].blocks)
    for (int s = 0; s < BlockSlots; ++s)
      if (b.columns[s] >= 0)
        f(b.columns[s], b.values[s]);
  for (int32_t i = 0; i < r; ++i) {
    if (rows_[i].largest < r)
      continue;
    for (RowBlock& b : rows_[i].blocks)
      for (int s = 0; s < BlockSlots; ++s)
        if (b.columns[s] == r)
          f(i, b.values[s]);
  }
}

}  // namespace strakon
