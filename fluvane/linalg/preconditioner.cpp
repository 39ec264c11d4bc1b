/*
 * Builds approximate inverses of a sparse matrix, from a plain copy through diagonal scaling to
 * no-fill Cholesky and LU factors, and applies them to vectors. The constructors do the numeric
 * work at once and keep their own copy, so a solve no longer reads the matrix; after its values
 * change, New_Matrix must run before the next solve. Both factorizations follow one path: copy the
 * triangles row by row, sort each row by column, eliminate in place within the pattern, then solve
 * through TriangularSolve.
 */
#include "fluvane/linalg/preconditioner.h"

#include <cmath>
#include <sstream>

#include "fluvane/base/error.h"
#include "fluvane/base/sort.h"
#include "fluvane/linalg/csr.h"
#include "fluvane/linalg/sparsematrix.h"

namespace fluvane {

namespace {

// One compressed triangle handed to the triangular kernels.
void TriangularSolve(bool byColumns, int transposed, int triangle, int unit, const std::vector<double>& values,
                     const std::vector<int>& columns, const std::vector<int>& starts, double* z)
{
  const int m = static_cast<int>(starts.size()) - 1;
  const int one = 1;
  // The callers pass triangle 1 for lower and 2 for upper, and unit 1 when the diagonal is an
  // implied one that is not stored.
  const int descra[3] = {0, triangle, unit};
  const double alpha = 1.0, beta = 0.0;
  const auto solve = byColumns ? SparseTriangularSolveColumns : SparseTriangularSolveRows;
  // z serves as right-hand side and result, so r must have been copied into it beforehand.
  solve(&transposed, &m, &one, &one, nullptr, &alpha, descra, values.data(), columns.data(), starts.data(), z, &m,
        &beta, z, &m);
}

void Copy(const double* r, double* z, int n)
{
  // Callers may pass one array as both r and z; there is nothing to copy then.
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
    // A diagonal missing from the pattern counts as zero, so it stops the run like a stored zero
    // or a NaN does, before the division can spread it into the inverse.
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

// Counts the diagonal and the entries right of it. Entries below the diagonal are skipped here and
// in CopyAndFactor, so the matrix is taken to be symmetric.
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
  // Only sizes are compared, which is enough for the arrays to fit: CopyAndFactor rewrites columns
  // and row starts along with the values.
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
    // Sorting brings the diagonal, the smallest column kept, to the front of the row, where the
    // check below and the factorization look for it. It also lets the elimination match two rows
    // in one forward walk.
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
    // All earlier rows have already been subtracted, so this pivot is final. For the matrix 4 2 /
    // 2 5, row 0 becomes 2 1, the pivot below becomes 5 - 1 * 1 = 4, and its root 2 completes U.
    val[d] = std::sqrt(val[d]);
    for (int i = d + 1; i < end; ++i)
      val[i] /= val[d];
    for (int i = d + 1; i < end; ++i) {
      const double z = val[i];
      const int h = col[i];
      // Row h holds no column below h, so the search in the pivot row can start at entry i, whose
      // column is h. Both rows ascend, so g never has to move back.
      int g = i;
      for (int j = start[h]; j < start[h + 1]; ++j) {
        while (g < end && col[g] < col[j])
          ++g;
        if (g == end)
          break;
        // A product without a stored position in row h is dropped; this is what keeps the factor
        // free of fill.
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
  // The first solve gave y from U^T y = r; the same arrays, read transposed, now give z from U z =
  // y.
  TriangularSolve(true, 1, 1, 0, values_, columns_, rowStarts_, z);
}

ILUPreconditioner::ILUPreconditioner(const SparseMatrix& matrix) : Preconditioner(matrix.Dimension())
{
  Count(matrix, lower_.entries, upper_.entries);
  for (Part* part : {&lower_, &upper_}) {
    part->values.resize(part->entries);
    part->columns.resize(part->entries);
    part->rowStarts.resize(n_ + 1);
  }
  CopyAndFactor(matrix);
}

// The diagonal counts as upper, since L's unit diagonal is not stored. CopyAndFactor splits by the
// same test, so the counts match what it writes.
void ILUPreconditioner::Count(const SparseMatrix& matrix, int& lower, int& upper) const
{
  lower = upper = 0;
  for (int i = 0; i < matrix.Dimension(); ++i)
    for (int p = *matrix.RowPointer(i); p < *matrix.RowPointer(i + 1); ++p)
      ++(*matrix.ColumnIndex(p) < i ? lower : upper);
}

void ILUPreconditioner::New_Matrix(const SparseMatrix& matrix)
{
  int lower = 0, upper = 0;
  Count(matrix, lower, upper);
  if (matrix.Dimension() != n_ || lower != lower_.entries || upper != upper_.entries)
    FatalError("Wrong use of ILUPreconditioner::New_Matrix");
  CopyAndFactor(matrix);
}

void ILUPreconditioner::CopyAndFactor(const SparseMatrix& matrix)
{
  int kl = 0, ku = 0;
  for (int i = 0; i < n_; ++i) {
    lower_.rowStarts[i] = kl;
    upper_.rowStarts[i] = ku;
    for (int p = *matrix.RowPointer(i); p < *matrix.RowPointer(i + 1); ++p) {
      const int j = *matrix.ColumnIndex(p);
      Part& part = j < i ? lower_ : upper_;
      int& k = j < i ? kl : ku;
      part.columns[k] = j;
      part.values[k++] = *matrix.Value(p);
    }
    // The elimination relies on ascending columns in both parts, and on the diagonal being the
    // first entry of each upper row.
    QuickSortIntWithValues(lower_.columns.data(), lower_.values.data(), lower_.rowStarts[i], kl - lower_.rowStarts[i]);
    QuickSortIntWithValues(upper_.columns.data(), upper_.values.data(), upper_.rowStarts[i], ku - upper_.rowStarts[i]);
  }
  lower_.rowStarts[n_] = kl;
  upper_.rowStarts[n_] = ku;

  // IKJ elimination confined to the pattern.
  double* lv = lower_.values.data();
  const int* lc = lower_.columns.data();
  const int* ls = lower_.rowStarts.data();
  double* uv = upper_.values.data();
  const int* uc = upper_.columns.data();
  const int* us = upper_.rowStarts.data();
  // Row 0 has nothing to its left and is already final. Each later row uses only rows above it,
  // which are finished by then.
  for (int i = 1; i < n_; ++i) {
    const int lEnd = ls[i + 1];
    const int uEnd = us[i + 1];
    for (int j = ls[i]; j < lEnd; ++j) {
      const int c = lc[j];
      int pn = us[c];
      const int cEnd = us[c + 1];
      // Turns the entry into the multiplier that L keeps. For the matrix 4 2 / 2 5, it is 2 / 4 =
      // 0.5, and the last pivot becomes 5 - 0.5 * 2 = 4. Going through j in ascending order
      // matters: an entry must have received all its updates before it is divided.
      const double m = lv[j] /= uv[pn];
      int qn = j + 1;
      int rn = us[i];
      // Columns of row c left of i update the rest of L's row i; the loop after this one carries
      // on from the same pn into U's row. Targets absent from the pattern are skipped.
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

void ILUPreconditioner::Solve(const double* r, double* z) const
{
  Copy(r, z, n_);
  // M = L U, so L y = r is solved first, with its implied unit diagonal, and then U z = y.
  TriangularSolve(false, 0, 1, 1, lower_.values, lower_.columns, lower_.rowStarts, z);
  TriangularSolve(false, 0, 2, 0, upper_.values, upper_.columns, upper_.rowStarts, z);
}

void ILUPreconditioner::TransSolve(const double* r, double* z) const
{
  Copy(r, z, n_);
  // Transposing reverses the product to U^T L^T, so U has to go first here.
  TriangularSolve(false, 1, 2, 0, upper_.values, upper_.columns, upper_.rowStarts, z);
  TriangularSolve(false, 1, 1, 1, lower_.values, lower_.columns, lower_.rowStarts, z);
}

}  // namespace fluvane
