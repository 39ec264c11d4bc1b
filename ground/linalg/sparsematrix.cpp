/*
 * Stores a matrix by rows: the values of row r lie between two row pointers, beside an array of
 * their columns. The pattern is borrowed from a SparseMatrixStruct, and an operation that reshapes
 * it first takes a private copy. Values are added or looked up by row and column, then read by the
 * row statistics, relaxation sweeps and products. The symmetric form stores the upper triangle and
 * reaches its mirrored entries through a full view that maps full positions to stored ones.
 * Products that would scatter into other rows switch to column lists when blocks run in parallel,
 * so that each block writes its own results.
 */
#include "ground/linalg/sparsematrix.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/base/sort.h"
#include "ground/base/threads.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

namespace {

// Callers use the position right after their check, so they rely on this call not coming back.
[[noreturn]] void NotFound(const char* what, int i, int j)
{
  std::ostringstream text;
  text << what << "(" << i << "," << j << ") error. Element not found.";
  FatalError(text.str());
}

}  // namespace

// ---------------------------------------------------------------- base

template <class F>
void SparseMatrix::ForStored(F f)
{
  // f receives one stored position at a time. It may write only what belongs to that position,
  // which keeps the blocks independent of each other.
  ForBlocks(stored_, [&](int begin, int end) {
    for (int k = begin; k < end; ++k)
      f(k);
  });
}

// Blocks are cut between rows and not inside one, so f(r, p) may depend on the row, but two calls
// of different rows can run in different blocks.
template <class F>
void SparseMatrix::ForRows(F f)
{
  const int* rp = rowPointers_;
  ForBlocks(rows_, [&](int begin, int end) {
    for (int r = begin; r < end; ++r)
      for (int p = rp[r]; p < rp[r + 1]; ++p)
        f(r, p);
  });
}

SparseMatrix::SparseMatrix(SparseMatrixStruct& structure, bool upper) : structure_(&structure), upper_(upper)
{
  // Build comes first because the row pointers, columns and counts below are read from its result.
  // The matrix keeps pointers into the structure, which must therefore outlive it or at least last
  // until TakePattern.
  structure.Build();
  rowPointers_ = upper ? structure.UpperRowPointer(0) : structure.RowPointer(0);
  stored_ = upper ? structure.UpperEntries() : structure.Entries();
  // A pattern without entries has no first column to point at, so the pointer stays null.
  columnIndices_ = stored_ > 0 ? (upper ? structure.UpperColumnIndex(0) : structure.ColumnIndex(0)) : nullptr;
  diagonalFirst_ = structure.DiagonalFirst();
  sorted_ = structure.Sorted();
  rows_ = structure.Rows();
  columns_ = structure.Columns();
  values_.assign(stored_, 0.0);
  // The full view begins as the structure's own full pattern, for an upper matrix too; the
  // symmetric constructor adds the map that leads from it to the stored values.
  fullRowPointers_ = structure.RowPointer(0);
  fullColumnIndices_ = structure.Entries() > 0 ? structure.ColumnIndex(0) : nullptr;
  fullEntries_ = structure.Entries();
}

// Each row of the element is added in one walk over the row's stored
// positions, matching columns through the local number of every global one;
// columns not stored yet claim free slots in element order, as AddEntry
// does. An element that names a global number twice adds entry by entry.
void SparseMatrix::Assemble(const IntVec& index, const Matrix& local)
{
  const int n = index.Length();
  // localOf_ holds the 1-based local number of a global column, 0 meaning that the element lacks
  // it. It is kept between calls, so every way out of this method must leave it all zero.
  if (static_cast<int>(localOf_.size()) != columns_)
    localOf_.assign(columns_, 0);
  bool repeated = false;
  for (int j = 1; j <= n; ++j) {
    // The test reads the slot before it is written: a number found there already means that an
    // earlier j named the same global column.
    repeated = repeated || localOf_[index[j]] != 0;
    localOf_[index[j]] = j;
  }
  if (repeated) {
    // The marks are cleared before the slow path, because the next call expects zeros.
    for (int j = 1; j <= n; ++j)
      localOf_[index[j]] = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        AddEntry(index[i], index[j], local(i, j));
    return;
  }
  // added_[j] == i means that column j is done in element row i. Rows count from 1, so the initial
  // 0 matches none, and the array needs no reset between rows.
  added_.assign(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    const int r = index[i];
    // The number of columns this row has to receive. With index {7, 3} in an upper matrix, row 7
    // wants one (7,7) and row 3 wants two (3,7) and (3,3).
    int wanted = 0;
    for (int j = 1; j <= n; ++j)
      wanted += !upper_ || index[j] >= r;
    int found = 0;
    const int end = rowPointers_[r + 1];
    // The walk can stop at the first free slot (-1), since slots are claimed from the front of a
    // row, and as soon as every wanted column has been met.
    for (int p = rowPointers_[r]; p < end && found < wanted && columnIndices_[p] != -1; ++p) {
      const int c = columnIndices_[p];
      const int j = localOf_[c];
      if (j != 0 && (!upper_ || c >= r)) {
        values_[p] += local(i, j);
        added_[j] = i;
        ++found;
      }
    }
    // What is left has no place yet. StoreEntry claims the next free slot for it, or ends in a
    // fatal error when the row is full.
    for (int j = 1; found < wanted && j <= n; ++j)
      if (added_[j] != i && (!upper_ || index[j] >= r)) {
        StoreEntry(r, index[j], local(i, j), false);
        ++found;
      }
  }
  // Clearing through index costs n steps instead of one for each column of the matrix.
  for (int j = 1; j <= n; ++j)
    localOf_[index[j]] = 0;
}

// Returns the position used. Free slots are claimed front to back, so meeting -1 proves that j is
// not stored further on. Claiming writes into the column array, which is shared with other
// matrices on the same pattern unless this one owns its copy.
int SparseMatrix::StoreEntry(int i, int j, double x, bool set)
{
  const int end = rowPointers_[i + 1];
  for (int p = rowPointers_[i]; p < end; ++p) {
    if (columnIndices_[p] == j || columnIndices_[p] == -1) {
      // A newly claimed slot still holds the 0 from construction, so adding to it and setting it
      // give the same value.
      values_[p] = set ? x : values_[p] + x;
      columnIndices_[p] = j;
      return p;
    }
  }
  std::ostringstream text;
  text << "Wrong Row " << i << " definition: Row lenght " << RowLength(i);
  FatalError(text.str());
}

int SparseMatrix::FindStored(int i, int j) const
{
  const int first = rowPointers_[i];
  const int last = rowPointers_[i + 1] - 1;
  // With the diagonal kept first, its place follows from the row pointer alone; an empty row gives
  // -1.
  if (diagonalFirst_ && i == j)
    return first <= last ? first : -1;
  // The leading diagonal stands outside the column order, so the binary search starts behind it.
  if (sorted_)
    return BinarySearchInt(j, columnIndices_, first + (diagonalFirst_ ? 1 : 0), last);
  for (int p = first; p <= last; ++p)
    if (columnIndices_[p] == j)
      return p;
  return -1;
}

int SparseMatrix::DiagonalPosition(int r) const
{
  return FindStored(r, r);
}

// Geometric mean of the smallest and largest absolute diagonal value: diagonals 4, -5 and 9 give
// sqrt(4 * 9) = 6. Rows without a diagonal are passed over. The result is 1 when no row has one or
// when either extreme lies below 1e-14.
double SparseMatrix::DiagonalScale() const
{
  double smallest = 1e300;
  double largest = 0.0;
  bool any = false;
  for (int r = 0; r < rows_; ++r) {
    const int p = DiagonalPosition(r);
    if (p < 0)
      continue;
    const double a = std::fabs(values_[p]);
    if (a < smallest)
      smallest = a;
    if (a > largest)
      largest = a;
    any = true;
  }
  if (!any || smallest < 1e-14 || largest < 1e-14)
    return 1.0;
  return std::sqrt(smallest * largest);
}

void SparseMatrix::Zero()
{
  ForStored([&](int k) { values_[k] = 0.0; });
}

// Works on the stored row. In a symmetric matrix that is the part from the diagonal rightwards;
// the mirrored entries stored in earlier rows keep their values.
void SparseMatrix::ZeroRow(int r)
{
  std::fill(values_.begin() + rowPointers_[r], values_.begin() + rowPointers_[r + 1], 0.0);
}

// Must run before any change to the row pointers or columns, which otherwise would alter the
// structure and the matrices sharing it. Afterwards the addresses differ, so the pattern checks
// reject this matrix against its former partners.
void SparseMatrix::TakePattern()
{
  if (OwnsPattern())
    return;
  ownRowPointers_.assign(rowPointers_, rowPointers_ + rows_ + 1);
  ownColumnIndices_.assign(columnIndices_, columnIndices_ + stored_);
  rowPointers_ = ownRowPointers_.data();
  columnIndices_ = ownColumnIndices_.data();
}

// Compacts columns and values in place. The write index never passes the read index, so no entry
// is overwritten before it has been read.
template <class Keep>
void SparseMatrix::KeepPositions(Keep keep)
{
  TakePattern();
  int kept = 0;
  int start = 0;
  for (int r = 0; r < rows_; ++r) {
    // The old end is read before the next pass replaces it, and start carries the old beginning,
    // which rowPointers_[r] no longer holds. With starts 0, 3, 5 and one entry dropped from row 0,
    // the new starts are 0, 2, 4.
    const int end = rowPointers_[r + 1];
    rowPointers_[r] = kept;
    for (int p = start; p < end; ++p) {
      if (!keep(columnIndices_[p], values_[p]))
        continue;
      columnIndices_[kept] = columnIndices_[p];
      values_[kept++] = values_[p];
    }
    start = end;
  }
  rowPointers_[rows_] = kept;
  stored_ = kept;
  values_.resize(kept);
  values_.shrink_to_fit();
  ownColumnIndices_.resize(kept);
  columnIndices_ = ownColumnIndices_.data();
  // The flag speaks for all rows at once, so a single row that lost its leading diagonal clears it
  // and ends the loop. Left set, FindStored would return some other entry as the diagonal.
  for (int r = 0; r < rows_ && diagonalFirst_; ++r)
    if (RowLength(r) == 0 || columnIndices_[rowPointers_[r]] != r)
      diagonalFirst_ = 0;
  // The full view still describes the old positions until the derived class renews it.
  PatternChanged();
}

// An entry whose size equals the threshold stays. Diagonal entries get no exemption, so a small
// one goes too.
void SparseMatrix::DropSmall(double threshold)
{
  KeepPositions([threshold](int, double v) { return std::fabs(v) >= threshold; });
}

// Removes the slots that no column has claimed; claimed entries stay even when their value is 0.
void SparseMatrix::Compress()
{
  KeepPositions([](int c, double) { return c != -1; });
}

void SparseMatrix::SortRows()
{
  if (sorted_)
    return;
  TakePattern();
  // A diagonal that is kept first stays there, and just the entries behind it are put in order, as
  // FindStored expects.
  const int skip = diagonalFirst_ ? 1 : 0;
  for (int r = 0; r < rows_; ++r) {
    const int count = RowLength(r) - skip;
    const int first = rowPointers_[r] + skip;
    if (count > 1)
      QuickSortIntWithValues(columnIndices_ + first, values_.data() + first, 0, count);
  }
  // From here on FindStored uses the binary search, so the flag may be set only once all rows are
  // in order.
  sorted_ = 1;
  PatternChanged();
}

// Limits x[r] to the range spanned by the row's other stored columns: with neighbours 2 and 5, a
// value of 7 becomes 5, 1 becomes 2 and 3 stays. The row needs at least one off-diagonal entry for
// that range to exist.
double SparseMatrix::ClampToNeighbours(int r, const ReaVec& x) const
{
  const double* xv = x.Data();
  double m = 1e100;
  double M = -1e100;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    if (xv[j] < m)
      m = xv[j];
    if (xv[j] > M)
      M = xv[j];
  }
  if (M < xv[r])
    return M;
  if (m > xv[r])
    return m;
  return xv[r];
}

// Mean of x weighted by the row's values, diagonal included: weights 1 and 3 on values 2 and 6
// give 20 / 4 = 5. The 1e-14 keeps a weight sum of exactly 0 from dividing by zero.
double SparseMatrix::RowWeightedMean(int r, const ReaVec& x) const
{
  if (RowLength(r) == 0)
    return 0.0;
  double sum = 0.0, weights = 0.0;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    sum += values_[p] * x.Data()[columnIndices_[p]];
    weights += values_[p];
  }
  return sum / (1e-14 + weights);
}

// Weights each x by the inverse of its matrix value, so the stored values must not be 0. Values 1
// and 4 on x of 2 and 7 give (2 + 1.75) / 1.25 = 3.
double SparseMatrix::RowHarmonicMean(int r, const ReaVec& x) const
{
  if (RowLength(r) == 0)
    return 0.0;
  double sum = 0.0, weights = 0.0;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    sum += x.Data()[columnIndices_[p]] / values_[p];
    weights += 1.0 / values_[p];
  }
  return sum / (1e-14 + weights);
}

// Like RowWeightedMean but without the diagonal; a row that has nothing else returns 0.
double SparseMatrix::NeighbourWeightedMean(int r, const ReaVec& x) const
{
  double sum = 0.0, weights = 0.0;
  bool any = false;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    sum += values_[p] * x.Data()[j];
    weights += values_[p];
    any = true;
  }
  return any ? sum / (1e-14 + weights) : 0.0;
}

double SparseMatrix::NearestNeighbourValue(int r, const ReaVec& x) const
{
  const double* xv = x.Data();
  double d = 1e100;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    const double e = xv[j] - xv[r];
    // On a tie the later entry wins. With x[r] = 5 and neighbours 3, 6 and 4 the differences are
    // -2, 1 and -1, and the result is 4.
    if (std::fabs(e) <= std::fabs(d))
      d = e;
  }
  return xv[r] + d;
}

// Builds a step c from x[r] that follows the neighbours' differences d within a factor of two; the
// outcome depends on their stored order. For x[r] = 10 and neighbours 11 and 15, the first sets c
// = 2, the second would ask for 5 but may only double it to 4, and the result is 14.
double SparseMatrix::LimitedNeighbourValue(int r, const ReaVec& x) const
{
  const double* xv = x.Data();
  double c = 1e100;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    const double d = xv[j] - xv[r];
    const double t = 2.0 * std::fabs(c) < std::fabs(d) ? 2.0 * c : d;
    // A difference of at most half the step shrinks the step to twice that difference. The huge
    // start value makes the first neighbour take this branch, and a neighbour equal to x[r] brings
    // c to 0, where it stays.
    if (std::fabs(c) >= 2.0 * std::fabs(d))
      c = 2.0 * d;
    if (std::fabs(c) < std::fabs(t))
      c = t;
  }
  return xv[r] + c;
}

double SparseMatrix::RowProduct(int r, const ReaVec& x) const
{
  const double* xv = x.Data();
  double s = 0.0;
  // ForFullRow also visits the mirrored entries of a symmetric matrix, unlike loops over the row
  // pointers, which see the stored part.
  ForFullRow(r, [&](int j, double a) { s += a * xv[j]; });
  return s;
}

// Solves equation i for x[i] with the current values of the other unknowns. The diagonal is picked
// up on the way, wherever it stands, and must be present and non-zero.
void SparseMatrix::GaussSeidelRow(int i, double* x, const double* b) const
{
  double s = b[i];
  double d = 0.0;
  ForFullRow(i, [&](int j, double a) {
    if (j == i)
      d = a;
    else
      s -= a * x[j];
  });
  x[i] = s / d;
}

// The rows run strictly one after another, because each uses the x values that the rows before it
// have just replaced.
void SparseMatrix::GaussSeidelForward(double* x, const double* b) const
{
  for (int i = 0; i < rows_; ++i)
    GaussSeidelRow(i, x, b);
}

void SparseMatrix::GaussSeidelBackward(double* x, const double* b) const
{
  for (int i = rows_ - 1; i >= 0; --i)
    GaussSeidelRow(i, x, b);
}

// y is written while later rows still read x, so the two arrays must not overlap.
void SparseMatrix::OffDiagonalMultiply(const double* x, double* y) const
{
  for (int i = 0; i < rows_; ++i) {
    double s = 0.0;
    ForFullRow(i, [&](int j, double a) {
      if (j != i)
        s += a * x[j];
    });
    y[i] = s;
  }
}

// A missing diagonal is reported as 0. With clear set, the matrix is left with its off-diagonal
// part.
void SparseMatrix::GetDiagonal(double* v, int clear)
{
  for (int r = 0; r < rows_; ++r) {
    const int p = DiagonalPosition(r);
    v[r] = p < 0 ? 0.0 : values_[p];
    if (clear && p >= 0)
      values_[p] = 0.0;
  }
}

// Calling it a second time with the same v puts the old diagonal back. Where a row stores no
// diagonal, v[r] is left as it is.
void SparseMatrix::SwapDiagonal(double* v)
{
  for (int r = 0; r < rows_; ++r) {
    const int p = DiagonalPosition(r);
    if (p >= 0)
      std::swap(values_[p], v[r]);
  }
}

// The ReaVec forms hand the bare arrays on. Nothing here resizes the result, so it must already
// have its full length.
ReaVec& SparseMatrix::Multiply(const ReaVec& x, ReaVec& y) const
{
  Multiply(x.Data(), y.Data());
  return y;
}
ReaVec& SparseMatrix::TransMultiply(const ReaVec& x, ReaVec& y) const
{
  TransMultiply(x.Data(), y.Data());
  return y;
}
ReaVec& SparseMatrix::MultiplyAddTo(const ReaVec& x, ReaVec& y) const
{
  MultiplyAddTo(x.Data(), y.Data());
  return y;
}
ReaVec& SparseMatrix::MultiplySubtractFrom(const ReaVec& x, ReaVec& y) const
{
  MultiplySubtractFrom(x.Data(), y.Data());
  return y;
}
ReaVec& SparseMatrix::OffDiagonalMultiply(const ReaVec& x, ReaVec& y) const
{
  OffDiagonalMultiply(x.Data(), y.Data());
  return y;
}
ReaVec& SparseMatrix::RowSums(ReaVec& out) const
{
  RowSums(out.Data());
  return out;
}
void SparseMatrix::SwapDiagonal(ReaVec& v)
{
  SwapDiagonal(v.Data());
}
void SparseMatrix::GetDiagonal(ReaVec& v, int clear)
{
  GetDiagonal(v.Data(), clear);
}

void SparseMatrix::PrintRow(std::ostream& out, int r) const
{
  // Rows and columns are printed counting from 1, while r and j count from 0.
  out << "\nSparseMatrix row " << r + 1 << ";\n";
  ForFullRow(r, [&](int j, double a) {
    out << "(" << r + 1 << "," << j + 1 << ")"
        << "\t" << a << "\n";
  });
}

void SparseMatrix::PrintRowProduct(std::ostream& out, int r, const ReaVec& x) const
{
  out << "\nSparseMatrix row " << r + 1 << ";\n";
  double sum = 0.0;
  ForFullRow(r, [&](int j, double a) {
    out << "(" << r + 1 << "," << j + 1 << ")"
        << "\t" << a << " x " << x.Data()[j] << "\n";
    sum += a * x.Data()[j];
  });
  out << "Result row x vector = " << sum << "\n";
  out.flush();
}

// Sums what is stored, so an off-diagonal pair of a symmetric matrix counts once. SumRow has the
// same limit.
double SparseMatrix::SumValues() const
{
  double s = 0.0;
  for (double v : values_)
    s += v;
  return s;
}

double SparseMatrix::SumRow(int r) const
{
  double s = 0.0;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
    s += values_[p];
  return s;
}

void SparseMatrix::ScaleRows(const ReaVec& x)
{
  ForRows([&](int r, int p) { values_[p] *= x.Data()[r]; });
}

void SparseMatrix::DivideValues(double s)
{
  double* v = values_.data();
  ForBlocks(static_cast<int>(values_.size()), [&](int begin, int end) {
    for (int k = begin; k < end; ++k)
      v[k] /= s;
  });
}

// Compares addresses, not contents: two equal patterns held in separate arrays are refused. When
// it passes, a position p means the same row and column in both matrices.
void SparseMatrix::RequireSamePattern(const SparseMatrix& other) const
{
  if (other.rowPointers_ != rowPointers_ || other.columnIndices_ != columnIndices_)
    FatalError("SparseMatrix: the two matrices do not share one pattern");
}

// Requires this matrix to store all entries and the other to be symmetric on the same structure.
// Position p here is then full position p there, which the other resolves through its map.
void SparseMatrix::RequireMapped(const SparseMatrix& other) const
{
  if (fullMap_ != nullptr || other.fullMap_ == nullptr || other.fullRowPointers_ != rowPointers_ ||
      other.fullColumnIndices_ != columnIndices_)
    FatalError("SparseMatrix: the two matrices do not share one pattern");
}

void SparseMatrix::AddValues(const SparseMatrix& other)
{
  RequireSamePattern(other);
  ForStored([&](int k) { values_[k] += other.values_[k]; });
}

void SparseMatrix::CopyValues(const SparseMatrix& other)
{
  RequireSamePattern(other);
  CopyBlocks(other.values_.data(), values_.data(), stored_);
}

void SparseMatrix::AddScaledRows(const ReaVec& x, const SparseMatrix& other)
{
  RequireSamePattern(other);
  ForRows([&](int r, int p) { values_[p] += x.Data()[r] * other.values_[p]; });
}

// Scaling the rows of a symmetric matrix generally destroys the symmetry, which is why the result
// goes into a matrix that stores both triangles.
void SparseMatrix::SetScaledRowsMapped(const ReaVec& x, const SparseMatrix& other)
{
  RequireMapped(other);
  ForRows([&](int r, int p) { values_[p] = x.Data()[r] * *other.Value(p); });
}

void SparseMatrix::AddScaledRowsMapped(const ReaVec& x, const SparseMatrix& other)
{
  RequireMapped(other);
  ForRows([&](int r, int p) { values_[p] += x.Data()[r] * *other.Value(p); });
}

void SparseMatrix::AddFluxMeanMapped(const ReaVec& x, const SparseMatrix& other)
{
  RequireMapped(other);
  AddFluxMeanOf(x, other);
}

void SparseMatrix::AddFluxMean(const ReaVec& x, const SparseMatrix& other)
{
  RequireSamePattern(other);
  AddFluxMeanOf(x, other);
}

void SparseMatrix::AddFluxMeanOf(const ReaVec& x, const SparseMatrix& other)
{
  const int* rp = rowPointers_;
  const double* a = x.Data();
  ForBlocks(rows_, [&](int begin, int end) {
    for (int r = begin; r < end; ++r) {
      // Row r of div(x grad u): sum_c 0.5 (x_r + x_c) L_rc (u_c - u_r) + x_r (sum_c L_rc) u_r.
      double diagonal = 0.0;
      // The diagonal may come anywhere in the row, so its position is noted and the collected
      // amount is added after the loop.
      int d = -1;
      for (int p = rp[r]; p < rp[r + 1]; ++p) {
        const int c = columnIndices_[p];
        // A negative column marks a slot that was never claimed; it must not index a.
        if (c < 0)
          continue;
        const double l = *other.Value(p);
        if (c == r) {
          d = p;
          diagonal += a[r] * l;
          continue;
        }
        values_[p] += 0.5 * (a[r] + a[c]) * l;
        // The share of u_r is x_r L_rc - 0.5 (x_r + x_c) L_rc = 0.5 (x_r - x_c) L_rc. With x_r =
        // 2, x_c = 4 and L_rc = 1, the entry gets 3 and the diagonal -1; together they make x_r
        // L_rc = 2.
        diagonal += 0.5 * (a[r] - a[c]) * l;
      }
      if (d >= 0)
        values_[d] += diagonal;
    }
  });
}

void SparseMatrix::CopyValuesMapped(const SparseMatrix& other)
{
  RequireMapped(other);
  // An off-diagonal value of the symmetric matrix is read twice, once for each of its two full
  // positions.
  ForStored([&](int k) { values_[k] = *other.Value(k); });
}

void SparseMatrix::AddValuesMapped(const SparseMatrix& other)
{
  RequireMapped(other);
  ForStored([&](int k) { values_[k] += *other.Value(k); });
}

void SparseMatrix::SetScaledMapped(const SparseMatrix& other, double s)
{
  RequireMapped(other);
  ForStored([&](int k) { values_[k] = s * *other.Value(k); });
}

void SparseMatrix::DivideByRowSums(ReaVec& v) const
{
  for (int r = 0; r < rows_; ++r) {
    const double s = SumRow(r);
    // A row whose values sum to 0 leaves its v unchanged instead of dividing by zero.
    if (s != 0.0)
      v.Data()[r] /= s;
  }
}

// Replaces row r by the combination of the three matrices' rows with the first three values of n
// as factors. The shared pattern lets one p address the same column in all four.
void SparseMatrix::SetDirectionalRow(int r, const ReaVec& n, const SparseMatrix& gx, const SparseMatrix& gy,
                                     const SparseMatrix& gz)
{
  RequireSamePattern(gx);
  RequireSamePattern(gy);
  RequireSamePattern(gz);
  const double* d = n.Data();
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
    values_[p] = d[0] * gx.values_[p] + d[1] * gy.values_[p] + d[2] * gz.values_[p];
}

void SparseMatrix::AddDiagonal(const ReaVec& v)
{
  for (int r = 0; r < rows_; ++r) {
    const int p = DiagonalPosition(r);
    if (p >= 0)
      values_[p] += v.Data()[r];
  }
}

void SparseMatrix::AddDiagonalProduct(const ReaVec& u, const ReaVec& v)
{
  for (int r = 0; r < rows_; ++r) {
    const int p = DiagonalPosition(r);
    if (p >= 0)
      values_[p] += u.Data()[r] * v.Data()[r];
  }
}

// Returns the diagonal unscaled, or s when the row stores none.
double SparseMatrix::ScaleRowOffDiagonal(int r, double s)
{
  double diagonal = s;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    if (columnIndices_[p] == r)
      diagonal = values_[p];
    else
      values_[p] *= s;
  }
  return diagonal;
}

void SparseMatrix::MultiplyKeepEmpty(const ReaVec& x, ReaVec& y) const
{
  Multiply(x.Data(), y.Data());
  // A row without entries passes x through instead of giving 0. The full row pointers decide,
  // because a symmetric row can be empty in storage and still have mirrored entries.
  for (int r = 0; r < rows_; ++r)
    if (fullRowPointers_[r + 1] == fullRowPointers_[r])
      y.Data()[r] = x.Data()[r];
}

void SparseMatrix::MultiplyAdd(const ReaVec& x, ReaVec& y, double s) const
{
  const double* xv = x.Data();
  double* yv = y.Data();
  ForBlocks(rows_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      double sum = 0.0;
      ForFullRow(i, [&](int j, double a) { sum += a * xv[j]; });
      yv[i] += s * sum;
    }
  });
}

// Turns the row pattern into lists by column with a counting sort. The lists hold positions, not
// matrix values, so they stay usable when the values change.
void ColumnLists::Build(int rowCount, int columnCount, const int* rp, const int* ci, const int* map, bool offDiagonal)
{
  // The lists are reused while the row pointer array and the entry count are the same. Columns are
  // not compared, so the pattern should be complete before the first build.
  if (builtOn == rp && builtEntries == rp[rowCount])
    return;
  // Leaves out unclaimed slots and, on request, the diagonal.
  const auto kept = [&](int i, int p) { return ci[p] >= 0 && ci[p] < columnCount && !(offDiagonal && ci[p] == i); };
  starts.assign(static_cast<std::size_t>(columnCount) + 1, 0);
  for (int i = 0; i < rowCount; ++i)
    for (int p = rp[i]; p < rp[i + 1]; ++p)
      if (kept(i, p))
        ++starts[static_cast<std::size_t>(ci[p]) + 1];
  // Counts were entered one place further on, so the running sum turns them into starts: columns
  // with 2, 0 and 1 entries give 0, 2, 2, 3.
  for (int j = 0; j < columnCount; ++j)
    starts[j + 1] += starts[j];
  rows.resize(static_cast<std::size_t>(starts[columnCount]));
  values.resize(rows.size());
  // The next slot to fill in each column. Rows are visited in ascending order, so each column's
  // list is in row order as well.
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (int i = 0; i < rowCount; ++i)
    for (int p = rp[i]; p < rp[i + 1]; ++p)
      if (kept(i, p)) {
        const int q = next[ci[p]]++;
        rows[q] = i;
        values[q] = map ? map[p] : p;
      }
  builtOn = rp;
  builtEntries = rp[rowCount];
}

// The row-wise transposed loops add to y[j] from many rows, which parallel blocks would do at the
// same time. Gathering by columns writes each y[j] in one block.
bool SparseMatrix::ByColumns() const
{
  return BlocksInParallel(columns_);
}

// Built on first use, before the block loop starts, so the blocks only read the lists.
const ColumnLists& SparseMatrix::FullColumns() const
{
  fullColumns_.Build(rows_, columns_, fullRowPointers_, fullColumnIndices_, fullMap_, false);
  return fullColumns_;
}

namespace {

// y[j] := f(y[j], j, sum) for every column j: sum(t, i, a) adds column j's
// entries a of row i to t in row order.
template <class Start, class Term>
void ForColumns(const ColumnLists& c, const double* values, int columns, double* y, Start start, Term term)
{
  const int* starts = c.starts.data();
  const int* rows = c.rows.data();
  const int* at = c.values.data();
  ForBlocks(columns, [&](int begin, int end) {
    for (int j = begin; j < end; ++j) {
      double t = start(j);
      for (int q = starts[j]; q < starts[j + 1]; ++q)
        t = term(t, j, rows[q], values[at[q]]);
      y[j] = t;
    }
  });
}

}  // namespace

// Adds Sign times the transposed product to what y holds; y is not cleared.
template <int Sign>
void SparseMatrix::TransposedProduct(const double* x, double* y) const
{
  if (ByColumns()) {
    // Each y[j] starts from its old value and takes the rows in ascending order with the same
    // grouping of factors, so both branches add the same terms in the same order.
    ForColumns(
        FullColumns(), values_.data(), columns_, y, [y](int j) { return y[j]; },
        [x](double t, int, int i, double a) { return t + a * (Sign * x[i]); });
    return;
  }
  for (int i = 0; i < rows_; ++i) {
    const double xi = Sign * x[i];
    ForFullRow(i, [&](int j, double a) { y[j] += a * xi; });
  }
}

void SparseMatrix::TransMultiplyAdd(const ReaVec& x, ReaVec& y) const
{
  TransposedProduct<1>(x.Data(), y.Data());
}

void SparseMatrix::TransMultiplySub(const ReaVec& x, ReaVec& y) const
{
  TransposedProduct<-1>(x.Data(), y.Data());
}

// Adds u_j times the sum over i of a_ij v_i to z_j: u weights the columns and v the rows.
void SparseMatrix::TransMultiplyWeighted(const ReaVec& u, const ReaVec& v, ReaVec& z) const
{
  const double* uv = u.Data();
  double* zv = z.Data();
  if (ByColumns()) {
    const double* vv = v.Data();
    ForColumns(
        FullColumns(), values_.data(), columns_, zv, [zv](int j) { return zv[j]; },
        [uv, vv](double t, int j, int i, double a) { return t + a * uv[j] * vv[i]; });
    return;
  }
  for (int i = 0; i < rows_; ++i) {
    const double vi = v.Data()[i];
    ForFullRow(i, [&](int j, double a) { zv[j] += a * uv[j] * vi; });
  }
}

// ---------------------------------------------------------------- system

SystemSparseMatrix::SystemSparseMatrix(SparseMatrixStruct& structure) : SparseMatrix(structure, false) {}

int SystemSparseMatrix::AddEntry(int i, int j, double x)
{
  return StoreEntry(i, j, x, false);
}

int SystemSparseMatrix::SetEntry(int i, int j, double x)
{
  return StoreEntry(i, j, x, true);
}

// The position comes from the structure's own pattern, so it does not fit once this matrix has
// been compacted or sorted on a private copy.
void SystemSparseMatrix::AddAtLast(double x)
{
  values_[structure_->LastFullPosition()] += x;
}

// Unlike AddEntry it never claims a free slot: a pair that is not stored is fatal.
int SystemSparseMatrix::addValue(int i, int j, double x)
{
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SystemSparseMatrix addValue", i, j);
  values_[p] += x;
  return p;
}

// The pointer leads into values_, so dropping or sorting entries makes it stale.
double* SystemSparseMatrix::operator()(int i, int j)
{
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SystemSparseMatrix operator", i, j);
  return &values_[p];
}

int SystemSparseMatrix::position(int i, int j) const
{
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SystemSparseMatrix position", i, j);
  return p;
}

// Mode 0 overwrites y without reading it, 1 adds the product and -1 subtracts it. x and y must not
// overlap, since other rows still read x.
template <int Mode>
void SystemSparseMatrix::RowProducts(const double* x, double* y) const
{
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* v = values_.data();
  ForBlocks(rows_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      double s = 0.0;
      for (int p = rp[i]; p < rp[i + 1]; ++p)
        s += v[p] * x[ci[p]];
      y[i] = Mode == 0 ? s : y[i] + Mode * s;
    }
  });
}

void SystemSparseMatrix::Multiply(const double* x, double* y) const
{
  RowProducts<0>(x, y);
}

void SystemSparseMatrix::MultiplyAddTo(const double* x, double* y) const
{
  RowProducts<1>(x, y);
}

void SystemSparseMatrix::MultiplySubtractFrom(const double* x, double* y) const
{
  RowProducts<-1>(x, y);
}

void SystemSparseMatrix::TransMultiply(const double* x, double* y) const
{
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* v = values_.data();
  if (ByColumns()) {
    ForColumns(
        FullColumns(), v, columns_, y, [](int) { return 0.0; },
        [x](double t, int, int i, double a) { return t + a * x[i]; });
    return;
  }
  // The loop below scatters into y, so it has to start from zero; the column branch gets the same
  // from its start value.
  for (int j = 0; j < columns_; ++j)
    y[j] = 0.0;
  for (int i = 0; i < rows_; ++i) {
    const double xi = x[i];
    for (int p = rp[i]; p < rp[i + 1]; ++p)
      y[ci[p]] += v[p] * xi;
  }
}

void SystemSparseMatrix::RowSums(double* out) const
{
  for (int r = 0; r < rows_; ++r)
    out[r] = SumRow(r);
}

// The row must have at least one position. Whatever column and value its first one held are
// replaced.
void SystemSparseMatrix::SetFirstToUnitDiagonal(int r)
{
  columnIndices_[rowPointers_[r]] = r;
  values_[rowPointers_[r]] = 1.0;
}

// Zeroes the values but keeps the positions, so the pattern stays shared. The entries of column r
// in other rows are not touched.
void SystemSparseMatrix::UnitRow(int r)
{
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
    values_[p] = 0.0;
  const int d = DiagonalPosition(r);
  if (d >= 0)
    values_[d] = 1.0;
}

void SystemSparseMatrix::FixValue(int r, double value, ReaVec& b)
{
  b.Data()[r] = value;
  UnitRow(r);
}

void SystemSparseMatrix::FixValueEliminate(int r, double value, ReaVec& b)
{
  b.Data()[r] = value;
  UnitRow(r);
  // UnitRow kept the columns of row r, and they serve here to find the rows j that hold an entry
  // in column r. The pattern must be symmetric for this: a missing (j, r) is fatal.
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j != r)
      b.Data()[j] -= value * *(*this)(j, r);
  }
}

// An off-diagonal entry (i, j) survives when the flag of i in p equals the flag of j in q; set
// against clear makes it 0. Diagonal entries are left alone.
void SystemSparseMatrix::DecoupleFlags(const BitVec& p, const BitVec& q)
{
  for (int i = 0; i < rows_; ++i)
    for (int k = rowPointers_[i]; k < rowPointers_[i + 1]; ++k) {
      const int j = columnIndices_[k];
      if (j != i && p.Test0(i) != q.Test0(j))
        values_[k] = 0.0;
    }
}

// Here all entries are stored, so the full view is simply the stored pattern and needs no map.
void SystemSparseMatrix::PatternChanged()
{
  fullRowPointers_ = rowPointers_;
  fullColumnIndices_ = columnIndices_;
  fullEntries_ = stored_;
}

// ---------------------------------------------------------------- symmetric

SymmetricSparseMatrix::SymmetricSparseMatrix(SparseMatrixStruct& structure) : SparseMatrix(structure, true)
{
  // Leads from each full position to its place in the upper part. It can be asked for here because
  // the base constructor has already built the structure.
  fullMap_ = structure.Entries() > 0 ? structure.SymmetricMap(0) : nullptr;
}

// Entries below the diagonal are dropped with -1, so a caller can pass a whole symmetric element
// matrix: (2,5) is stored and (5,2) ignored, which keeps the pair from being added twice.
int SymmetricSparseMatrix::AddEntry(int i, int j, double x)
{
  if (j < i)
    return -1;
  return StoreEntry(i, j, x, false);
}

int SymmetricSparseMatrix::SetEntry(int i, int j, double x)
{
  if (j < i)
    return -1;
  return StoreEntry(i, j, x, true);
}

void SymmetricSparseMatrix::AddAtLast(double x)
{
  const int k = structure_->LastSymmetricPosition();
  if (k != -1)
    values_[k] += x;
}

int SymmetricSparseMatrix::addValue(int i, int j, double x)
{
  if (j < i)
    return -1;
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SymmetricSparseMatrix addValue", i, j);
  values_[p] += x;
  return p;
}

double* SymmetricSparseMatrix::operator()(int i, int j)
{
  // Reading access swaps the pair instead of refusing it, so both triangles lead to the one stored
  // value.
  if (j < i)
    std::swap(i, j);
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SymmetricSparseMatrix operator", i + 1, j + 1);
  return &values_[p];
}

int SymmetricSparseMatrix::position(int i, int j) const
{
  if (j < i)
    std::swap(i, j);
  const int p = FindStored(i, j);
  if (p < 0)
    NotFound("SymmetricSparseMatrix position", i + 1, j + 1);
  return p;
}

// Row i collects its mirrored lower part from column i and then its stored part, and writes y[i]
// alone, which lets the rows run in separate blocks.
template <int Sign>
void SymmetricSparseMatrix::MirroredRows(const double* x, double* y) const
{
  // The lists cover the stored upper pattern without the diagonal, which the row's own part
  // already supplies.
  upperColumns_.Build(rows_, columns_, rowPointers_, columnIndices_, nullptr, true);
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* v = values_.data();
  const int* starts = upperColumns_.starts.data();
  const int* from = upperColumns_.rows.data();
  const int* at = upperColumns_.values.data();
  ForBlocks(rows_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      // The mirrored terms go onto y[i] before the row's own sum, the same order as in the
      // row-wise loop, where earlier rows have scattered into y[i] by the time row i is reached.
      double t = y[i];
      for (int q = starts[i]; q < starts[i + 1]; ++q)
        t += Sign * v[at[q]] * x[from[q]];
      int p = rp[i];
      const int last = rp[i + 1];
      double s = 0.0;
      if (diagonalFirst_ && p < last)
        s = v[p++] * x[i];
      for (; p < last; ++p)
        s += v[p] * x[ci[p]];
      y[i] = t + Sign * s;
    }
  });
}

// Each stored off-diagonal value works twice: a = -1 at (0,1) with x = (2, 3) adds -3 to y[0] and
// -2 to y[1] when Sign is 1. y is not cleared.
template <int Sign>
void SymmetricSparseMatrix::MirroredProduct(const double* x, double* y) const
{
  if (ByColumns()) {
    MirroredRows<Sign>(x, y);
    return;
  }
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* v = values_.data();
  for (int i = 0; i < rows_; ++i) {
    int p = rp[i];
    const int end = rp[i + 1];
    const double xi = x[i];
    double s = 0.0;
    if (diagonalFirst_ && p < end)
      s = v[p++] * xi;
    for (; p < end; ++p) {
      const int j = ci[p];
      const double a = v[p];
      s += a * x[j];
      // A diagonal that was not taken off in front turns up here and must not be mirrored onto
      // itself.
      if (j != i)
        y[j] += Sign * a * xi;
    }
    y[i] += Sign * s;
  }
}

void SymmetricSparseMatrix::Multiply(const double* x, double* y) const
{
  // MirroredProduct only adds, so y has to be cleared first.
  for (int i = 0; i < rows_; ++i)
    y[i] = 0.0;
  MirroredProduct<1>(x, y);
}

void SymmetricSparseMatrix::TransMultiply(const double* x, double* y) const
{
  Multiply(x, y);
}

void SymmetricSparseMatrix::MultiplyAddTo(const double* x, double* y) const
{
  MirroredProduct<1>(x, y);
}

void SymmetricSparseMatrix::MultiplySubtractFrom(const double* x, double* y) const
{
  MirroredProduct<-1>(x, y);
}

void SymmetricSparseMatrix::RowSums(double* out) const
{
  // All sums are cleared beforehand, because a row receives mirrored values from rows before it.
  for (int r = 0; r < rows_; ++r)
    out[r] = 0.0;
  for (int i = 0; i < rows_; ++i)
    for (int p = rowPointers_[i]; p < rowPointers_[i + 1]; ++p) {
      const int j = columnIndices_[p];
      out[i] += values_[p];
      if (j != i)
        out[j] += values_[p];
    }
}

// Scales the old y along with the product: the result is s (y + A x), whereas MultiplyAdd scales
// the product alone.
void SymmetricSparseMatrix::MultiplyAddScaled(const ReaVec& x, ReaVec& y, double s) const
{
  MirroredProduct<1>(x.Data(), y.Data());
  y *= s;
}

void SymmetricSparseMatrix::MultiplyRowScaled(const ReaVec& p, const ReaVec& x, ReaVec& y) const
{
  Multiply(x.Data(), y.Data());
  for (int i = 0; i < rows_; ++i)
    y.Data()[i] *= p.Data()[i];
}

// Adds u_i (A v)_i to z_i, with each stored off-diagonal entry serving both of its rows.
void SymmetricSparseMatrix::AddWeightedProduct(const ReaVec& u, const ReaVec& v, ReaVec& z) const
{
  const double* uv = u.Data();
  const double* vv = v.Data();
  double* zv = z.Data();
  for (int i = 0; i < rows_; ++i)
    for (int p = rowPointers_[i]; p < rowPointers_[i + 1]; ++p) {
      const int j = columnIndices_[p];
      zv[i] += values_[p] * vv[j] * uv[i];
      if (j != i)
        zv[j] += values_[p] * vv[i] * uv[j];
    }
}

void SymmetricSparseMatrix::PatternChanged()
{
  // Rebuild the full view from the own upper pattern: in each row the
  // diagonal (when first), the mirrored entries, then the stored row.
  std::vector<int> count(rows_ + 1, 0);
  for (int i = 0; i < rows_; ++i)
    for (int p = rowPointers_[i]; p < rowPointers_[i + 1]; ++p) {
      // A stored entry counts once in its own row and, off the diagonal, once more in its mirror's
      // row. Stored (0,0), (0,1) and (1,1) give two entries in each row and starts 0, 2, 4.
      ++count[i + 1];
      if (columnIndices_[p] != i)
        ++count[columnIndices_[p] + 1];
    }
  for (int r = 0; r < rows_; ++r)
    count[r + 1] += count[r];
  ownFullRowPointers_ = count;
  fullEntries_ = count[rows_];
  ownFullColumnIndices_.assign(fullEntries_, 0);
  ownFullMap_.assign(fullEntries_, 0);
  std::vector<int> next(count.begin(), count.end() - 1);
  // Both copies of an off-diagonal entry record the same stored position p, so a changed value
  // shows in both at once.
  auto place = [&](int row, int column, int p) {
    ownFullColumnIndices_[next[row]] = column;
    ownFullMap_[next[row]++] = p;
  };
  if (diagonalFirst_)
    for (int r = 0; r < rows_; ++r)
      place(r, r, rowPointers_[r]);
  // i ascends, so the mirrored entries of a row arrive in ascending column order.
  for (int i = 0; i < rows_; ++i)
    for (int p = rowPointers_[i]; p < rowPointers_[i + 1]; ++p)
      if (columnIndices_[p] != i)
        place(columnIndices_[p], i, p);
  // The offset passes over a leading diagonal that was placed above. Otherwise the diagonal is
  // placed here with the rest of its row.
  for (int r = 0; r < rows_; ++r)
    for (int p = rowPointers_[r] + (diagonalFirst_ ? 1 : 0); p < rowPointers_[r + 1]; ++p)
      place(r, columnIndices_[p], p);
  // The pointers are taken last, since assigning to the vectors may have moved their storage.
  fullRowPointers_ = ownFullRowPointers_.data();
  fullColumnIndices_ = ownFullColumnIndices_.data();
  fullMap_ = ownFullMap_.data();
}

}  // namespace fluvane
