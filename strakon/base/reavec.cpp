/*
 * Manages the storage of the heap vector: construction, copying, moving, resizing and conversion
 * from small vectors and one-column matrices. The length and the buffer must change together,
 * which Reallocate does for copies and Adopt for moves. Arithmetic inherited from RealVector
 * produces a ReaVecT, whose buffer then passes to the receiving vector through Adopt. The ReaVecT
 * overloads at the end let chained operations on a temporary reuse that same buffer.
 */
#include "strakon/base/reavec.h"

#include <cmath>
#include <algorithm>
#include <functional>

#include "strakon/base/heap.h"
#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/base/reavec3.h"

namespace strakon {

ReaVec::ReaVec(int32_t n)
{
  if (n < 0)
    FatalMessage("Can't create a vector of size ", n);
  data_ = HeapAlloc<double>(n);
  length_ = n;
}

ReaVec::ReaVec(const ReaVec& other) : length_(other.length_)
{
  data_ = HeapAlloc<double>(length_);
  std::copy(other.data_.get(), other.data_.get() + length_, data_.get());
}

ReaVec::ReaVec(ReaVec&& other) noexcept
{
  Adopt(other);
}

ReaVec::ReaVec(ReaVecT&& other) noexcept
{
  Adopt(other);
}

ReaVec::ReaVec(const ReaVec3& v)
{
  *this = v;
}

ReaVec::~ReaVec() = default;

// Zeroes the source's length so that it no longer claims elements whose buffer has gone. Must not
// be called with the vector itself, since that would zero its own length.
void ReaVec::Adopt(ReaVec& other) noexcept
{
  length_ = other.length_;
  data_ = std::move(other.data_);
  other.length_ = 0;
}

// Does not preserve the elements, so callers overwrite them all. An equal length keeps the present
// buffer, and pointers from Data() then stay valid.
void ReaVec::Reallocate(int32_t n)
{
  if (n == length_ && data_)
    return;
  data_ = HeapAlloc<double>(n);
  length_ = n;
}

ReaVec& ReaVec::operator=(const ReaVec& other)
{
  if (this == &other)
    return *this;
  Reallocate(other.length_);
  std::copy(other.data_.get(), other.data_.get() + length_, data_.get());
  return *this;
}

ReaVec& ReaVec::operator=(ReaVec&& other) noexcept
{
  if (this != &other)
    Adopt(other);
  return *this;
}

ReaVec& ReaVec::operator=(ReaVecT&& other) noexcept
{
  // The cast selects the ReaVec&& overload; passing on a ReaVecT&& would call this same operator
  // again without end.
  return *this = static_cast<ReaVec&&>(other);
}

// Fills the existing elements and never changes the length, so an empty vector is a fatal error.
ReaVec& ReaVec::operator=(double x)
{
  if (length_ == 0)
    FatalMessage("Can't fill with ", x, " a zero length vector.");
  std::fill(data_.get(), data_.get() + length_, x);
  return *this;
}

ReaVec& ReaVec::operator=(const ReaVec3& v)
{
  Reallocate(v.Count());
  for (int32_t i = 0; i < length_; i++)
    data_[i] = v[i];
  return *this;
}

// Keeps the leading elements and fills only new ones: going from 3 to 5 copies three and sets
// indices 3 and 4, while going from 5 to 2 copies two and fills none.
void ReaVec::Resize(int32_t n, double fill)
{
  if (n < 0)
    FatalMessage("Not space available on heap");
  if (n == 0) {
    data_.reset();
  } else if (!data_ || n != length_) {
    HeapArray<double> fresh = HeapAlloc<double>(n);
    if (data_)
      std::copy(data_.get(), data_.get() + std::min(n, length_), fresh.get());
    data_ = std::move(fresh);
  }
  // length_ still holds the old length here and marks where the new elements begin, so it is
  // updated last.
  for (int32_t i = length_; i < n; i++)
    data_[i] = fill;
  length_ = n;
}

// The element-wise loops run over the left operand's length, so a shorter right operand would be
// read past its end.
void ReaVec::CheckLength(const ReaVec& b) const
{
  if (length_ != b.length_)
    FatalMessage("Different lenght vectors ", length_, " != ", b.length_);
}

ReaVecT ReaVec::Negate() const
{
  return Apply([](double x) { return -x; });
}
ReaVecT operator*(double s, const ReaVec& a)
{
  return a * s;
}

// Matches both signs of zero, but no small non-zero values.
void ReaVec::CheckDivisor(double s)
{
  if (s == 0.0)
    FatalMessage("Division by zero.");
}

// The input carries no count, so the vector must be sized beforehand. A failed extraction does not
// end the loop; it shows in the state of the returned stream.
std::istream& ReaVec::Read(std::istream& is)
{
  if (length_ == 0)
    FatalMessage("\t(Zero size vector)\n");
  for (int32_t i = 0; i < length_; i++)
    is >> data_[i];
  return is;
}

ReaVecT VectorProd(const ReaVec& a, const ReaVec& b)
{
  auto valid = [](const ReaVec& v) { return v.Length() == 2 || v.Length() == 3; };
  if (!valid(a) || !valid(b))
    FatalMessage("VectorProd can only be made in 2D or 3D\n");
  double a3 = a.Length() == 3 ? a[2] : 0.0;
  double b3 = b.Length() == 3 ? b[2] : 0.0;
  // The result has three elements even for 2D operands: (1, 0) and (0, 1) give (0, 0, 1).
  ReaVecT r(3);
  r[0] = a[1] * b3 - a3 * b[1];
  r[1] = a3 * b[0] - a[0] * b3;
  r[2] = a[0] * b[1] - a[1] * b[0];
  return r;
}

ReaVecT& ReaVecT::operator=(const ReaVec& other)
{
  ReaVec::operator=(other);
  return *this;
}

ReaVecT& ReaVecT::operator=(const ReaVecT& other)
{
  ReaVec::operator=(other);
  return *this;
}

ReaVecT& ReaVecT::operator=(ReaVecT&& other) noexcept
{
  ReaVec::operator=(static_cast<ReaVec&&>(other));
  return *this;
}

ReaVecT& ReaVecT::operator=(double x)
{
  ReaVec::operator=(x);
  return *this;
}

ReaVecT& ReaVecT::operator+=(const ReaVec& b) &
{
  ReaVec::operator+=(b);
  return *this;
}

ReaVecT& ReaVecT::operator-=(const ReaVec& b) &
{
  ReaVec::operator-=(b);
  return *this;
}

// Returns by value because a reference to the temporary would dangle after the full expression.
// The move hands over the buffer, so (a + b) += c needs no second one; returning plain *this would
// copy.
ReaVecT ReaVecT::operator+=(const ReaVec& b) &&
{
  ReaVec::operator+=(b);
  return std::move(*this);
}

ReaVecT ReaVecT::operator-=(const ReaVec& b) &&
{
  ReaVec::operator-=(b);
  return std::move(*this);
}

ReaVecT ReaVecT::operator-() &&
{
  ReaVec::operator*=(-1.0);
  return std::move(*this);
}

// ---- conversions from a one-column Matriu

namespace {

int32_t ColumnLength(int32_t ncols, int32_t nrows)
{
  if (ncols != 1)
    FatalMessage("error: Assigning Vector=Matrix where M(num cols)=", ncols, "\n");
  return nrows;
}

}  // namespace

ReaVec::ReaVec(const Matriu& m)
{
  *this = m;
}

ReaVec::ReaVec(MatriuT&& m)
{
  *this = std::move(m);
}

ReaVec& ReaVec::operator=(const Matriu& m)
{
  Reallocate(ColumnLength(m.ncols_, m.nrows_));
  std::copy(m.data_.get(), m.data_.get() + length_, data_.get());
  return *this;
}

// Takes over the matrix's buffer instead of copying it, then zeroes the matrix's dimensions to
// match its lost storage. The column check comes first, before anything has been moved.
ReaVec& ReaVec::operator=(MatriuT&& m)
{
  length_ = ColumnLength(m.ncols_, m.nrows_);
  data_ = std::move(m.data_);
  m.nrows_ = m.ncols_ = m.size_ = 0;
  return *this;
}

ReaVecT& ReaVecT::operator=(const Matriu& m)
{
  ReaVec::operator=(m);
  return *this;
}

ReaVecT& ReaVecT::operator=(MatriuT&& m)
{
  ReaVec::operator=(std::move(m));
  return *this;
}

}  // namespace strakon
