/*
 * Dense matrix of doubles held in one owned heap block, with its arithmetic, products, small
 * determinants, inverses and frames of local axes. The element operator counts rows and columns
 * from 1, while the static inverse and determinant helpers work on raw arrays counted from 0. The
 * rest relies on size_ being rows_ * columns_ and on values_ being null when size_ is 0, so
 * storage and shape must change together. The product routines and Invert write into a target
 * whose shape the caller has already set. Errors end in FatalError, which is relied on not to
 * return.
 */
#include "ground/linalg/matrix.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>
#include <utility>

#include "ground/base/error.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

[[noreturn]] void Fail(const std::ostringstream& text)
{
  FatalError(text.str());
}

// Determinant of the n x n matrix a (row stride s) by cofactor expansion.
double CofactorDeterminant(const double* a, int n, int s)
{
  if (n == 1)
    return a[0];
  if (n == 2)
    return a[0] * a[s + 1] - a[1] * a[s];
  if (n == 3)
    return a[0] * (a[s + 1] * a[2 * s + 2] - a[s + 2] * a[2 * s + 1]) -
           a[1] * (a[s] * a[2 * s + 2] - a[s + 2] * a[2 * s]) + a[2] * (a[s] * a[2 * s + 1] - a[s + 1] * a[2 * s]);
  // Room for one 3 x 3 minor, which limits n to 4. The minor is packed without gaps, so the
  // recursive call passes n - 1 as its stride too.
  double minor[9];
  double det = 0.0;
  for (int c = 0; c < n; ++c) {
    int k = 0;
    for (int r = 1; r < n; ++r)
      for (int cc = 0; cc < n; ++cc)
        if (cc != c)
          minor[k++] = a[r * s + cc];
    const double term = a[c] * CofactorDeterminant(minor, n - 1, n - 1);
    // Signs alternate along the first row: + - + - for n = 4.
    det += (c % 2 == 0) ? term : -term;
  }
  return det;
}

// Only an exact zero or a NaN counts as singular; there is no tolerance, so a tiny determinant or
// pivot is still divided by.
bool Singular(double d)
{
  return d == 0.0 || std::isnan(d);
}

}  // namespace

Matrix::Matrix(int rows, int columns)
{
  if (rows < 0 || columns < 0) {
    std::ostringstream text;
    text << "Can't create a Matrix of size " << rows << "," << columns;
    Fail(text);
  }
  rows_ = rows;
  columns_ = columns;
  // The entries are left uninitialised, so a caller must fill them before reading or adding to
  // them. A zero dimension is allowed and gives no storage.
  Allocate(rows * columns);
}

Matrix::Matrix(const Matrix& other) : rows_(other.rows_), columns_(other.columns_)
{
  // Sets size_, which the copy below uses as its length.
  Allocate(other.size_);
  std::copy(other.values_, other.values_ + size_, values_);
}

// Leaves the source as an empty 0 x 0 matrix, so its destructor deletes a null pointer and the
// block has one owner.
Matrix::Matrix(Matrix&& other) noexcept
    : rows_(std::exchange(other.rows_, 0)),
      columns_(std::exchange(other.columns_, 0)),
      size_(std::exchange(other.size_, 0)),
      values_(std::exchange(other.values_, nullptr))
{}

Matrix::~Matrix()
{
  Free();
}

// Overwrites values_ without releasing it, so a caller that already holds a block must call Free
// first.
void Matrix::Allocate(int size)
{
  size_ = size;
  values_ = nullptr;
  if (size == 0)
    return;
  // The nothrow form returns null on failure, which lets the shortage be reported through
  // FatalError instead of an exception.
  values_ = new (std::nothrow) double[size];
  if (!values_)
    FatalError("No more memory available.");
}

// Leaves size_ and the shape as they were; the caller must reset them or allocate again.
void Matrix::Free()
{
  delete[] values_;
  values_ = nullptr;
}

Matrix& Matrix::operator=(const Matrix& other)
{
  if (this == &other)
    return *this;
  // Only the number of entries matters for reuse: a 2 x 6 block takes a 3 x 4 matrix without a new
  // allocation.
  if (size_ != other.size_) {
    Free();
    Allocate(other.size_);
  }
  rows_ = other.rows_;
  columns_ = other.columns_;
  std::copy(other.values_, other.values_ + size_, values_);
  return *this;
}

Matrix& Matrix::operator=(Matrix&& other) noexcept
{
  // Without this test, Free would destroy the very values about to be taken over.
  if (this == &other)
    return *this;
  Free();
  rows_ = std::exchange(other.rows_, 0);
  columns_ = std::exchange(other.columns_, 0);
  size_ = std::exchange(other.size_, 0);
  values_ = std::exchange(other.values_, nullptr);
  return *this;
}

Matrix& Matrix::operator=(double x)
{
  if (size_ == 0) {
    std::ostringstream text;
    text << "Can't fill with " << x << " a zero size Matrix";
    Fail(text);
  }
  std::fill(values_, values_ + size_, x);
  return *this;
}

void Matrix::Resize(int rows, int columns)
{
  if (rows < 0 || columns < 0)
    FatalError("Can't redimension to a negative values");
  // With an unchanged count the old values stay in storage order, as from 2 x 6 to 3 x 4;
  // otherwise the new entries are uninitialised. Nothing is cleared in either case.
  if (rows * columns != size_) {
    Free();
    Allocate(rows * columns);
  }
  rows_ = rows;
  columns_ = columns;
}

Matrix Matrix::operator-() const
{
  if (size_ == 0)
    FatalError("Can't change sign a zero size Matrix");
  Matrix m(rows_, columns_);
  for (int k = 0; k < size_; ++k)
    m.values_[k] = -values_[k];
  return m;
}

Matrix& Matrix::operator+=(const Matrix& b)
{
  if (size_ == 0 && b.size_ == 0)
    FatalError("Can't add zero sized matrices");
  // An empty left side takes on the shape and values of b, so a sum can start from an empty
  // matrix.
  if (size_ == 0)
    return *this = b;
  if (rows_ != b.rows_ || columns_ != b.columns_) {
    std::ostringstream text;
    text << "Can't add two Matrix with diferent sizes\n"
         << "\tMatrix 1 : nrows=" << rows_ << ", ncols=" << columns_ << "\n"
         << "\tMatrix 2 : nrows=" << b.rows_ << ", ncols=" << b.columns_;
    Fail(text);
  }
  for (int k = 0; k < size_; ++k)
    values_[k] += b.values_[k];
  return *this;
}

// The shapes are not compared: b must hold at least size_ entries, laid out as in this matrix.
void Matrix::AddScaled(const Matrix& b, double x)
{
  for (int k = 0; k < size_; ++k)
    values_[k] += x * b.values_[k];
}

Matrix& Matrix::operator*=(double x)
{
  if (size_ == 0) {
    std::ostringstream text;
    text << "Can't multiply by " << x << " a zero size Matrix";
    Fail(text);
  }
  for (int k = 0; k < size_; ++k)
    values_[k] *= x;
  return *this;
}

Matrix& Matrix::operator/=(double x)
{
  if (x == 0.0)
    FatalError("Matrix division by zero scalar error");
  if (size_ == 0) {
    std::ostringstream text;
    text << "Can't divide by " << x << " a zero size Matrix";
    Fail(text);
  }
  for (int k = 0; k < size_; ++k)
    values_[k] /= x;
  return *this;
}

double Matrix::SquaredNorm() const
{
  double s = 0.0;
  for (int k = 0; k < size_; ++k)
    s += values_[k] * values_[k];
  return s;
}

void Matrix::Symmetrize()
{
  if (rows_ != columns_)
    return;
  // Visits each pair above the diagonal once and stores the mean on both sides: 2 and 4 both
  // become 3. A rectangular matrix is left unchanged.
  for (int r = 1; r <= rows_; ++r)
    for (int c = r + 1; c <= columns_; ++c)
      (*this)(r, c) = (*this)(c, r) = 0.5 * ((*this)(r, c) + (*this)(c, r));
}

Matrix Matrix::operator*(const Matrix& b) const
{
  if (size_ == 0 && b.size_ == 0)
    FatalError("Can't multiply zero sized matrices");
  if (columns_ != b.rows_) {
    std::ostringstream text;
    text << "Incompatible dimensions for multiply -A-\n"
         << "\tMatrix 1 : nrows=" << rows_ << ", ncols=" << columns_ << "\n"
         << "\tMatrix 2 : nrows=" << b.rows_ << ", ncols=" << b.columns_;
    Fail(text);
  }
  Matrix m(rows_, b.columns_);
  // The set form is needed here, because the entries of m are still uninitialised.
  m.SetProduct(*this, b, 1.0);
  return m;
}

ReaVec Matrix::operator*(const ReaVec& v) const
{
  // v must have at least columns_ entries; its data count from 0, hence the c - 1.
  ReaVec y(rows_, 0.0);
  for (int r = 1; r <= rows_; ++r) {
    double s = 0.0;
    for (int c = 1; c <= columns_; ++c)
      s += (*this)(r, c) * v.Data()[c - 1];
    y.Data()[r - 1] = s;
  }
  return y;
}

// Form 0: A B; 1: A^T B; 2: A B^T.
template <bool Add, int Form>
void Matrix::Product(const Matrix& a, const Matrix& b, double x)
{
  // The length of the summed index. For A^T B with A 3 x 2 and B 3 x 4, it is 3 and the target
  // must already be 2 x 4. The target must be neither a nor b, since entries are stored while
  // later ones still read the operands.
  const int inner = Form == 1 ? a.rows_ : a.columns_;
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= columns_; ++c) {
      double s = 0.0;
      for (int k = 1; k <= inner; ++k) {
        const double ak = Form == 1 ? a(k, r) : a(r, k);
        const double bk = Form == 2 ? b(c, k) : b(k, c);
        s += ak * bk;
      }
      if (x != 1.0)
        s *= x;
      double& t = (*this)(r, c);
      t = Add ? t + s : s;
    }
}

void Matrix::SetProduct(const Matrix& a, const Matrix& b, double x)
{
  Product<false, 0>(a, b, x);
}
void Matrix::AddProduct(const Matrix& a, const Matrix& b, double x)
{
  Product<true, 0>(a, b, x);
}
void Matrix::SetTransProduct(const Matrix& a, const Matrix& b, double x)
{
  Product<false, 1>(a, b, x);
}
void Matrix::AddTransProduct(const Matrix& a, const Matrix& b, double x)
{
  Product<true, 1>(a, b, x);
}
void Matrix::SetProductTrans(const Matrix& a, const Matrix& b, double x)
{
  Product<false, 2>(a, b, x);
}
void Matrix::AddProductTrans(const Matrix& a, const Matrix& b, double x)
{
  Product<true, 2>(a, b, x);
}

Matrix Matrix::Transpose() const
{
  Matrix t(columns_, rows_);
  for (int r = 1; r <= rows_; ++r)
    for (int c = 1; c <= columns_; ++c)
      t(c, r) = (*this)(r, c);
  return t;
}

void Matrix::SetRow(const ReaVec& v, int r)
{
  for (int c = 1; c <= columns_; ++c)
    (*this)(r, c) = v.Data()[c - 1];
}

// Inverse as the transposed cofactors over the determinant, for n from 1 to 4. inv must not
// overlap a, which is read again for every entry. On false, inv is untouched.
bool Matrix::InvertSmall(const double* a, double* inv, int n)
{
  const double det = CofactorDeterminant(a, n, n);
  if (Singular(det))
    return false;
  // A 1 x 1 matrix has no minor to expand, so it is handled apart.
  if (n == 1) {
    inv[0] = 1.0 / det;
    return true;
  }
  double minor[9];
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      int k = 0;
      for (int rr = 0; rr < n; ++rr)
        for (int cc = 0; cc < n; ++cc)
          if (rr != r && cc != c)
            minor[k++] = a[rr * n + cc];
      const double cofactor = CofactorDeterminant(minor, n - 1, n - 1);
      // The swapped indices do the transposing. For rows (4, 7) and (2, 6), det is 10; r = 0, c =
      // 1 has the minor 2, so -0.2 goes to inv[2], the second row's first entry.
      inv[c * n + r] = ((r + c) % 2 == 0 ? cofactor : -cofactor) / det;
    }
  return true;
}

// Gauss-Jordan inversion in place: step k exchanges the k-th unknown with the k-th right-hand
// side. Pivots are taken down the diagonal without row exchanges, so each must be nonzero when
// reached. On false, a is already partly overwritten.
bool Matrix::InvertLarge(double* a, int n)
{
  for (int k = 0; k < n; ++k) {
    const double p = a[k * n + k];
    if (Singular(p))
      return false;
    // Row k is scaled and negated first, so the update of the other rows is a plain addition.
    for (int j = 0; j < n; ++j)
      a[k * n + j] = -a[k * n + j] / p;
    for (int i = 0; i < n; ++i) {
      if (i == k)
        continue;
      // Column k is skipped in this loop because it must keep its old value until it is divided by
      // the pivot below.
      const double aik = a[i * n + k];
      for (int j = 0; j < n; ++j)
        if (j != k)
          a[i * n + j] += aik * a[k * n + j];
    }
    for (int i = 0; i < n; ++i)
      if (i != k)
        a[i * n + k] /= p;
    // Replaces the -1 that the row scaling left on the diagonal. Rows (2, 1) and (1, 1) become
    // (0.5, -0.5) and (0.5, 0.5) after the first step, then (1, -1) and (-1, 2).
    a[k * n + k] = 1.0 / p;
  }
  return true;
}

Matrix Matrix::Inverse() const
{
  Matrix m(rows_, columns_);
  m.Invert(*this, 1);
  return m;
}

// The shape tests look at this matrix, not at source, so it must already have the shape of source.
// Source may be this matrix itself.
void Matrix::Invert(const Matrix& source, int fatal)
{
  const int n = rows_;
  bool ok = size_ != 0 && rows_ == columns_;
  if (ok) {
    if (n <= 4) {
      // InvertSmall can't work in place, so inverting a matrix into itself reads from a copy;
      // otherwise the copy stays empty.
      const Matrix copy = this == &source ? source : Matrix();
      ok = InvertSmall(this == &source ? copy.values_ : source.values_, values_, n);
    } else {
      *this = source;
      ok = InvertLarge(values_, n);
    }
  }
  if (ok)
    return;
  // A failure that isn't fatal leaves a 0 x 0 matrix, which is how the caller can tell.
  if (!fatal) {
    Free();
    rows_ = columns_ = size_ = 0;
    return;
  }
  std::ostringstream text;
  if (size_ == 0)
    text << "Can't compute the inverse of a zero size Matrix";
  else if (rows_ != columns_)
    text << "Can't compute the inverse of a rectangular Matrix\n"
         << "\tnrows =" << rows_ << ", ncols =" << columns_;
  else
    text << "Inverse of a singular Matrix. Size = (" << n << " X " << n << ")";
  Fail(text);
}

double Matrix::Determinant() const
{
  if (size_ == 0)
    FatalError("Can't compute the determinant of a zero size Matrix");
  if (rows_ != columns_) {
    std::ostringstream text;
    text << "Can't compute the determinant of a rectangular Matrix\n"
         << "\tnrows =" << rows_ << ", ncols =" << columns_;
    Fail(text);
  }
  // The limit comes from the fixed minor buffer in CofactorDeterminant.
  if (rows_ > 4)
    FatalError("Not implemented yet determinant for a Matrix greater than 4");
  return CofactorDeterminant(values_, rows_, rows_);
}

// Builds a right-handed frame around the normal n, stored as columns: t1, t2, n, or n, t1, t2. n
// is not normalised here, so it must have unit length for the frame to be orthonormal.
void Matrix::LocalAxes(const ReaVec& n, bool normalFirst)
{
  Resize(3, 3);
  const double* nv = n.Data();
  // Within 1/64 of the third axis, the cross product with that axis would nearly vanish, so the
  // second axis serves as the helper instead.
  const bool alongThird = std::fabs(nv[0]) < 0.015625 && std::fabs(nv[1]) < 0.015625;
  const double aux[3] = {0.0, alongThird ? 1.0 : 0.0, alongThird ? 0.0 : 1.0};
  // t1 = aux x n. For n = (0, 0, 1), aux is (0, 1, 0), giving t1 = (1, 0, 0) and t2 = (0, 1, 0).
  double t1[3] = {aux[1] * nv[2] - aux[2] * nv[1], aux[2] * nv[0] - aux[0] * nv[2], aux[0] * nv[1] - aux[1] * nv[0]};
  const double norm = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1] + t1[2] * t1[2]);
  // A unit normal can't reach this, but a zero one does.
  if (norm == 0.0)
    FatalError("Division by zero.");
  for (double& t : t1)
    t /= norm;
  const double t2[3] = {nv[1] * t1[2] - nv[2] * t1[1], nv[2] * t1[0] - nv[0] * t1[2], nv[0] * t1[1] - nv[1] * t1[0]};
  const double* columns[3] = {t1, t2, nv};
  // A cyclic shift of the columns, which keeps the frame right-handed.
  if (normalFirst) {
    columns[0] = nv;
    columns[1] = t1;
    columns[2] = t2;
  }
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      (*this)(r + 1, c + 1) = columns[c][r];
}

void Matrix::LocalAxesNormalZ(const ReaVec& n)
{
  LocalAxes(n, false);
}
void Matrix::LocalAxesNormalX(const ReaVec& n)
{
  LocalAxes(n, true);
}

}  // namespace fluvane
