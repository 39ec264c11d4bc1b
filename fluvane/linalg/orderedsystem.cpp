/*
 * Keeps a renumbered copy of a matrix with symmetric pattern, together with its transposed values
 * in the same positions, so that products with A and its transpose both run row by row in parallel
 * blocks. The constructor works out the ordering and where each value comes from, but copies no
 * values: Load must run before the first product and again when the values change. Vectors go
 * through ToOrder before and FromOrder after work in the new numbering.
 */
#include "fluvane/linalg/orderedsystem.h"

#include <algorithm>

#include "fluvane/base/threads.h"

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

// Row products y_i (op)= sum_p a_p x_c(p) over the row blocks.
template <class Store>
void GatherProducts(int rows, const int* rp, const int* ci, const double* a, const double* x, Store store)
{
  // Each row writes only its own result, so blocks need no locking; x must not overlap the output.
  ForBlocks(rows, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      double s = 0.0;
      for (int p = rp[i]; p < rp[i + 1]; ++p)
        s += a[p] * x[ci[p]];
      store(i, s);
    }
  });
}

}  // namespace

OrderedMatrix::OrderedMatrix(SparseMatrixStruct& structure)
    : SystemSparseMatrix(structure), transposed_(static_cast<std::size_t>(StoredCount()), 0.0)
{}

void OrderedMatrix::TransMultiply(const double* x, double* y) const
{
  // The ordinary pattern serves here because it is symmetric: position p of row i, column c holds
  // the value of (c, i).
  GatherProducts(rows_, rowPointers_, columnIndices_, transposed_.data(), x, [y](int i, double s) { y[i] = s; });
}

// Computes y = A x and yt = A^T xt in one pass and returns xt · y, the product BiCG divides rho by
// to get alpha.
double OrderedMatrix::MultiplyBoth(const double* x, double* y, const double* xt, double* yt) const
{
  const int* rp = rowPointers_;
  const int* ci = columnIndices_;
  const double* a = values_.data();
  const double* at = transposed_.data();
  return SumBlocks(rows_, [&](int begin, int end) {
    double dot = 0.0;
    for (int i = begin; i < end; ++i) {
      double s = 0.0, t = 0.0;
      for (int p = rp[i]; p < rp[i + 1]; ++p) {
        const int c = ci[p];
        s += a[p] * x[c];
        t += at[p] * xt[c];
      }
      y[i] = s;
      yt[i] = t;
      dot += xt[i] * s;
    }
    return dot;
  });
}

OrderedSystem::OrderedSystem(const SparseMatrix& A, int parts)
    : n_(A.Dimension()),
      rowPointers_(A.RowPointer(0), A.RowPointer(0) + n_ + 1),
      columns_(A.ColumnIndex(0), A.ColumnIndex(0) + rowPointers_[n_])
{
  // Without a square, symmetric pattern there is no ordering and matrix_ stays empty, so Load must
  // not be called.
  if (n_ != A.Dimension(1) || !Symmetric(A))
    return;
  order_ = OrderEquations(n_, rowPointers_.data(), columns_.data(), parts);
  structure_ = std::make_unique<SparseMatrixStruct>(n_, n_, 1, 1, 0);
  for (int i = 0; i < n_; ++i) {
    const int r = order_.oldOf[i];
    // Symmetric requires a stored diagonal, so the loop below adds this position a second time.
    structure_->AddPosition(i, i);
    for (int p = rowPointers_[r]; p < rowPointers_[r + 1]; ++p)
      structure_->AddPosition(i, order_.newOf[columns_[p]]);
  }
  matrix_ = std::make_unique<OrderedMatrix>(*structure_);
  Copy(A);
}

// Compares positions, not values: an entry at (2, 5) needs one at (5, 2). The range check must
// precede the lookup of row c.
bool OrderedSystem::Symmetric(const SparseMatrix& A)
{
  const int n = A.Dimension();
  for (int i = 0; i < n; ++i) {
    bool diagonal = false;
    for (int p = *A.RowPointer(i); p < *A.RowPointer(i + 1); ++p) {
      const int c = *A.ColumnIndex(p);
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
      // An offset rather than a pointer, so Load can read from another matrix with the same
      // pattern.
      const int k = static_cast<int>(A.Value(p) - values);
      source_[static_cast<std::size_t>(Find(m, i, c))] = k;
      // The same value also goes to the mirrored position, which exists because the pattern is
      // symmetric; this builds the transpose.
      mirrorSource_[static_cast<std::size_t>(Find(m, c, i))] = k;
    }
  }
}

bool OrderedSystem::Fits(const SparseMatrix& A) const
{
  const int n = A.Dimension();
  // Order matters: equal sizes bound the row pointer comparison, and equal row pointers bound the
  // column comparison.
  return n == n_ && std::equal(rowPointers_.begin(), rowPointers_.end(), A.RowPointer(0)) &&
         std::equal(columns_.begin(), columns_.end(), A.ColumnIndex(0));
}

void OrderedSystem::Load(const SparseMatrix& A)
{
  const double* from = A.StoredValues();
  double* a = matrix_->StoredValues();
  double* at = matrix_->TransposedValues();
  const int* source = source_.data();
  const int* mirror = mirrorSource_.data();
  ForBlocks(static_cast<int>(source_.size()), [&](int begin, int end) {
    for (int p = begin; p < end; ++p) {
      a[p] = from[source[p]];
      at[p] = from[mirror[p]];
    }
  });
}

// With oldOf = {2, 0, 1}, x = (10, 20, 30) becomes (30, 10, 20). FromOrder undoes this through
// newOf = {1, 2, 0}. In both, x and y must be separate arrays.
void OrderedSystem::ToOrder(const double* x, double* y) const
{
  const int* old = order_.oldOf.data();
  ForBlocks(n_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      y[i] = x[old[i]];
  });
}

void OrderedSystem::FromOrder(const double* y, double* x) const
{
  const int* position = order_.newOf.data();
  ForBlocks(n_, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      x[i] = y[position[i]];
  });
}

}  // namespace fluvane
