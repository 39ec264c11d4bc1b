/*
 * Computes with transposed matrices while their elements stay in the row order of the stored
 * matrix S. A view either borrows the elements of S or owns a buffer, and owner_ decides whether
 * an operation may write in place or must copy first. Operations between views work directly on
 * stored elements and yield owning views, whereas those with a Matriu yield a plain result in
 * normal order.
 */
#include "strakon/base/matriutransp.h"

#include <algorithm>
#include <utility>

#include "strakon/base/heap.h"
#include "strakon/base/matriuchecks.h"
#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"

namespace strakon {

using namespace matriuchecks;

MatriuT MatriuTransp::operator*(const Matriu& b) const
{
  CheckProduct(Product::B, {Rows(), Cols()}, size_, {b.nrows_, b.ncols_}, b.size_);
  MatriuT r(Rows(), b.ncols_);
  std::fill(r.data_.get(), r.data_.get() + r.size_, 0.0);
  // Adds up, for each k, the products of row k of S with row k of b, so both operands are read
  // along their rows. The check has made nrows_ equal to b.nrows_.
  for (int32_t k = 0; k < nrows_; k++) {
    const double* sk = data_ + int64_t(k) * ncols_;
    const double* bk = b.data_.get() + int64_t(k) * b.ncols_;
    for (int32_t i = 0; i < ncols_; i++) {
      double* ri = r.data_.get() + int64_t(i) * b.ncols_;
      for (int32_t j = 0; j < b.ncols_; j++)
        ri[j] += sk[i] * bk[j];
    }
  }
  return r;
}

MatriuTransp MatriuTransp::operator*(const MatriuTransp& w) const
{
  CheckProduct(Product::D, {Rows(), Cols()}, size_, {w.Rows(), w.Cols()}, w.size_);
  // The stored matrix of V·W = Sᵀ·Rᵀ is R·S.
  MatriuTransp v;
  // With S stored 2 x 3 and R stored 4 x 2, the stored result is 4 x 3 and the view stands for a 3
  // x 4 matrix.
  v.nrows_ = w.nrows_;
  v.ncols_ = ncols_;
  v.size_ = HeapCount(int64_t(w.nrows_) * ncols_);
  v.Own(HeapAlloc<double>(v.size_));
  MultiplyStored(w.data_, data_, w.nrows_, w.ncols_, ncols_, v.data_);
  return v;
}
// ---- transposed views

MatriuTransp::MatriuTransp(MatriuTransp&& other) noexcept
{
  *this = std::move(other);
}

MatriuTransp& MatriuTransp::operator=(MatriuTransp&& other) noexcept
{
  // On self-assignment the reset below would wipe the view's own shape and pointer.
  if (this != &other) {
    nrows_ = other.nrows_, ncols_ = other.ncols_, size_ = other.size_, owner_ = other.owner_;
    data_ = other.data_;
    owned_ = std::move(other.owned_);
    other.nrows_ = other.ncols_ = other.size_ = other.owner_ = 0;
    other.data_ = nullptr;
  }
  return *this;
}

MatriuTransp::~MatriuTransp() = default;

// Leaves the counts alone: the caller must set them to match the buffer.
void MatriuTransp::Own(HeapArray<double> buffer)
{
  owned_ = std::move(buffer);
  data_ = owned_.get();
  owner_ = 1;
}

MatriuT MatriuTransp::Evaluate() const
{
  MatriuT r(ncols_, nrows_);
  // The result has nrows_ columns, hence that stride. For a stored 2 x 3 matrix, the element at
  // index 1 (row 0, column 1) moves to 1 * 2 + 0 = 2.
  for (int32_t i = 0; i < nrows_; i++)
    for (int32_t j = 0; j < ncols_; j++)
      r.data_[int64_t(j) * nrows_ + i] = data_[int64_t(i) * ncols_ + j];
  return r;
}

// Transposing the view gives back S itself, so the elements keep their order and an owned buffer
// can be handed over without copying.
MatriuT MatriuTransp::Transpose()
{
  MatriuT r;
  if (owner_) {
    // The stored elements pass to the result; the view keeps looking at them.
    r.nrows_ = nrows_, r.ncols_ = ncols_, r.size_ = size_, r.data_ = std::move(owned_);
    // With the flag at 0, a later operation on this view copies first and does not write into the
    // result's elements.
    owner_ = 0;
    return r;
  }
  r.Allocate(nrows_, ncols_);
  std::copy(data_, data_ + size_, r.data_.get());
  return r;
}

MatriuTransp MatriuTransp::OwnedCopy() const
{
  MatriuTransp v;
  v.nrows_ = nrows_, v.ncols_ = ncols_, v.size_ = size_;
  v.Own(HeapAlloc<double>(size_));
  std::copy(data_, data_ + size_, v.data_);
  return v;
}

template <typename Op>
MatriuTransp MatriuTransp::ApplyInPlace(Op op) &&
{
  // An owned buffer moves into r and leaves this view empty, so the loop must take its count from
  // r. A borrowed one is copied, because S belongs to someone else.
  MatriuTransp r = owner_ ? std::move(*this) : OwnedCopy();
  for (int32_t k = 0; k < r.size_; k++)
    r.data_[k] = op(k, r.data_[k]);
  return r;
}

MatriuTransp MatriuTransp::operator+(const MatriuTransp& w) &&
{
  // Equal view shapes mean equal stored shapes, so elements with the same index correspond and no
  // transposition is needed. The check runs before the move empties this view.
  CheckSameShape(AddTest, {Rows(), Cols()}, size_, {w.Rows(), w.Cols()}, w.size_);
  MatriuTransp r = owner_ ? std::move(*this) : OwnedCopy();
  for (int32_t k = 0; k < r.size_; k++)
    r.data_[k] += w.data_[k];
  return r;
}

MatriuTransp MatriuTransp::operator-(const MatriuTransp& w) &&
{
  CheckSameShape(SubtractTest, {Rows(), Cols()}, size_, {w.Rows(), w.Cols()}, w.size_);
  MatriuTransp r = owner_ ? std::move(*this) : OwnedCopy();
  for (int32_t k = 0; k < r.size_; k++)
    r.data_[k] -= w.data_[k];
  return r;
}

MatriuTransp MatriuTransp::operator+(const MatriuTransp& w) const&
{
  // The copy is a temporary, so this picks the && overload, which finds an owned buffer and works
  // in it without a second copy. The const& overloads below do the same.
  return OwnedCopy() + w;
}
MatriuTransp MatriuTransp::operator-(const MatriuTransp& w) const&
{
  return OwnedCopy() - w;
}
MatriuTransp MatriuTransp::operator+(double s) const&
{
  return OwnedCopy() + s;
}
MatriuTransp MatriuTransp::operator-(double s) const&
{
  return OwnedCopy() - s;
}
MatriuTransp MatriuTransp::operator*(double s) const&
{
  return OwnedCopy() * s;
}
MatriuTransp MatriuTransp::operator/(double s) const&
{
  return OwnedCopy() / s;
}

MatriuTransp MatriuTransp::operator+(double s) &&
{
  FatalIfEmpty(size_, "Can't add ", s, " to a zero size Matriu");
  return std::move(*this).ApplyInPlace([s](int32_t, double x) { return x + s; });
}

MatriuTransp MatriuTransp::operator-(double s) &&
{
  FatalIfEmpty(size_, "Can't substract ", s, " to a zero size Matriu");
  return std::move(*this).ApplyInPlace([s](int32_t, double x) { return x - s; });
}

MatriuTransp MatriuTransp::operator*(double s) &&
{
  FatalIfEmpty(size_, "Can't multiply by ", s, " a zero size Matriu");
  return std::move(*this).ApplyInPlace([s](int32_t, double x) { return x * s; });
}

MatriuTransp MatriuTransp::operator/(double s) &&
{
  // Division has its own check, which also refuses a zero scalar and does so before looking at the
  // size.
  CheckDivisor(s, size_);
  return std::move(*this).ApplyInPlace([s](int32_t, double x) { return x / s; });
}

// Changes the view itself and returns it, unlike the binary operators. A borrowing view first
// takes its own copy, so S keeps its signs.
MatriuTransp& MatriuTransp::operator-()
{
  FatalIfEmpty(size_, "Can't change sign a zero size Matriu");
  if (!owner_)
    *this = OwnedCopy();
  for (int32_t k = 0; k < size_; k++)
    data_[k] = -data_[k];
  return *this;
}

MatriuT MatriuTransp::operator-(const Matriu& a) const
{
  CheckSameShape(SubtractTest, {Rows(), Cols()}, size_, {a.nrows_, a.ncols_}, a.size_);
  MatriuT r(a.nrows_, a.ncols_);
  // The two operands are stored in different orders, so they are matched by row and column and not
  // by a running index.
  for (int32_t i = 1; i <= a.nrows_; i++)
    for (int32_t j = 1; j <= a.ncols_; j++)
      r(i, j) = (*this)(i, j) - a(i, j);
  return r;
}

MatriuT MatriuTransp::operator-(MatriuT&& t) const
{
  CheckSameShape(SubtractTest, {Rows(), Cols()}, size_, {t.nrows_, t.ncols_}, t.size_);
  // t is the right operand and also receives the result, which saves an allocation.
  for (int32_t i = 1; i <= t.nrows_; i++)
    for (int32_t j = 1; j <= t.ncols_; j++)
      t(i, j) = (*this)(i, j) - t(i, j);
  return std::move(t);
}

}  // namespace strakon
