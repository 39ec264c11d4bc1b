/*
 * Keeps a reordered copy of a structurally symmetric sparse matrix and multiplies with it in
 * padded slices of rows. Building the system checks the pattern, orders the equations, lays out
 * the slices and records where each value comes from; later loads then refresh values through
 * those maps without searching. Each load also rederives the unit rows and the symmetry flag, so a
 * load must precede the products and queries. Work runs in blocks of rows, each block writing its
 * own rows, and vectors are carried into the order and back by the caller.
 */
#include "ground/linalg/orderedsystem.h"

#include <algorithm>

#include "ground/base/threads.h"

namespace fluvane {

namespace {

// Position of column c in the stored row r of m, -1 when absent.
int Find(const SparseMatrix& m, int r, int c)
{
  const int* columns = m.StoredColumnIndices();
  const int* rows = m.StoredRowPointers();
  for (int p = rows[r]; p < rows[r + 1]; ++p)
    if (columns[p] == c)
      return p;
  return -1;
}

constexpr int kLanes = OrderedMatrix::kSliceRows;

// s[k][l] := row l's sum of values[k] x[k] over the slots [begin, end) of a
// slice, for K value arrays and vectors at once; each row adds its slots in
// order, the rows side by side.
template <int K>
void SliceSums(const int* columns, const double* const (&values)[K], const double* const (&x)[K], int begin, int end,
               double (&s)[K][kLanes])
{
  for (int k = 0; k < K; ++k)
    for (int l = 0; l < kLanes; ++l)
      s[k][l] = 0.0;
  // Slots p to p + 7 belong to eight different rows, so the additions of one pass do not depend on
  // each other, while each row still sums in stored order.
  for (int p = begin; p < end; p += kLanes)
    for (int l = 0; l < kLanes; ++l) {
      const int c = columns[p + l];
      for (int k = 0; k < K; ++k)
        s[k][l] += values[k][p + l] * x[k][c];
    }
}

// The rows [begin, end) of a block, kLanes at a time: rows(i, s) takes the
// sums of the slice's rows i, i + 1, ..., those below end. Blocks begin at a
// multiple of kLanes.
template <int K, class Rows>
void ForSlices(const int* starts, const int* columns, const double* const (&values)[K], const double* const (&x)[K],
               int begin, int end, Rows rows)
{
  // A block starting inside a slice would pair rows with the wrong lanes: begin = 4 gives slice 0,
  // whose lane 0 is row 0, not row 4.
  static_assert(kBlockLength % kLanes == 0);
  double s[K][kLanes];
  for (int i = begin; i < end; i += kLanes) {
    const int slice = i / kLanes;
    SliceSums<K>(columns, values, x, starts[slice], starts[slice + 1], s);
    // The last slice may be short: with 10 rows, i = 8 passes 2, and the sums of lanes 2 to 7 are
    // dropped.
    rows(i, std::min(kLanes, end - i), s);
  }
}

}  // namespace

OrderedMatrix::OrderedMatrix(SparseMatrixStruct& structure) : SystemSparseMatrix(structure)
{
  const int* rp = rowPointers_;
  // Rounded up, so 10 rows give 2 slices.
  const int slices = (rows_ + kLanes - 1) / kLanes;
  sliceStarts_.assign(static_cast<std::size_t>(slices) + 1, 0);
  for (int k = 0; k < slices; ++k) {
    int width = 0;
    for (int i = k * kLanes; i < std::min(rows_, (k + 1) * kLanes); ++i)
      width = std::max(width, rp[i + 1] - rp[i]);
    // A slice whose longest row has 5 entries takes 5 x 8 = 40 slots.
    sliceStarts_[k + 1] = sliceStarts_[k] + width * kLanes;
  }
  // Padding: the row's own column (the last row's past the end), value 0.
  sliceColumns_.resize(static_cast<std::size_t>(sliceStarts_[slices]));
  for (int k = 0; k < slices; ++k)
    for (int l = 0; l < kLanes; ++l) {
      const int i = k * kLanes + l;
      // Lanes beyond the last row have length 0 and are all padding. Their column must still be a
      // valid index, because the products read x there.
      const int length = i < rows_ ? rp[i + 1] - rp[i] : 0;
      for (int p = sliceStarts_[k] + l, j = 0; p < sliceStarts_[k + 1]; p += kLanes, ++j)
        sliceColumns_[p] = j < length ? columnIndices_[rp[i] + j] : std::min(i, rows_ - 1);
    }
  // Loading writes real entries and skips padding, so the padded slots keep this zero.
  sliceValues_.assign(sliceColumns_.size(), 0.0);
  sliceTransposed_.assign(sliceColumns_.size(), 0.0);
}

void OrderedMatrix::Load(const double* from, const int* source, const int* mirror)
{
  const int* rp = rowPointers_;
  double* a = values_.data();
  double* sa = sliceValues_.data();
  double* sat = sliceTransposed_.data();
  ForBlocks(rows_, [&](int begin, int end) {
    // p walks the compressed row while q walks the same entries in the slice, one lane apart by
    // kLanes. Both layouts are filled together so that they cannot drift apart.
    for (int i = begin; i < end; ++i)
      for (int p = rp[i], q = FirstSlot(i); p < rp[i + 1]; ++p, q += kLanes) {
        a[p] = sa[q] = from[source[p]];
        sat[q] = from[mirror[p]];
      }
  });
  // Has to come last, as it compares values across blocks.
  FindSymmetry();
}

// Rows are stored while others are still being summed, so the output must not overlap x.
template <class Store>
void OrderedMatrix::SliceProducts(const std::vector<double>& v, const double* x, Store store) const
{
  const double* const values[1] = {v.data()};
  const double* const xs[1] = {x};
  ForBlocks(rows_, [&](int begin, int end) {
    ForSlices<1>(sliceStarts_.data(), sliceColumns_.data(), values, xs, begin, end,
                 [&](int i, int rows, const double(&s)[1][kLanes]) {
                   for (int l = 0; l < rows; ++l)
                     store(i + l, s[0][l]);
                 });
  });
}

void OrderedMatrix::Multiply(const double* x, double* y) const
{
  SliceProducts(sliceValues_, x, [y](int i, double s) { y[i] = s; });
}

void OrderedMatrix::MultiplyAddTo(const double* x, double* y) const
{
  // The row sum is completed from zero and then added once, so the result is exactly y plus the
  // product's rounded value.
  SliceProducts(sliceValues_, x, [y](int i, double s) { y[i] = y[i] + s; });
}

void OrderedMatrix::MultiplySubtractFrom(const double* x, double* y) const
{
  SliceProducts(sliceValues_, x, [y](int i, double s) { y[i] = y[i] - s; });
}

void OrderedMatrix::TransMultiply(const double* x, double* y) const
{
  // The transposed values sit on A's own positions, so each row writes one y, with no scattering
  // into rows of other blocks.
  SliceProducts(sliceTransposed_, x, [y](int i, double s) { y[i] = s; });
}

double OrderedMatrix::MultiplyBoth(const double* x, double* y, const double* xt, double* yt) const
{
  const double* const values[2] = {sliceValues_.data(), sliceTransposed_.data()};
  const double* const xs[2] = {x, xt};
  return SumBlocks(rows_, [&](int begin, int end) {
    double dot = 0.0;
    ForSlices<2>(sliceStarts_.data(), sliceColumns_.data(), values, xs, begin, end,
                 [&](int i, int rows, const double(&s)[2][kLanes]) {
                   for (int l = 0; l < rows; ++l) {
                     y[i + l] = s[0][l];
                     yt[i + l] = s[1][l];
                     // Taken while the row sum is at hand, in row order within the block, which
                     // saves a second pass over y.
                     dot += xt[i + l] * s[0][l];
                   }
                 });
    return dot;
  });
}

double OrderedMatrix::MultiplyDot(const double* x, double* y) const
{
  const double* const values[1] = {sliceValues_.data()};
  const double* const xs[1] = {x};
  return SumBlocks(rows_, [&](int begin, int end) {
    double dot = 0.0;
    ForSlices<1>(sliceStarts_.data(), sliceColumns_.data(), values, xs, begin, end,
                 [&](int i, int rows, const double(&s)[1][kLanes]) {
                   for (int l = 0; l < rows; ++l) {
                     y[i + l] = s[0][l];
                     dot += x[i + l] * s[0][l];
                   }
                 });
    return dot;
  });
}

void OrderedMatrix::FindSymmetry()
{
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* a = values_.data();
  const double* sa = sliceValues_.data();
  const double* sat = sliceTransposed_.data();
  unitRow_.resize(static_cast<std::size_t>(rows_));
  char* unit = unitRow_.data();
  // This pass must finish before the next one, which looks up the flags of columns lying in other
  // blocks.
  ForBlocks(rows_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      bool zero = true;
      // The diagonal value is not examined: a row holding 5 on the diagonal and zeros elsewhere
      // counts as a unit row too.
      for (int p = rp[i]; p < rp[i + 1] && zero; ++p)
        zero = ci[p] == i || a[p] == 0.0;
      unit[i] = zero;
    }
  });
  // An entry that differs from its mirror must lie in a unit row or in a
  // unit row's column.
  const double asymmetric = SumBlocks(rows_, [&](int begin, int end) {
    double count = 0.0;
    for (int i = begin; i < end; ++i)
      if (!unit[i])
        for (int p = rp[i], q = FirstSlot(i); p < rp[i + 1]; ++p, q += kLanes)
          if (sa[q] != sat[q] && !unit[ci[p]])
            count += 1.0;
    // A mismatched pair is met from both its rows and counts 2; the caller just tests for zero.
    // The comparison is exact, so a rounding difference counts as asymmetry.
    return count;
  });
  symmetric_ = asymmetric == 0.0;
}

bool OrderedMatrix::VanishesOnUnitRows(const double* r) const
{
  const char* unit = unitRow_.data();
  return SumBlocks(rows_, [&](int begin, int end) {
           double count = 0.0;
           for (int i = begin; i < end; ++i)
             if (unit[i] && r[i] != 0.0)
               count += 1.0;
           return count;
         }) == 0.0;
}

OrderedSystem::OrderedSystem(const SparseMatrix& A, int parts)
    : n_(A.Dimension()),
      rowPointers_(A.RowPointer(0), A.RowPointer(0) + n_ + 1),
      columns_(A.ColumnIndex(0), A.ColumnIndex(0) + rowPointers_[n_])
{
  // Returning here leaves matrix_ null, which is what Usable() reports.
  if (n_ != A.Dimension(1) || !Symmetric(A))
    return;
  order_ = OrderEquations(n_, rowPointers_.data(), columns_.data(), parts);
  structure_ = std::make_unique<SparseMatrixStruct>(n_, n_, 1, 1, 0);
  for (int i = 0; i < n_; ++i) {
    // If oldOf[0] is 5, new row 0 takes the entries of old row 5, with their columns renumbered
    // through newOf.
    const int r = order_.oldOf[i];
    structure_->AddPosition(i, i);
    for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
      structure_->AddPosition(i, order_.newOf[columns_[p]]);
  }
  matrix_ = std::make_unique<OrderedMatrix>(*structure_);
  Copy(A);
}

bool OrderedSystem::Symmetric(const SparseMatrix& A)
{
  const int n = A.Dimension();
  for (int i = 0; i < n; ++i) {
    bool diagonal = false;
    for (int p = *A.RowPointer(i); p < *A.RowPointer(i + 1); ++p) {
      const int c = *A.ColumnIndex(p);
      // Must precede the lookup below, which uses c as a row number.
      if (c < 0 || c >= n)
        return false;
      diagonal = diagonal || c == i;
      const int* first = A.ColumnIndex(*A.RowPointer(c));
      const int* last = A.ColumnIndex(*A.RowPointer(c + 1));
      if (std::find(first, last, i) == last)
        return false;
    }
    if (!diagonal)
      return false;
  }
  return true;
}

void OrderedSystem::Copy(const SparseMatrix& A)
{
  const OrderedMatrix& m = *matrix_;
  source_.assign(static_cast<std::size_t>(m.StoredCount()), 0);
  mirrorSource_.assign(source_.size(), 0);
  const double* values = A.StoredValues();
  for (int i = 0; i < n_; ++i) {
    const int r = order_.oldOf[i];
    for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
      const int c = order_.newOf[columns_[p]];
      // The offset of the entry in A's value array, which is what Load later indexes.
      const int k = static_cast<int>(A.Value(p) - values);
      // One entry serves two maps: (2, 5) at offset 7 sets source_ at (2, 5) and mirrorSource_ at
      // (5, 2) to 7. The symmetry check ensures that both positions exist.
      source_[static_cast<std::size_t>(Find(m, i, c))] = k;
      mirrorSource_[static_cast<std::size_t>(Find(m, c, i))] = k;
    }
  }
}

bool OrderedSystem::Fits(const SparseMatrix& A) const
{
  const int n = A.Dimension();
  // The order matters: equal row pointers establish that A has as many entries as columns_ before
  // the columns are compared.
  return n == n_ && EqualBlocks(rowPointers_.data(), A.RowPointer(0), n + 1) &&
         EqualBlocks(columns_.data(), A.ColumnIndex(0), static_cast<int>(columns_.size()));
}

void OrderedSystem::Load(const SparseMatrix& A)
{
  matrix_->Load(A.StoredValues(), source_.data(), mirrorSource_.data());
}

void OrderedSystem::ToOrder(const double* x, double* y) const
{
  // With oldOf = {2, 0, 1}, x = (a, b, c) becomes (c, a, b). x and y must be separate arrays.
  const int* old = order_.oldOf.data();
  ForBlocks(n_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      y[i] = x[old[i]];
  });
}

void OrderedSystem::FromOrder(const double* y, double* x) const
{
  // Reading through newOf undoes ToOrder and lets each block write its own range of x.
  const int* position = order_.newOf.data();
  ForBlocks(n_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      x[i] = y[position[i]];
  });
}

}  // namespace fluvane
