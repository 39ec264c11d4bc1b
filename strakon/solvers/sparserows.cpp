/*
 * Holds a symmetric sparse matrix with each off-diagonal pair stored once, and solves systems with
 * it by conjugate gradients on a diagonally scaled form. Entries are gathered in growable slot
 * blocks per row, then Compress packs them into flat arrays and frees the blocks. Scale turns
 * those arrays into a unit-diagonal matrix in place, which the products and solvers share. The
 * right-hand side goes in through y_ and the solution comes out in x_; both are also work space,
 * so a solve overwrites y_.
 */
#include "strakon/solvers/sparserows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "strakon/solvers/scaledcg.h"

namespace strakon {

// Column -1 marks a free slot. Slots fill from the left and are not freed singly, so the first
// free one ends a row's entries.
SparseRows::RowBlock SparseRows::FreeBlock()
{
  RowBlock b;
  for (int s = 0; s < BlockSlots; ++s) {
    b.columns[s] = -1;
    b.values[s] = 0.0;
  }
  return b;
}

SparseRows::SparseRows(int32_t n)
    : n_(n),
      rows_(static_cast<std::size_t>(n)),
      diagonal_(static_cast<std::size_t>(n), 0.0),
      x_(static_cast<std::size_t>(n), 0.0),
      y_(static_cast<std::size_t>(n), 0.0)
{
  for (SparseRow& row : rows_)
    row.blocks.assign(1, FreeBlock());
}

void SparseRows::RaiseLargestColumn(int32_t i, int32_t j)
{
  rows_[i].largest = std::max(rows_[i].largest, j);
}

void SparseRows::Add(int32_t i, int32_t j, double value)
{
  // The threshold applies to each contribution, not to the sum: two additions of 0.000009 leave
  // nothing. Once compressed, additions are ignored.
  if (std::fabs(value) < 1e-5 || compressed_)
    return;
  if (i == j) {
    diagonal_[i] += value;
    RaiseLargestColumn(i, j);
    return;
  }
  SparseRow& row = rows_[i];
  for (RowBlock& b : row.blocks)
    for (int s = 0; s < BlockSlots; ++s) {
      if (b.columns[s] == j) {
        b.values[s] += value;
        return;
      }
      // Reaching a free slot proves that j is not yet in the row, so the entry starts here.
      if (b.columns[s] == -1) {
        b.columns[s] = j;
        b.values[s] = value;
        RaiseLargestColumn(i, j);
        return;
      }
    }
  row.blocks.push_back(FreeBlock());
  row.blocks.back().columns[0] = j;
  row.blocks.back().values[0] = value;
  RaiseLargestColumn(i, j);
}

// Looks in the row of the smaller index, so an off-diagonal entry is found only if it was added
// with i < j. Returns null for an entry not stored. It reads the assembly storage, which Compress
// empties, so it belongs before compression.
double* SparseRows::Find(int32_t i, int32_t j)
{
  const int32_t lo = std::min(i, j);
  const int32_t hi = std::max(i, j);
  if (lo == hi)
    return &diagonal_[lo];
  if (hi > rows_[lo].largest)
    return nullptr;
  for (RowBlock& b : rows_[lo].blocks)
    for (int s = 0; s < BlockSlots; ++s)
      if (b.columns[s] == hi)
        return &b.values[s];
  return nullptr;
}

double SparseRows::Extract(int32_t i, int32_t j, double replacement)
{
  if (j > rows_[i].largest)
    return 0.0;
  double* v = Find(i, j);
  if (!v)
    return 0.0;
  const double old = *v;
  *v = replacement;
  return old;
}

// Two passes: the first counts entries to size the arrays, the second fills them. Both must use
// the same threshold, or rows would overrun their ranges. Free slots hold 0.0 and drop out with
// entries that cancelled.
void SparseRows::Compress()
{
  if (compressed_)
    return;
  start_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t i = 0; i < n_; ++i) {
    // One place is reserved for the diagonal, which always comes first in its row, even when zero;
    // other loops therefore begin at start_[i] + 1.
    int64_t count = 1;
    for (const RowBlock& b : rows_[i].blocks)
      for (int s = 0; s < BlockSlots; ++s)
        count += std::fabs(b.values[s]) > 1e-5;
    start_[i + 1] = start_[i] + count;
  }
  columns_.resize(static_cast<std::size_t>(start_[n_]));
  values_.resize(columns_.size());
  for (int32_t i = 0; i < n_; ++i) {
    int64_t k = start_[i];
    columns_[k] = i;
    values_[k++] = diagonal_[i];
    for (const RowBlock& b : rows_[i].blocks)
      for (int s = 0; s < BlockSlots; ++s)
        if (std::fabs(b.values[s]) > 1e-5) {
          columns_[k] = b.columns[s];
          values_[k++] = b.values[s];
        }
  }
  rows_.clear();
  rows_.shrink_to_fit();
  diagonal_.clear();
  diagonal_.shrink_to_fit();
  compressed_ = 1;
}

void SparseRows::BuildColumnIndex()
{
  if (!columnStart_.empty())
    return;
  // Counts go one place to the right, so the running sum turns them into starts: columns holding
  // 2, 0 and 3 entries give 0, 2, 2, 5.
  columnStart_.assign(static_cast<std::size_t>(n_) + 1, 0);
  for (int32_t i = 0; i < n_; ++i)
    for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k)
      ++columnStart_[columns_[k] + 1];
  for (int32_t c = 0; c < n_; ++c)
    columnStart_[c + 1] += columnStart_[c];
  columnRow_.resize(static_cast<std::size_t>(columnStart_[n_]));
  columnPosition_.resize(columnRow_.size());
  std::vector<int64_t> next(columnStart_.begin(), columnStart_.end() - 1);
  for (int32_t i = 0; i < n_; ++i)
    for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k) {
      const int64_t slot = next[columns_[k]]++;
      columnRow_[slot] = i;
      columnPosition_[slot] = k;
    }
}

// Gives the unscaled product in either state. After Scale the diagonal place holds s =
// 1/sqrt(K_ii), so K_ii is 1/s^2: for 4, s is 0.5 and x / 0.25 = 4x. The diagonal loop must finish
// first, because it assigns y while the second adds to later rows too.
void SparseRows::Multiply()
{
  const double* x = x_.data();
  double* y = y_.data();
  for (int32_t i = 0; i < n_; ++i) {
    const double d = values_[start_[i]];
    y[i] = scaled_ ? x[i] / (d * d) : d * x[i];
  }
  for (int32_t i = 0; i < n_; ++i) {
    const double si = values_[start_[i]];
    for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k) {
      const int32_t c = columns_[k];
      const double v = scaled_ ? values_[k] / (si * values_[start_[c]]) : values_[k];
      y[c] += v * x[i];
      y[i] += v * x[c];
    }
  }
}

double SparseRows::RowTimesVector(int32_t r, const ReaVec& x)
{
  Compress();
  // The whole product is computed once and later rows are read from it; x is not looked at again
  // while productValid_ stays set. r counts from 1.
  if (!productValid_) {
    std::copy(x.Data(), x.Data() + n_, x_.begin());
    Multiply();
    productValid_ = 1;
  }
  return y_[r - 1];
}

void SparseRows::Scale()
{
  Compress();
  if (scaled_)
    return;
  scaled_ = 1;
  // All factors must exist before the off-diagonal loop, which also needs those of later rows.
  // Diagonals must be positive. With diagonals 4 and 9, an entry 3 becomes 3 * 1/2 * 1/3 = 0.5.
  for (int32_t i = 0; i < n_; ++i)
    values_[start_[i]] = 1.0 / std::sqrt(values_[start_[i]]);
  for (int32_t i = 0; i < n_; ++i)
    for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k)
      values_[k] *= values_[start_[columns_[k]]] * values_[start_[i]];
}

// The scaled matrix has a unit diagonal: q = p plus the off-diagonal terms.
void SparseRows::ScaledProduct(const double* p, double* q) const
{
  std::copy(p, p + n_, q);
  for (int32_t i = 0; i < n_; ++i)
    for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k) {
      const int32_t c = columns_[k];
      q[c] += values_[k] * p[i];
      q[i] += values_[k] * p[c];
    }
}

// With S the diagonal factors, this solves (S K S) z = S b and recovers x = S z, hence the scaling
// of y_ before and of x_ after.
int SparseRows::ScaledCG(double tol, int32_t limit, double& measure, std::FILE* log)
{
  Scale();
  double* r = y_.data();
  for (int32_t i = 0; i < n_; ++i)
    r[i] *= values_[start_[i]];
  const auto product = [this](const double* p, double* q) { ScaledProduct(p, q); };
  const int result = ScaledCGIterate(n_, product, x_.data(), r, tol, limit, measure, log);
  for (int32_t i = 0; i < n_; ++i)
    x_[i] *= values_[start_[i]];
  return result;
}

int SparseRows::RangeCG(int name, int32_t first, int32_t last, const double* rhs, const double* x, double* increment,
                        double tol, int32_t limit, double& measure, std::FILE* log)
{
  // The residual uses the full x, so coupling to unknowns outside the range is already in r and
  // the block product may skip it. Needs a scaled matrix; x and rhs are in scaled terms, and
  // increment is indexed from the range's first unknown.
  const int32_t count = last - first + 1;
  std::vector<double> product(static_cast<std::size_t>(n_));
  ScaledProduct(x, product.data());
  std::vector<double> r(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    r[i] = rhs[first + i] - product[first + i];
  // The range's block: unit diagonal and the entries whose row and column
  // both lie in the range.
  const auto block = [&](const double* p, double* q) {
    std::copy(p, p + count, q);
    for (int32_t i = first; i <= last; ++i)
      for (int64_t k = start_[i] + 1; k < start_[i + 1]; ++k) {
        const int32_t c = columns_[k];
        if (c < first || c > last)
          continue;
        q[c - first] += values_[k] * p[i - first];
        q[i - first] += values_[k] * p[c - first];
      }
  };
  return ScaledCGIterate(count, block, increment, r.data(), tol, limit, measure, log, name);
}

int SparseRows::BlockSolve(double tol, int32_t limit, int start, std::FILE* log)
{
  Scale();
  const auto scale = [this](int32_t i) { return values_[start_[i]]; };
  double norm = 0.0;
  for (int32_t i = 0; i < n_; ++i) {
    norm += y_[i] * y_[i];
    y_[i] *= scale(i);
    x_[i] = start ? x_[i] / scale(i) : 0.0;
  }
  // A zero right-hand side makes the test absolute instead of dividing by zero.
  norm = norm > 0.0 ? std::sqrt(norm) : 1.0;
  const int32_t middle = n_ / 2;
  // For n = 7 the ranges are 0..2 and 3..6; for n = 1 the first is empty and skipped.
  const int32_t firsts[2] = {0, middle}, lasts[2] = {middle - 1, n_ - 1};
  std::vector<double> increments(static_cast<std::size_t>(n_));
  std::vector<double> product(static_cast<std::size_t>(n_));
  int total = 0;
  bool converged = false;
  bool indefinite = false;
  for (int step = 1; step <= MaxBlockSteps && !converged && !indefinite; ++step) {
    for (int k = 0; k < 2; ++k) {
      if (firsts[k] > lasts[k])
        continue;
      if (log)
        std::fprintf(log, "*****BIG ITER %i Processor=%i ini=%i end=%i\n", step, k + 1, firsts[k], lasts[k]);
      double measure = 0.0;
      const int result = RangeCG(k + 1, firsts[k], lasts[k], y_.data(), x_.data(), increments.data() + firsts[k], tol,
                                 limit, measure, log);
      indefinite = result == ScaledCGIndefinite;
      if (indefinite)
        break;
      // A negative result still adds its size to the total: results 4 and -10 add 5 and 10.
      total += result >= 0 ? result + 1 : -result;
      double largest = 0.0;
      for (int32_t i = firsts[k]; i <= lasts[k]; ++i)
        largest = std::max(largest, std::fabs(increments[i]));
      if (log) {
        std::fprintf(log, "*****BIG ITER %i Processor=%i retresidu=%lg incredesp=%lg\n", step, k + 1, measure, largest);
        std::fflush(log);
      }
    }
    // Added only after both ranges are done, so each range works from the same x_ and their order
    // does not matter.
    for (int32_t i = 0; i < n_; ++i)
      x_[i] += increments[i];
    // The residual of the whole system, unscaled: (b - K x)_i = (y - Ks z)_i / s_i.
    ScaledProduct(x_.data(), product.data());
    double residual = 0.0;
    for (int32_t i = 0; i < n_; ++i) {
      const double r = (y_[i] - product[i]) / scale(i);
      residual += r * r;
    }
    converged = std::sqrt(residual) / norm < tol;
  }
  for (int32_t i = 0; i < n_; ++i)
    x_[i] *= scale(i);
  if (indefinite)
    return ScaledCGIndefinite;
  // A negative total means the step limit ran out before the residual met tol.
  return converged ? total : -total;
}

namespace {

std::atomic<int>& FinishedRanges()
{
  static std::atomic<int> finished{0};
  return finished;
}

}  // namespace

// Runs one range from its own record; the matrix must be scaled beforehand. The count rises last,
// so a thread that sees it can read result and measure.
void BlockSolveTask(BlockSolveRange& range)
{
  range.result = range.rows->RangeCG(range.name, range.first, range.last, range.rhs, range.x, range.increment,
                                     range.tol, range.limit, range.measure, range.log);
  ++FinishedRanges();
}

// The count covers the whole process and is not reset between solves, so a caller compares it with
// an earlier reading.
int FinishedBlockSolveTasks()
{
  return FinishedRanges().load();
}

}  // namespace strakon
