#include "ground/linalg/preconditioner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <utility>

#include "ground/base/error.h"
#include "ground/base/sort.h"
#include "ground/base/threads.h"
#include "ground/linalg/csr.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

// One compressed triangle handed to the triangular kernels.
void TriangularSolve(bool byColumns, int transposed, int triangle, int unit, const std::vector<double>& values,
                     const std::vector<int>& columns, const std::vector<int>& starts, double* z)
{
  const int m = static_cast<int>(starts.size()) - 1;
  const int one = 1;
  const int descra[3] = {0, triangle, unit};
  const double alpha = 1.0, beta = 0.0;
  const auto solve = byColumns ? SparseTriangularSolveColumns : SparseTriangularSolveRows;
  solve(&transposed, &m, &one, &one, nullptr, &alpha, descra, values.data(), columns.data(), starts.data(), z, &m,
        &beta, z, &m);
}

void Copy(const double* r, double* z, int n)
{
  if (r != z)
    for (int i = 0; i < n; ++i)
      z[i] = r[i];
}

}  // namespace

IdentityPreconditioner::IdentityPreconditioner(const SparseMatrix& matrix) : Preconditioner(matrix.Dimension()) {}

void IdentityPreconditioner::Solve(const double* r, double* z) const
{
  Copy(r, z, n_);
}

DiagPreconditioner::DiagPreconditioner(const SparseMatrix& matrix) : Preconditioner(matrix.Dimension())
{
  Compute(matrix);
}

void DiagPreconditioner::Compute(const SparseMatrix& matrix)
{
  inverseDiagonal_.resize(n_);
  const double* values = matrix.StoredValues();
  for (int i = 0; i < n_; ++i) {
    const int p = matrix.DiagonalPosition(i);
    const double d = p < 0 ? 0.0 : values[p];
    if (d == 0.0 || std::isnan(d)) {
      std::ostringstream text;
      text << "Diagonal preconditioner failure.\nZero detected in element " << i;
      FatalError(text.str());
    }
    inverseDiagonal_[i] = 1.0 / d;
  }
}

void DiagPreconditioner::New_Matrix(const SparseMatrix& matrix)
{
  if (matrix.Dimension() != n_)
    FatalError("Wrong use of DiagPreconditioner::New_Matrix");
  Compute(matrix);
}

void DiagPreconditioner::Solve(const double* r, double* z) const
{
  const double* d = inverseDiagonal_.data();
  for (int i = 0; i < n_; ++i)
    z[i] = d[i] * r[i];
}

ICPreconditioner::ICPreconditioner(const SparseMatrix& matrix) : Preconditioner(matrix.Dimension())
{
  entries_ = CountUpper(matrix);
  values_.resize(entries_);
  columns_.resize(entries_);
  rowStarts_.resize(n_ + 1);
  CopyAndFactor(matrix);
}

int ICPreconditioner::CountUpper(const SparseMatrix& matrix)
{
  int count = 0;
  for (int i = 0; i < matrix.Dimension(); ++i)
    for (int p = *matrix.RowPointer(i); p < *matrix.RowPointer(i + 1); ++p)
      if (*matrix.ColumnIndex(p) >= i)
        ++count;
  return count;
}

void ICPreconditioner::New_Matrix(const SparseMatrix& matrix)
{
  if (matrix.Dimension() != n_ || CountUpper(matrix) != entries_)
    FatalError("Wrong use of ICPreconditioner::New_Matrix");
  CopyAndFactor(matrix);
}

void ICPreconditioner::CopyAndFactor(const SparseMatrix& matrix)
{
  int k = 0;
  for (int i = 0; i < n_; ++i) {
    rowStarts_[i] = k;
    for (int p = *matrix.RowPointer(i); p < *matrix.RowPointer(i + 1); ++p) {
      const int j = *matrix.ColumnIndex(p);
      if (j < i)
        continue;
      columns_[k] = j;
      values_[k++] = *matrix.Value(p);
    }
    QuickSortIntWithValues(columns_.data(), values_.data(), rowStarts_[i], k - rowStarts_[i]);
    if (k == rowStarts_[i] || columns_[rowStarts_[i]] != i) {
      std::ostringstream text;
      text << "IC Preconditioner: diagonal not found! " << i;
      FatalError(text.str());
    }
  }
  rowStarts_[n_] = k;

  // Right-looking no-fill Cholesky: row k scaled, then its outer product
  // subtracted from the rows below, confined to the pattern.
  double* val = values_.data();
  const int* col = columns_.data();
  const int* start = rowStarts_.data();
  for (int row = 0; row < n_; ++row) {
    const int d = start[row];
    const int end = start[row + 1];
    val[d] = std::sqrt(val[d]);
    for (int i = d + 1; i < end; ++i)
      val[i] /= val[d];
    for (int i = d + 1; i < end; ++i) {
      const double z = val[i];
      const int h = col[i];
      int g = i;
      for (int j = start[h]; j < start[h + 1]; ++j) {
        while (g < end && col[g] < col[j])
          ++g;
        if (g == end)
          break;
        if (col[g] == col[j])
          val[j] -= z * val[g];
      }
    }
  }
}

void ICPreconditioner::Solve(const double* r, double* z) const
{
  Copy(r, z, n_);
  // Rows of U are the columns of the lower triangle U^T, diagonal first.
  TriangularSolve(true, 0, 1, 0, values_, columns_, rowStarts_, z);
  TriangularSolve(true, 1, 1, 0, values_, columns_, rowStarts_, z);
}

ILUPreconditioner::ILUPreconditioner(const SparseMatrix& matrix, SweepRanges ranges)
    : Preconditioner(matrix.Dimension()), ranges_(std::move(ranges))
{
  if (ranges_.starts.empty())
    ranges_ = SweepRanges{{0, n_}, 1};
  // Parts are cut only where their sweeps outweigh the start of the team.
  parallel_ = ranges_.parts > 1;
  Count(matrix, lower_.entries, upper_.entries);
  for (Part* part : {&lower_, &upper_}) {
    part->source.resize(part->entries);
    part->columns.assign(part->entries, -1);
    part->rowStarts.resize(n_ + 1);
  }
  inverseDiagonal_.resize(n_);
  CopyAndFactor(matrix);
}

namespace {

// The entries of row i left of its diagonal.
int LowerCount(const SparseMatrix& matrix, int i)
{
  int count = 0;
  for (int p = *matrix.RowPointer(i); p < *matrix.RowPointer(i + 1); ++p)
    count += *matrix.ColumnIndex(p) < i;
  return count;
}

}  // namespace

// Whole numbers, summed exactly in any order.
void ILUPreconditioner::Count(const SparseMatrix& matrix, int& lower, int& upper) const
{
  const auto sums = SumBlocksPair(matrix.Dimension(), [&](int begin, int end, double* s) {
    int l = 0;
    for (int i = begin; i < end; ++i)
      l += LowerCount(matrix, i);
    s[0] = l;
    s[1] = *matrix.RowPointer(end) - *matrix.RowPointer(begin) - l;
  });
  lower = static_cast<int>(sums[0]);
  upper = static_cast<int>(sums[1]);
}

void ILUPreconditioner::New_Matrix(const SparseMatrix& matrix)
{
  int lower = 0, upper = 0;
  Count(matrix, lower, upper);
  if (matrix.Dimension() != n_ || lower != lower_.entries || upper != upper_.entries)
    FatalError("Wrong use of ILUPreconditioner::New_Matrix");
  CopyAndFactor(matrix);
}

bool ILUPreconditioner::CountRows(const SparseMatrix& matrix)
{
  std::vector<int> lowerCounts(static_cast<std::size_t>(n_));
  ForBlocks(n_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      lowerCounts[i] = LowerCount(matrix, i);
  });
  bool changed = false;
  int kl = 0, ku = 0;
  for (int i = 0; i < n_; ++i) {
    changed = changed || lower_.rowStarts[i] != kl || upper_.rowStarts[i] != ku;
    lower_.rowStarts[i] = kl;
    upper_.rowStarts[i] = ku;
    kl += lowerCounts[i];
    ku += *matrix.RowPointer(i + 1) - *matrix.RowPointer(i) - lowerCounts[i];
  }
  lower_.rowStarts[n_] = kl;
  upper_.rowStarts[n_] = ku;
  return changed;
}

// The marks are kept local and stored once: the blocks' marks share a cache
// line, which a store per row would pass between the threads' cores.
void ILUPreconditioner::CopyRows(const SparseMatrix& matrix, int begin, int end, char& pattern, char& values)
{
  char patternChanged = 0, valuesChanged = 0;
  for (int i = begin; i < end; ++i)
    if (!CopyRowInPlace(matrix, i, valuesChanged)) {
      CopyRowSorted(matrix, i, valuesChanged);
      patternChanged = 1;
    }
  pattern = patternChanged;
  values = valuesChanged;
}

bool ILUPreconditioner::CopyRowInPlace(const SparseMatrix& matrix, int i, char& values)
{
  const int first = *matrix.RowPointer(i), last = *matrix.RowPointer(i + 1);
  char changed = 0;
  for (int p = first; p < last; ++p) {
    const int t = sortedAt_[p];
    if (t == kUnsorted)
      return false;
    Part& part = t < 0 ? lower_ : upper_;
    const int q = t < 0 ? -1 - t : t;
    if (part.columns[q] != *matrix.ColumnIndex(p) || q < part.rowStarts[i] || q >= part.rowStarts[i + 1])
      return false;
    const double v = *matrix.Value(p);
    changed = changed || part.source[q] != v;
    part.source[q] = v;
  }
  values = values || changed;
  return true;
}

void ILUPreconditioner::CopyRowSorted(const SparseMatrix& matrix, int i, char& values)
{
  int k[2] = {lower_.rowStarts[i], upper_.rowStarts[i]};
  const int first = *matrix.RowPointer(i), last = *matrix.RowPointer(i + 1);
  for (int p = first; p < last; ++p) {
    const int j = *matrix.ColumnIndex(p);
    Part& part = j < i ? lower_ : upper_;
    const int q = k[j < i ? 0 : 1]++;
    part.columns[q] = j;
    part.source[q] = *matrix.Value(p);
  }
  for (Part* part : {&lower_, &upper_})
    QuickSortIntWithValues(part->columns.data(), part->source.data(), part->rowStarts[i],
                           part->rowStarts[i + 1] - part->rowStarts[i]);
  // A column met twice (free slots) keeps the row on this path.
  bool distinct = true;
  for (const Part* part : {&lower_, &upper_})
    for (int q = part->rowStarts[i] + 1; q < part->rowStarts[i + 1]; ++q)
      distinct = distinct && part->columns[q - 1] != part->columns[q];
  for (int p = first; p < last; ++p) {
    const int j = *matrix.ColumnIndex(p);
    const Part& part = j < i ? lower_ : upper_;
    const int q = BinarySearchInt(j, part.columns, part.rowStarts[i], part.rowStarts[i + 1] - 1);
    sortedAt_[p] = !distinct ? kUnsorted : j < i ? -1 - q : q;
  }
  values = 1;
}

// IKJ elimination confined to the pattern, rows [begin, end): row i reads
// only the finished U rows of its lower columns.
void ILUPreconditioner::FactorRows(int begin, int end)
{
  double* lv = lower_.values.data();
  const int* lc = lower_.columns.data();
  const int* ls = lower_.rowStarts.data();
  double* uv = upper_.values.data();
  const int* uc = upper_.columns.data();
  const int* us = upper_.rowStarts.data();
  for (int i = std::max(begin, 1); i < end; ++i) {
    const int lEnd = ls[i + 1];
    const int uEnd = us[i + 1];
    for (int j = ls[i]; j < lEnd; ++j) {
      const int c = lc[j];
      int pn = us[c];
      const int cEnd = us[c + 1];
      const double m = lv[j] /= uv[pn];
      int qn = j + 1;
      int rn = us[i];
      for (++pn; pn < cEnd && uc[pn] < i; ++pn) {
        while (qn < lEnd && lc[qn] < uc[pn])
          ++qn;
        if (qn < lEnd && lc[qn] == uc[pn])
          lv[qn] -= m * uv[pn];
      }
      for (; pn < cEnd; ++pn) {
        while (rn < uEnd && uc[rn] < uc[pn])
          ++rn;
        if (rn < uEnd && uc[rn] == uc[pn])
          uv[rn] -= m * uv[pn];
      }
    }
  }
}

// Mirrors by search in the other part's sorted row; any entry without a
// mirror, or a row whose U part does not start with its diagonal, leaves the
// factors untransposed.
void ILUPreconditioner::FindMirrors()
{
  lowerMirror_.assign(lower_.entries, -1);
  upperMirror_.assign(upper_.entries, -1);
  const int* lc = lower_.columns.data();
  const int* ls = lower_.rowStarts.data();
  const int* uc = upper_.columns.data();
  const int* us = upper_.rowStarts.data();
  bool complete = true;
  for (int i = 0; i < n_ && complete; ++i) {
    complete = us[i] < us[i + 1] && uc[us[i]] == i;
    for (int q = ls[i]; q < ls[i + 1] && complete; ++q) {
      const int c = lc[q];
      lowerMirror_[q] = c < 0 ? -1 : BinarySearchInt(i, uc, us[c], us[c + 1] - 1);
      complete = lowerMirror_[q] >= 0;
    }
    for (int q = us[i] + 1; q < us[i + 1] && complete; ++q) {
      const int c = uc[q];
      upperMirror_[q] = BinarySearchInt(i, lc, ls[c], ls[c + 1] - 1);
      complete = upperMirror_[q] >= 0;
    }
  }
  transposable_ = complete;
  upperTransposed_.resize(complete ? lower_.entries : 0);
  lowerTransposed_.resize(complete ? upper_.entries : 0);
}

void ILUPreconditioner::Transpose(int begin, int end)
{
  const double* lv = lower_.values.data();
  const double* uv = upper_.values.data();
  const int* ls = lower_.rowStarts.data();
  const int* us = upper_.rowStarts.data();
  for (int i = begin; i < end; ++i) {
    inverseDiagonal_[i] = 1.0 / (us[i] < us[i + 1] ? uv[us[i]] : 0.0);
    if (!transposable_)
      continue;
    for (int q = ls[i]; q < ls[i + 1]; ++q)
      upperTransposed_[q] = uv[lowerMirror_[q]];
    for (int q = us[i] + 1; q < us[i + 1]; ++q)
      lowerTransposed_[q] = lv[upperMirror_[q]];
  }
}

template <class Rows>
void ILUPreconditioner::Forward(Rows rows) const
{
  // The parts, then the separators.
  const int* s = ranges_.starts.data();
  ForTaskPhases(ranges_.parts, ranges_.Ranges(), parallel_, [&](int k) { rows(s[k], s[k + 1]); });
}

// Which separators and parts meet: an entry of either's rows in the other's
// columns, in L or U. A separator's sweeps then wait for the down sweeps of
// the parts it meets (they write the entries it reads), a part's up sweep for
// the separators it meets (they read the entries it overwrites and write
// those it reads), and for no other task.
void ILUPreconditioner::FindSweepNeeds()
{
  const int parts = ranges_.parts;
  const int ranges = ranges_.Ranges();
  const std::vector<int>& s = ranges_.starts;
  const int separatorRows = s[static_cast<std::size_t>(parts)];
  const auto rangeOf = [&](int row) {
    return static_cast<int>(std::upper_bound(s.begin(), s.end(), row) - s.begin()) - 1;
  };
  // meets[separator * parts + part]
  std::vector<char> meets(static_cast<std::size_t>((ranges - parts) * parts), 0);
  for (const Part* part : {&lower_, &upper_})
    for (int r = 0; r < ranges; ++r)
      for (int i = s[static_cast<std::size_t>(r)]; i < s[static_cast<std::size_t>(r) + 1]; ++i)
        for (int q = part->rowStarts[static_cast<std::size_t>(i)]; q < part->rowStarts[static_cast<std::size_t>(i) + 1];
             ++q) {
          const int column = part->columns[static_cast<std::size_t>(q)];
          if ((r < parts) == (column < separatorRows))
            continue;
          const int c = rangeOf(column);
          meets[static_cast<std::size_t>((std::max(r, c) - parts) * parts + std::min(r, c))] = 1;
        }
  // Tasks as Sweeps numbers them.
  sweepNeeds_.starts.assign(1, 0);
  sweepNeeds_.tasks.clear();
  const auto close = [&] { sweepNeeds_.starts.push_back(static_cast<int>(sweepNeeds_.tasks.size())); };
  for (int k = 0; k < parts; ++k)
    close();
  for (int separator = 0; separator < ranges - parts; ++separator) {
    for (int k = 0; k < parts; ++k)
      if (meets[static_cast<std::size_t>(separator * parts + k)])
        sweepNeeds_.tasks.push_back(k);
    close();
  }
  for (int k = 0; k < parts; ++k) {
    for (int separator = 0; separator < ranges - parts; ++separator)
      if (meets[static_cast<std::size_t>(separator * parts + k)])
        sweepNeeds_.tasks.push_back(parts + separator);
    close();
  }
}

// The parts down; each separator down and at once up, as its rows meet no
// other separator's and the parts it meets are done; then the parts up:
// tasks k < parts, parts <= k < ranges, and ranges <= k, part k - ranges.
template <class Down, class Up>
void ILUPreconditioner::Sweeps(Down down, Up up) const
{
  const int* s = ranges_.starts.data();
  const int parts = ranges_.parts;
  const int ranges = ranges_.Ranges();
  ForTaskPhases(std::array<int, 3>{parts, ranges, ranges + parts}, sweepNeeds_, parallel_, [&](int k) {
    if (k >= ranges) {
      up(s[k - ranges], s[k - ranges + 1]);
      return;
    }
    down(s[k], s[k + 1]);
    if (k >= parts)
      up(s[k], s[k + 1]);
  });
}

// New values of the same pattern refactor; the same values keep the factors,
// which they would give again.
void ILUPreconditioner::CopyAndFactor(const SparseMatrix& matrix)
{
  const bool moved = CountRows(matrix);
  const auto stored = static_cast<std::size_t>(*matrix.RowPointer(n_));
  if (moved || sortedAt_.size() != stored)
    sortedAt_.assign(stored, kUnsorted);
  std::vector<char> pattern(static_cast<std::size_t>(BlockCount(n_)), 0), values(pattern);
  ForBlocks(n_, [&](int begin, int end) {
    const std::size_t b = static_cast<std::size_t>(begin / kBlockLength);
    CopyRows(matrix, begin, end, pattern[b], values[b]);
  });
  const bool changed = moved || std::find(pattern.begin(), pattern.end(), 1) != pattern.end();
  if (!changed && std::find(values.begin(), values.end(), 1) == values.end() && factored_)
    return;
  for (Part* part : {&lower_, &upper_})
    AssignBlocks(part->values, part->source.data(), part->entries);
  Forward([&](int begin, int end) { FactorRows(begin, end); });
  if (changed || !factored_) {
    FindMirrors();
    // One part sweeps on one thread, which waits for nothing.
    if (parallel_)
      FindSweepNeeds();
  }
  ForBlocks(n_, [&](int begin, int end) { Transpose(begin, end); });
  factored_ = true;
}

namespace {

// One row of a sweep: x_i - sum_q a_q x_c(q) over the row's entries q in
// ascending order (Descending: descending), before the scaling by 1 / u_ii.
// The orders are those of the column-oriented transposed sweeps of the
// triangular kernels, which divide by u_ii: the same solves to rounding.
inline double RowSweep(double xi, const double* a, const int* c, int from, int to, const double* x)
{
  for (int q = from; q < to; ++q)
    xi -= a[q] * x[c[q]];
  return xi;
}

inline double RowSweepDescending(double xi, const double* a, const int* c, int from, int to, const double* x)
{
  for (int q = to - 1; q >= from; --q)
    xi -= a[q] * x[c[q]];
  return xi;
}

}  // namespace

ILUPreconditioner::SweepArrays ILUPreconditioner::Arrays() const
{
  return {lower_.values.data(),    lower_.columns.data(),   lower_.rowStarts.data(),
          upper_.values.data(),    upper_.columns.data(),   upper_.rowStarts.data(),
          upperTransposed_.data(), lowerTransposed_.data(), inverseDiagonal_.data()};
}

// The forward sweeps read r_i where they first need it and write z_i: row i
// reads only the z_c that earlier rows or ranges have finished.
void ILUPreconditioner::Solve(const double* r, double* z) const
{
  const SweepArrays a = Arrays();
  // z := L^-1 r, then z := U^-1 z.
  Sweeps(
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
          z[i] = RowSweep(r[i], a.lv, a.lc, a.ls[i], a.ls[i + 1], z);
      },
      [&](int begin, int end) {
        for (int i = end - 1; i >= begin; --i)
          z[i] = RowSweep(z[i], a.uv, a.uc, a.us[i] + 1, a.us[i + 1], z) * a.dInverse[i];
      });
}

void ILUPreconditioner::TransSolve(const double* r, double* z) const
{
  if (!transposable_) {
    Copy(r, z, n_);
    TriangularSolve(false, 1, 2, 0, upper_.values, upper_.columns, upper_.rowStarts, z);
    TriangularSolve(false, 1, 1, 1, lower_.values, lower_.columns, lower_.rowStarts, z);
    return;
  }
  const SweepArrays a = Arrays();
  // z := U^-T r, then z := L^-T z.
  Sweeps(
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
          z[i] = RowSweep(r[i], a.ut, a.lc, a.ls[i], a.ls[i + 1], z) * a.dInverse[i];
      },
      [&](int begin, int end) {
        for (int i = end - 1; i >= begin; --i)
          z[i] = RowSweepDescending(z[i], a.lt, a.uc, a.us[i] + 1, a.us[i + 1], z);
      });
}

// Both solves in one pass over each triangle: row i of L and row i of U^T
// share their columns, and so do row i of U and row i of L^T.
void ILUPreconditioner::SolveBoth(const double* r, double* z, const double* rt, double* zt) const
{
  if (!transposable_) {
    Preconditioner::SolveBoth(r, z, rt, zt);
    return;
  }
  const SweepArrays a = Arrays();
  Sweeps(
      [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
          double s = r[i], t = rt[i];
          for (int q = a.ls[i]; q < a.ls[i + 1]; ++q) {
            const int c = a.lc[q];
            s -= a.lv[q] * z[c];
            t -= a.ut[q] * zt[c];
          }
          z[i] = s;
          zt[i] = t * a.dInverse[i];
        }
      },
      [&](int begin, int end) {
        for (int i = end - 1; i >= begin; --i) {
          double s = z[i], t = zt[i];
          const int first = a.us[i] + 1, last = a.us[i + 1] - 1;
          for (int k = 0; first + k <= last; ++k) {
            s -= a.uv[first + k] * z[a.uc[first + k]];
            t -= a.lt[last - k] * zt[a.uc[last - k]];
          }
          z[i] = s * a.dInverse[i];
          zt[i] = t;
        }
      });
}

}  // namespace fluvane
