/*
 * Collects the columns of each row in growable lists, then packs them once into contiguous arrays
 * that the lookups and row loops read. AddPosition fills the lists and keeps the entry counts from
 * which Build sizes the arrays. Positions must be added before Build, which releases the lists,
 * and lookups and row loops belong after it. An absent entry is fatal in the position lookups,
 * while the neighbour functions leave out the diagonal.
 */
#include "ground/linalg/sparsematrixstruct.h"

#include <algorithm>
#include <functional>
#include <sstream>

#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"
#include "ground/base/sort.h"

namespace fluvane {

namespace {

// Initial length of a row list and the step by which it grows; -1 marks a free slot.
constexpr int kListGrowth = 6;

[[noreturn]] void NotFound(const char* what, int i, int j)
{
  std::ostringstream text;
  text << "SparseMatrixStruct " << what << "(" << i + 1 << "," << j + 1 << ") error. Element not found.";
  FatalError(text.str());
}

// Position of column j in columns[first..last], -1 when absent. A sorted
// search skips a leading diagonal, which the callers have already tried.
int FindInRow(const int* columns, int first, int last, int j, int sorted, int diagonalFirst)
{
  if (sorted)
    return BinarySearchInt(j, columns, first + (diagonalFirst ? 1 : 0), last);
  for (int p = first; p <= last; ++p)
    if (columns[p] == j)
      return p;
  return -1;
}

}  // namespace

SparseMatrixStruct::SparseMatrixStruct(int rows, int columns, int diagonalFirst, int sorted, int compress)
    : rows_(rows), columns_(columns), diagonalFirst_(diagonalFirst), sorted_(sorted), compress_(compress)
{
  if (rows < 1 || columns < 1)
    FatalError("Wrong dimension data in SparseMatrixStruct");
  rowLists_.assign(rows, std::vector<int>(kListGrowth, -1));
  if (diagonalFirst_) {
    // Counted here in slot 0, the diagonal is found by a later AddPosition(r, r), which then
    // leaves both counts alone.
    for (int r = 0; r < rows; ++r)
      rowLists_[r][0] = r;
    entries_ = upperEntries_ = rows;
  } else {
    entries_ = upperEntries_ = 0;
  }
}

// Scans to the column or the first free slot. The last slot is kept free: reaching it grows the
// list before the write, so the sixth distinct column lands in slot 5 and the list becomes twelve
// long.
int SparseMatrixStruct::AddPosition(int r, int c)
{
  std::vector<int>& list = rowLists_[r];
  int s = 0;
  const int last = static_cast<int>(list.size()) - 1;
  while (s < last && list[s] != -1 && list[s] != c)
    ++s;
  if (s == last)
    list.resize(list.size() + kListGrowth, -1);
  if (list[s] == c)
    return s;
  list[s] = c;
  ++entries_;
  if (c >= r)
    ++upperEntries_;
  return s;
}

void SparseMatrixStruct::Build()
{
  if (built_)
    return;
  columnIndices_.resize(entries_);
  rowPointers_.resize(rows_ + 1);
  int k = 0;
  for (int r = 0; r < rows_; ++r) {
    rowPointers_[r] = k;
    for (int c : rowLists_[r]) {
      if (c == -1)
        break;
      columnIndices_[k++] = c;
    }
  }
  rowPointers_[rows_] = k;
  if (compress_)
    Compress();
  // SortRows returns at once while sorted_ is set, so the flag is cleared first. Sorting must
  // precede the upper copy, which inherits the row order that the binary search in
  // give_sim_position needs.
  if (sorted_) {
    sorted_ = 0;
    SortRows();
  }
  upperRowPointers_.resize(rows_ + 1);
  upperColumnIndices_.resize(upperEntries_);
  k = 0;
  for (int r = 0; r < rows_; ++r) {
    upperRowPointers_[r] = k;
    for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
      if (columnIndices_[p] >= r)
        upperColumnIndices_[k++] = columnIndices_[p];
  }
  upperRowPointers_[rows_] = k;
  built_ = 1;
  symmetricMap_.resize(entries_);
  // Needs the finished upper arrays. An entry below the diagonal is looked up as its mirror, so
  // (r, c) with c < r but no stored (c, r) is fatal; an upper entry needs no mirror.
  for (int r = 0; r < rows_; ++r)
    for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
      symmetricMap_[p] = give_sim_position(r, columnIndices_[p]);
  rowLists_.clear();
  rowLists_.shrink_to_fit();
}

void SparseMatrixStruct::Compress()
{
  int kept = 0;
  // Keeps the old start of the row, because rowPointers_[r] is overwritten before the row is read.
  int start = 0;
  for (int r = 0; r < rows_; ++r) {
    const int end = rowPointers_[r + 1];
    rowPointers_[r] = kept;
    for (int p = start; p < end; ++p)
      if (columnIndices_[p] != -1)
        columnIndices_[kept++] = columnIndices_[p];
    start = end;
  }
  rowPointers_[rows_] = kept;
  entries_ = kept;
  columnIndices_.resize(kept);
  columnIndices_.shrink_to_fit();
}

void SparseMatrixStruct::SortRows()
{
  if (sorted_)
    return;
  // A leading diagonal stays put and only the columns behind it are sorted: row 1 with 1, 2, 0
  // becomes 1, 0, 2.
  const int skip = diagonalFirst_ ? 1 : 0;
  for (int r = 0; r < rows_; ++r) {
    const int count = RowLength(r) - skip;
    if (count > 1)
      QuickSortInt(columnIndices_.data(), rowPointers_[r] + skip, count);
  }
  sorted_ = 1;
}

int SparseMatrixStruct::NextColumn(int r, int& cursor) const
{
  // The cursor is an absolute position, so a 0 before the row jumps to its start. With row 1 at
  // positions 3 and 4 it goes 0, 4, 5, then back to 0 with -1.
  if (cursor < rowPointers_[r]) {
    cursor = rowPointers_[r];
    return columnIndices_[cursor++];
  }
  if (cursor >= rowPointers_[r + 1]) {
    cursor = 0;
    return -1;
  }
  return columnIndices_[cursor++];
}

int SparseMatrixStruct::give_sim_position(int i, int j) const
{
  if (diagonalFirst_ && i == j)
    return upperRowPointers_[i];
  // The upper pattern has no (2, 0), so it is searched as (0, 2); a failure reports the swapped
  // pair.
  if (j < i)
    std::swap(i, j);
  const int first = upperRowPointers_[i];
  const int last = upperRowPointers_[i + 1] - 1;
  const int p = FindInRow(upperColumnIndices_.data(), first, last, j, sorted_, diagonalFirst_);
  if (p >= 0)
    return p;
  NotFound("give_sim_position", i, j);
}

int SparseMatrixStruct::give_uns_position(int i, int j) const
{
  const int first = rowPointers_[i];
  const int last = rowPointers_[i + 1] - 1;
  if (diagonalFirst_ && i == j)
    return first;
  const int p = FindInRow(columnIndices_.data(), first, last, j, sorted_, diagonalFirst_);
  if (p >= 0)
    return p;
  NotFound("give_uns_position", i, j);
}

int SparseMatrixStruct::Position(int i, int j)
{
  const int k = give_uns_position(i, j);
  lastFull_ = k;
  lastSymmetric_ = j < i ? -1 : symmetricMap_[k];
  return k;
}

template <class Better>
double SparseMatrixStruct::NeighbourExtreme(int r, const ReaVec& x, double start, int* index, Better better) const
{
  // The strict comparisons passed in keep the first of equal values. When no neighbour beats
  // start, start is returned and *index is left as it was.
  double m = start;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j != r && better(x.Data()[j], m)) {
      m = x.Data()[j];
      if (index)
        *index = j;
    }
  }
  return m;
}

double SparseMatrixStruct::NeighbourMin(int r, const ReaVec& x) const
{
  return NeighbourExtreme(r, x, 1e100, nullptr, std::less<double>());
}

double SparseMatrixStruct::NeighbourMinIndex(int r, int& index, const ReaVec& x) const
{
  return NeighbourExtreme(r, x, 1e100, &index, std::less<double>());
}

double SparseMatrixStruct::NeighbourMax(int r, const ReaVec& x) const
{
  return NeighbourExtreme(r, x, -1e100, nullptr, std::greater<double>());
}

double SparseMatrixStruct::NeighbourMaxIndex(int r, int& index, const ReaVec& x) const
{
  return NeighbourExtreme(r, x, -1e100, &index, std::greater<double>());
}

int SparseMatrixStruct::NeighbourMinMax(int r, const ReaVec& x, double& minimum, double& maximum) const
{
  minimum = 1e100;
  maximum = -1e100;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    const double v = x.Data()[j];
    if (v < minimum)
      minimum = v;
    if (v > maximum)
      maximum = v;
  }
  return rowPointers_[r + 1];
}

double SparseMatrixStruct::NeighbourSmallestAbove(int r, const ReaVec& x, double threshold) const
{
  double m = 1e100;
  bool found = false;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    const double v = x.Data()[j];
    if (j != r && v > threshold && v < m) {
      m = v;
      found = true;
    }
  }
  // Values equal to the threshold do not qualify: neighbours 2 and 8 give 8 for threshold 2, and 9
  // for threshold 9.
  return found ? m : threshold;
}

double SparseMatrixStruct::NeighbourMean(int r, const ReaVec& x, const ReaVec& w) const
{
  double sum = 0.0;
  double weights = 0.0;
  bool any = false;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    sum += w.Data()[j] * x.Data()[j];
    weights += w.Data()[j];
    any = true;
  }
  // The small term keeps weights that sum to exactly 0 from dividing by zero.
  return any ? sum / (1e-14 + weights) : 0.0;
}

void SparseMatrixStruct::NeighbourMean3(int r, ReaVec& a, ReaVec& b, ReaVec& c, const ReaVec& w) const
{
  double s = 1e-14;
  double sa = 0.0, sb = 0.0, sc = 0.0;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j == r)
      continue;
    const double wj = w.Data()[j];
    s += wj;
    sa += wj * a.Data()[j];
    sb += wj * b.Data()[j];
    sc += wj * c.Data()[j];
  }
  // The results replace the values at r, so a sweep over rows feeds them into the means of later
  // rows.
  a.Data()[r] = sa / s;
  b.Data()[r] = sb / s;
  c.Data()[r] = sc / s;
}

int SparseMatrixStruct::AnyNeighbourFlagged(int r, const BitVec& flags) const
{
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p) {
    const int j = columnIndices_[p];
    if (j != r && flags.Test0(j))
      return 1;
  }
  return 0;
}

void SparseMatrixStruct::RowMean(int r, ReaVec& x) const
{
  double sum = 0.0;
  for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
    sum += x.Data()[columnIndices_[p]];
  // Unlike the neighbour means, this includes a stored diagonal: 5 at r with neighbours 2 and 8
  // gives 15 / 3 = 5.
  x.Data()[r] = sum / (RowLength(r) + 1e-14);
}

}  // namespace fluvane
