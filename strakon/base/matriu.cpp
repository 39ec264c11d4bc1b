/*
 * Keeps a matrix of doubles row by row in one owned buffer and implements its arithmetic,
 * products, joins, reductions and file output. Allocate sets the buffer, the row and column counts
 * and the total size together, and Adopt moves all four out of a temporary. Element-wise operators
 * check the shapes and then go through Apply or Update by flat index; a transposed operand is read
 * by row and column instead, because its elements lie in another order. Failed checks end in
 * FatalMessage, so the loops behind them test nothing again.
 */
#include "strakon/base/matriu.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "strakon/base/heap.h"
#include "strakon/base/matriuchecks.h"
#include "strakon/base/messages.h"

namespace strakon {

using namespace matriuchecks;

namespace {

// at(l, k) delivers element k of line l, so one loop serves rows and columns alike.
template <class At>
double LargestLineSum(int32_t lines, int32_t length, At at)
{
  double best = 0.0;
  for (int32_t l = 1; l <= lines; l++) {
    double s = 0.0;
    for (int32_t k = 1; k <= length; k++)
      s += at(l, k);
    best = std::max(best, s);
  }
  return best;
}

}  // namespace

// ---- construction, assignment, shape

void Matriu::Allocate(int32_t r, int32_t c)
{
  int32_t n = ElementCount(r, c);
  // The elements are unset afterwards; each caller has to fill them. The size fields follow the
  // allocation, so they describe a buffer that exists.
  data_ = HeapAlloc<double>(n);
  nrows_ = r;
  ncols_ = c;
  size_ = n;
}

Matriu::Matriu(int32_t r, int32_t c)
{
  // The product needs 64 bits: 65536 by 65536 is 4294967296, which 32 bits would cut to 0.
  if (r < 0 || c < 0 || int64_t(r) * c > INT32_MAX)
    FatalMessage("Can't create a Matriu of size ", r, ",", c);
  Allocate(r, c);
}

Matriu::Matriu(const Matriu& other)
{
  Allocate(other.nrows_, other.ncols_);
  std::copy(other.data_.get(), other.data_.get() + size_, data_.get());
}

Matriu::Matriu(Matriu&& other) noexcept
{
  Adopt(other);
}

Matriu::Matriu(MatriuT&& other) noexcept
{
  Adopt(other);
}

// A vector becomes a matrix of one column.
Matriu::Matriu(const ReaVec3& v)
{
  Allocate(v.Count(), 1);
  std::copy(v.Data(), v.Data() + size_, data_.get());
}

Matriu::Matriu(const ReaVec& v)
{
  Allocate(v.Length(), 1);
  std::copy(v.Data(), v.Data() + size_, data_.get());
}

Matriu::~Matriu() = default;

// The source is left as an empty matrix of zero rows and columns. Self-adoption would clear the
// sizes, so the move assignment excludes it.
void Matriu::Adopt(Matriu& other) noexcept
{
  nrows_ = other.nrows_;
  ncols_ = other.ncols_;
  size_ = other.size_;
  data_ = std::move(other.data_);
  other.nrows_ = other.ncols_ = other.size_ = 0;
}

Matriu& Matriu::operator=(const Matriu& other)
{
  if (this == &other)
    return *this;
  // The element count decides, not the shape: a 3 by 4 buffer can take a 2 by 6 matrix without a
  // new allocation.
  if (size_ != other.size_ || !data_)
    data_ = HeapAlloc<double>(other.size_);
  nrows_ = other.nrows_;
  ncols_ = other.ncols_;
  size_ = other.size_;
  std::copy(other.data_.get(), other.data_.get() + size_, data_.get());
  return *this;
}

Matriu& Matriu::operator=(Matriu&& other) noexcept
{
  if (this != &other)
    Adopt(other);
  return *this;
}

Matriu& Matriu::operator=(MatriuT&& other) noexcept
{
  // Without the cast the named argument would be an lvalue and its elements would be copied.
  return *this = static_cast<Matriu&&>(other);
}

Matriu& Matriu::operator=(double s)
{
  if (size_ == 0)
    FatalMessage("Can't fill with ", s, " a zero size Matriu");
  std::fill(data_.get(), data_.get() + size_, s);
  return *this;
}

void Matriu::Resize(int32_t r, int32_t c)
{
  if (r < 0 || c < 0)
    FatalMessage("Can't redimension to a negative values");
  int32_t n = ElementCount(r, c);
  // An equal count keeps the buffer and its values in storage order: rows {1, 2, 3} and {4, 5, 6}
  // resized to 3 by 2 read {1, 2}, {3, 4}, {5, 6}. Another count gives a fresh buffer whose
  // elements are unset.
  if (n != size_ || !data_) {
    data_ = HeapAlloc<double>(n);
    size_ = n;
  }
  nrows_ = r;
  ncols_ = c;
}

MatriuT Matriu::Identity(int32_t n)
{
  if (n < 1)
    FatalMessage("Can't construct an identity Matriu of size ", n);
  MatriuT m(n, n);
  // The whole matrix is cleared first, since the constructor leaves it unset and the loop writes
  // the diagonal alone.
  m = 0.0;
  for (int32_t i = 1; i <= n; i++)
    m(i, i) = 1.0;
  return m;
}
// ---- element-wise arithmetic

template <typename Op>
MatriuT Matriu::Apply(Op op) const
{
  MatriuT r(nrows_, ncols_);
  // The operation also receives the flat index k, with which it can fetch the matching element of
  // a second operand.
  for (int32_t k = 0; k < size_; k++)
    r.data_[k] = op(k, data_[k]);
  return r;
}

template <typename Op>
Matriu& Matriu::Update(Op op)
{
  // Each element is read before it is written, so a matrix may be added to or subtracted from
  // itself.
  for (int32_t k = 0; k < size_; k++)
    data_[k] = op(k, data_[k]);
  return *this;
}

void Matriu::CheckNotEmpty(const char* what) const
{
  if (size_ == 0)
    FatalMessage(what);
}

MatriuT Matriu::operator+(const Matriu& b) const
{
  CheckSameShape(AddTest, {nrows_, ncols_}, size_, {b.nrows_, b.ncols_}, b.size_);
  return Apply([&b](int32_t k, double x) { return x + b.data_[k]; });
}

MatriuT Matriu::operator-(const Matriu& b) const
{
  CheckSameShape(SubtractTest, {nrows_, ncols_}, size_, {b.nrows_, b.ncols_}, b.size_);
  return Apply([&b](int32_t k, double x) { return x - b.data_[k]; });
}

MatriuT Matriu::operator+(const MatriuTransp& v) const
{
  CheckSameShape(AddTest, {nrows_, ncols_}, size_, {v.Rows(), v.Cols()}, v.size_);
  // The view keeps the elements in the order of the matrix it transposes, so equal flat indexes
  // would pair the wrong elements.
  MatriuT r(nrows_, ncols_);
  for (int32_t i = 1; i <= nrows_; i++)
    for (int32_t j = 1; j <= ncols_; j++)
      r(i, j) = (*this)(i, j) + v(i, j);
  return r;
}

// Writes the difference into the temporary's own buffer and passes that on, so no matrix is
// allocated. Element k needs nothing but element k of both operands.
MatriuT Matriu::operator-(MatriuT&& t) const
{
  CheckSameShape(SubtractTest, {nrows_, ncols_}, size_, {t.nrows_, t.ncols_}, t.size_);
  for (int32_t k = 0; k < size_; k++)
    t.data_[k] = data_[k] - t.data_[k];
  return std::move(t);
}

MatriuT Matriu::operator+(double s) const
{
  // FatalIfEmpty rather than CheckNotEmpty, because the message includes the value of s.
  FatalIfEmpty(size_, "Can't add ", s, " to a zero size Matriu");
  return Apply([s](int32_t, double x) { return x + s; });
}

MatriuT Matriu::operator-(double s) const
{
  FatalIfEmpty(size_, "Can't subtract ", s, " from a zero size Matriu");
  return Apply([s](int32_t, double x) { return x - s; });
}

MatriuT Matriu::operator-() const
{
  CheckNotEmpty("Can't change sign a zero size Matriu");
  return Apply([](int32_t, double x) { return -x; });
}

MatriuT Matriu::operator*(double s) const
{
  FatalIfEmpty(size_, "Can't multiply by ", s, " a zero size Matriu");
  return Apply([s](int32_t, double x) { return x * s; });
}

MatriuT operator*(double s, const Matriu& a)
{
  return a * s;
}

MatriuT Matriu::operator/(double s) const
{
  CheckDivisor(s, size_);
  return Apply([s](int32_t, double x) { return x / s; });
}

Matriu& Matriu::operator+=(const Matriu& b)
{
  // An empty receiver takes over the shape and values of b, so a sum can start from a default
  // matrix. Subtraction has no such case.
  if (size_ == 0 && b.size_ != 0)
    return *this = b;
  CheckSameShape(AddTest, {nrows_, ncols_}, size_, {b.nrows_, b.ncols_}, b.size_);
  return Update([&b](int32_t k, double x) { return x + b.data_[k]; });
}

Matriu& Matriu::operator-=(const Matriu& b)
{
  CheckSameShape(SubtractTest, {nrows_, ncols_}, size_, {b.nrows_, b.ncols_}, b.size_);
  return Update([&b](int32_t k, double x) { return x - b.data_[k]; });
}

Matriu& Matriu::operator+=(const MatriuTransp& v)
{
  CheckSameShape(AddTest, {nrows_, ncols_}, size_, {v.Rows(), v.Cols()}, v.size_);
  for (int32_t i = 1; i <= nrows_; i++)
    for (int32_t j = 1; j <= ncols_; j++)
      (*this)(i, j) += v(i, j);
  return *this;
}

Matriu& Matriu::operator-=(const MatriuTransp& v)
{
  CheckSameShape(SubtractTest, {nrows_, ncols_}, size_, {v.Rows(), v.Cols()}, v.size_);
  for (int32_t i = 1; i <= nrows_; i++)
    for (int32_t j = 1; j <= ncols_; j++)
      (*this)(i, j) -= v(i, j);
  return *this;
}

Matriu& Matriu::operator+=(double s)
{
  FatalIfEmpty(size_, "Can't add ", s, " to a zero size Matriu");
  return Update([s](int32_t, double x) { return x + s; });
}

Matriu& Matriu::operator-=(double s)
{
  FatalIfEmpty(size_, "Can't subtract ", s, " from a zero size Matriu");
  return Update([s](int32_t, double x) { return x - s; });
}

Matriu& Matriu::operator*=(double s)
{
  FatalIfEmpty(size_, "Can't multiply by ", s, " a zero size Matriu");
  return Update([s](int32_t, double x) { return x * s; });
}

Matriu& Matriu::operator/=(double s)
{
  CheckDivisor(s, size_);
  return Update([s](int32_t, double x) { return x / s; });
}

// Clears elements whose magnitude is at most t: with t = 0.5, {0.5, -0.2, 0.7} becomes {0, 0,
// 0.7}. A NaN fails the comparison and stays.
void Matriu::scorn(double t)
{
  CheckNotEmpty("Can't scorn a zero size Matriu");
  Update([t](int32_t, double x) { return std::fabs(x) <= t ? 0.0 : x; });
}

// ---- products

MatriuT Matriu::operator*(const Matriu& b) const
{
  CheckProduct(Product::A, {nrows_, ncols_}, size_, {b.nrows_, b.ncols_}, b.size_);
  MatriuT r(nrows_, b.ncols_);
  // The three counts are the rows, the common length and the columns: 2 by 3 times 3 by 4 fills a
  // 2 by 4 result.
  MultiplyStored(data_.get(), b.data_.get(), nrows_, ncols_, b.ncols_, r.data_.get());
  return r;
}
// The fields of w describe the untransposed matrix, so w.nrows_ is the number of columns of the
// view. Element (i, j) is then the product of row i here with stored row j there; both lie
// contiguous in memory and no transposed copy is needed.
MatriuT Matriu::operator*(const MatriuTransp& w) const
{
  CheckProduct(Product::C, {nrows_, ncols_}, size_, {w.Rows(), w.Cols()}, w.size_);
  MatriuT r(nrows_, w.nrows_);
  for (int32_t i = 0; i < nrows_; i++)
    for (int32_t j = 0; j < w.nrows_; j++) {
      const double* ai = data_.get() + int64_t(i) * ncols_;
      const double* sj = w.data_ + int64_t(j) * w.ncols_;
      double s = 0.0;
      for (int32_t k = 0; k < ncols_; k++)
        s += ai[k] * sj[k];
      r.data_[int64_t(i) * r.ncols_ + j] = s;
    }
  return r;
}

ReaVec3 Matriu::operator*(const ReaVec3& v) const
{
  ReaVec3 r;
  // A 4 by 4 matrix applied to three components multiplies by its upper left 3 by 3 part and adds
  // column 4; row 4 is not used. With a unit upper part and 10, 0, 0 in column 4, (1, 2, 3)
  // becomes (11, 2, 3).
  if (nrows_ == 4 && ncols_ == 4 && v.Count() == 3) {
    r.SetCount(3);
    for (int32_t i = 1; i <= 3; i++)
      r[i - 1] = (*this)(i, 1) * v[0] + (*this)(i, 2) * v[1] + (*this)(i, 3) * v[2] + (*this)(i, 4);
    return r;
  }
  // The length of v must match the columns, and a result of four or more rows is refused; the
  // ReaVec overload accepts such results.
  if (ncols_ != v.Count() || nrows_ >= 4)
    FatalMessage("error in ReaVecT  operator *. No correct size (file Matriu.cc A)\n");
  r.SetCount(nrows_);
  for (int32_t i = 1; i <= nrows_; i++) {
    double s = 0.0;
    for (int32_t k = 1; k <= ncols_; k++)
      s += (*this)(i, k) * v[k - 1];
    r[i - 1] = s;
  }
  return r;
}

ReaVecT Matriu::operator*(const ReaVec& v) const
{
  // Same rule as for ReaVec3; this case must come before the size check, which would reject 4
  // columns against 3 values.
  if (nrows_ == 4 && ncols_ == 4 && v.Length() == 3) {
    ReaVecT r(3);
    for (int32_t i = 1; i <= 3; i++)
      r[i - 1] = (*this)(i, 1) * v[0] + (*this)(i, 2) * v[1] + (*this)(i, 3) * v[2] + (*this)(i, 4);
    return r;
  }
  if (ncols_ != v.Length())
    FatalMessage("error in ReaVecT  operator *. No correct size(file Matriu.cc B)\n");
  ReaVecT r(nrows_);
  for (int32_t i = 0; i < nrows_; i++) {
    const double* ai = data_.get() + int64_t(i) * ncols_;
    double s = 0.0;
    for (int32_t k = 0; k < ncols_; k++)
      s += ai[k] * v[k];
    r[i] = s;
  }
  return r;
}

// ---- transposition, parts and joins

MatriuTransp Matriu::Transposed() const
{
  MatriuTransp v;
  // The counts are stored unswapped; the view exchanges them when it is read.
  v.nrows_ = nrows_;
  v.ncols_ = ncols_;
  v.size_ = size_;
  // Marks the buffer as borrowed, so the view is valid just as long as this matrix keeps its
  // buffer.
  v.owner_ = 0;
  v.data_ = data_.get();
  return v;
}

Matriu Matriu::TransposeCopy() const
{
  // Evaluate writes the elements out in their new order, which makes the result independent of
  // this matrix.
  return Matriu(Transposed().Evaluate());
}

// Both ends are inclusive and count from 1: rows 2 to 3 and columns 1 to 4 give a 2 by 4 matrix.
// An empty range is refused.
MatriuT Matriu::subMatriu(int32_t r1, int32_t r2, int32_t c1, int32_t c2) const
{
  if (r1 < 1 || c1 < 1 || r2 > nrows_ || c2 > ncols_ || r1 > r2 || c1 > c2)
    FatalMessage("subMatriu incorrect size :\n", "\tMatriu size nrows=", nrows_, ", ncols=", ncols_, "\n",
                 "\tsubMatriu start: row=", r1, ", col=", c1, ", end: row=", r2, ", col=", c2);
  MatriuT r(r2 - r1 + 1, c2 - c1 + 1);
  // The elements of a row are adjacent, so each row is copied as one stretch; the + 1 makes the
  // inclusive end column the past-the-end pointer.
  for (int32_t i = r1; i <= r2; i++)
    std::copy(&(*this)(i, c1), &(*this)(i, c2) + 1, &r(i - r1 + 1, 1));
  return r;
}

// Puts b with its first element at (row, col) and grows the matrix when b reaches beyond it,
// filling the new area with zeros. A 2 by 2 matrix entered at (3, 3) of another 2 by 2 gives 4
// rows, as 3 + 2 - 1 = 4, and likewise 4 columns.
void Matriu::EnterSubMatriu(int32_t row, int32_t col, const Matriu& b)
{
  if (row < 1 || col < 1)
    FatalMessage("subMatriu incorrect size :\n", "\tMatriu size nrows=", nrows_, ", ncols=", ncols_, "\n",
                 "\tsubMatriu start: row=", row, ", col=", col, ", end: row=", int64_t(row) + b.nrows_ - 1,
                 ", col=", int64_t(col) + b.ncols_ - 1);
  // Entering a matrix into itself works from a copy, because its buffer may be replaced and its
  // elements overwritten below.
  const Matriu source = this == &b ? Matriu(b) : Matriu();
  const Matriu& src = this == &b ? source : b;
  // Computed in 64 bits so that a large row or column is caught by the limit below instead of
  // overflowing.
  int64_t r = std::max<int64_t>(nrows_, int64_t(row) + src.nrows_ - 1);
  int64_t c = std::max<int64_t>(ncols_, int64_t(col) + src.ncols_ - 1);
  if (r != nrows_ || c != ncols_) {
    if (r > INT32_MAX || c > INT32_MAX)
      FatalMessage("Not space available on heap");
    Matriu grown;
    grown.Allocate(static_cast<int32_t>(r), static_cast<int32_t>(c));
    std::fill(grown.data_.get(), grown.data_.get() + grown.size_, 0.0);
    // Copied row by row because the width may have changed; one block copy would shift each row
    // after the first.
    for (int32_t i = 1; i <= nrows_; i++)
      std::copy(&(*this)(i, 1), &(*this)(i, 1) + ncols_, &grown(i, 1));
    *this = std::move(grown);
  }
  for (int32_t i = 1; i <= src.nrows_; i++)
    std::copy(&src(i, 1), &src(i, 1) + src.ncols_, &(*this)(row + i - 1, col));
}

ReaVec3 Matriu::Column(int32_t j) const
{
  // The column has to fit into the fixed capacity of a ReaVec3.
  if (nrows_ > ReaVec3::Capacity || j < 1 || j > ncols_)
    FatalMessage("Can't give column ", j, " of a Matriu of size ", nrows_, ",", ncols_, " as a ReaVec3");
  ReaVec3 v;
  v.SetCount(nrows_);
  for (int32_t i = 1; i <= nrows_; i++)
    v[i - 1] = (*this)(i, j);
  return v;
}

MatriuT Matriu::ConcatHorizontal(const Matriu& a, const Matriu& b)
{
  if (b.size_ == 0)
    FatalMessage("Can't concatenate a zero size Matriu");
  if (a.nrows_ != 0 && a.nrows_ != b.nrows_)
    DimensionError("Horizontal concatenation with diferent number of rows\n", {a.nrows_, a.ncols_},
                   {b.nrows_, b.ncols_});
  // An operand without rows adds no elements, only its columns.
  MatriuT r(b.nrows_, HeapCount(int64_t(a.ncols_) + b.ncols_));
  // The zeros remain where a has columns but no rows: 0 by 2 joined with 2 by 3 gives 2 by 5 with
  // the first two columns zero.
  std::fill(r.data_.get(), r.data_.get() + r.size_, 0.0);
  for (int32_t i = 1; i <= b.nrows_; i++) {
    // Without rows a has no element to take the address of.
    if (a.nrows_ != 0)
      std::copy(&a(i, 1), &a(i, 1) + a.ncols_, &r(i, 1));
    std::copy(&b(i, 1), &b(i, 1) + b.ncols_, &r(i, a.ncols_ + 1));
  }
  return r;
}

MatriuT Matriu::ConcatVertical(const Matriu& a, const Matriu& b)
{
  if (b.size_ == 0)
    FatalMessage("Can't concatenate a zero size Matriu");
  if (a.ncols_ != 0 && a.ncols_ != b.ncols_)
    DimensionError("Vertical concatenation with diferent number of columns\n", {a.nrows_, a.ncols_},
                   {b.nrows_, b.ncols_});
  // An operand without columns adds no elements, only its rows.
  MatriuT r(HeapCount(int64_t(a.nrows_) + b.nrows_), b.ncols_);
  std::fill(r.data_.get(), r.data_.get() + r.size_, 0.0);
  // Both parts have the width of the result, so their whole buffers can follow one another. An a
  // without columns copies nothing and its rows stay zero.
  std::copy(a.data_.get(), a.data_.get() + a.size_, r.data_.get());
  std::copy(b.data_.get(), b.data_.get() + b.size_, &r(a.nrows_ + 1, 1));
  return r;
}

// ---- comparisons and reductions

int Matriu::operator==(const Matriu& b) const
{
  return IsEqual(*this, b, 0.0);
}

int Matriu::IsEqual(const Matriu& a, const Matriu& b, double t)
{
  if (a.nrows_ != b.nrows_ || a.ncols_ != b.ncols_)
    return 0;
  for (int32_t k = 0; k < a.size_; k++)
    if (!(a.data_[k] == b.data_[k] || std::fabs(a.data_[k] - b.data_[k]) <= t))
      return 0;
  return 1;
}

int Matriu::IsZero() const
{
  // An empty matrix does not count as zero.
  return size_ != 0 && std::all_of(data_.get(), data_.get() + size_, [](double x) { return x == 0.0; });
}

double Matriu::trace() const
{
  CheckNotEmpty("Can't compute the trace of a zero size Matriu");
  if (nrows_ != ncols_)
    FatalMessage("Can't compute the trace of a non square Matriu");
  double s = 0.0;
  for (int32_t i = 1; i <= nrows_; i++)
    s += (*this)(i, i);
  return s;
}

double Matriu::rowNorm() const
{
  CheckNotEmpty("Can't compute the rowNorm of a zero size Matriu");
  return LargestLineSum(nrows_, ncols_, [this](int32_t i, int32_t j) { return (*this)(i, j); });
}

double Matriu::colNorm() const
{
  CheckNotEmpty("Can't compute the colNorm of a zero size Matriu");
  // The line is now the column, so the function takes j first and swaps the two for the element
  // access.
  return LargestLineSum(ncols_, nrows_, [this](int32_t j, int32_t i) { return (*this)(i, j); });
}

double Matriu::sumSquare() const
{
  CheckNotEmpty("Can't compute the sumSquare of a zero size Matriu");
  double s = 0.0;
  for (int32_t k = 0; k < size_; k++)
    s += data_[k] * data_[k];
  return s;
}

double Matriu::sumAbsVal() const
{
  CheckNotEmpty("Can't compute the sumAbsVal of a zero size Matriu");
  double s = 0.0;
  for (int32_t k = 0; k < size_; k++)
    s += std::fabs(data_[k]);
  return s;
}

double Matriu::maxAbsVal() const
{
  CheckNotEmpty("Can't compute the maxAbsVal of a zero size Matriu");
  double best = 0.0;
  // A NaN is passed over, because std::max keeps best when the comparison with it is false.
  for (int32_t k = 0; k < size_; k++)
    best = std::max(best, std::fabs(data_[k]));
  return best;
}

// ---- output and files

std::ostream& Matriu::Print(std::ostream& os) const
{
  if (size_ == 0)
    return os << "\n\t(Zero size Matriu)\n";
  // The three spaces match the width of the row label, so the column numbers stand over their
  // columns.
  os << "\n   ";
  for (int32_t j = 1; j <= ncols_; j++)
    StreamPrintf(os, "%10i ", j);
  for (int32_t i = 1; i <= nrows_; i++) {
    os << "\n";
    os.flush();
    StreamPrintf(os, "%2i ", i);
    for (int32_t j = 1; j <= ncols_; j++)
      StreamPrintf(os, "%10g ", (*this)(i, j));
  }
  os << "\n";
  return os.flush();
}

int32_t Matriu::WriteBinary(std::FILE* f) const
{
  if (size_ < 1)
    FatalMessage("error: can't write 0x0 matrix\n");
  // Returns the number of doubles written, so fewer than rows times columns means a failure. The
  // shape is not stored; whoever reads the data has to know it.
  return static_cast<int32_t>(std::fwrite(data_.get(), sizeof(double), size_, f));
}

void Matriu::ReadBinary(std::FILE*)
{
  FatalMessage("error: Function 'ReadBinary' should not be used\n");
}

void Matriu::WriteAscii(std::FILE* f) const
{
  if (size_ < 1)
    FatalMessage("error: can't ascii write 0x0 matrix\n");
  for (int32_t i = 1; i <= nrows_; i++) {
    for (int32_t j = 1; j <= ncols_; j++)
      std::fprintf(f, "%lf  ", (*this)(i, j));
    std::fputs("\n", f);
  }
}

void Matriu::ReadAscii(std::FILE* f)
{
  if (size_ < 1)
    FatalMessage("error: can't ascii read 0x0 matrix\n");
  // The matrix must already have its shape, as the values are read row by row into the existing
  // elements. Reading stops at the first item that is not a number or at the end of the file, and
  // the remaining elements keep their values.
  for (int32_t k = 0; k < size_; k++)
    if (std::fscanf(f, "%lf", &data_[k]) != 1)
      break;
}

}  // namespace strakon
