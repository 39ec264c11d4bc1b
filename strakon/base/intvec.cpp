/*
 * Implements the integer vector as one owned heap buffer plus a length, which have to change
 * together. Operators with a vector operand check the lengths first, then Combine, Update or Apply
 * run the elements through the wrapping helpers Plus, Minus, Times and Quotient. Those that build
 * a vector return an IntVecT, and Adopt moves its buffer into the receiver. A failed check ends in
 * FatalMessage, so the loops after it rely on the checked condition.
 */
#include "strakon/base/intvec.h"

#include <algorithm>
#include <iomanip>

#include "ground/base/sort.h"
#include "strakon/base/heap.h"
#include "strakon/base/messages.h"

namespace strakon {

namespace {

// 32-bit arithmetic that wraps around instead of overflowing.
int32_t Wrap(int64_t x)
{
  // The unsigned casts keep the low 32 bits: 2147483648 becomes -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x)));
}

int32_t Quotient(int32_t a, int32_t b)
{
  // Divided in 32 bits, INT32_MIN / -1 would overflow; here it gives 2147483648, which wraps to
  // INT32_MIN. The caller must have ruled out b == 0.
  return Wrap(int64_t(a) / b);
}

}  // namespace

// The elements have no defined value until the caller writes them.
IntVec::IntVec(uint32_t n) : length_(n)
{
  data_ = HeapAlloc<int32_t>(n);
}

IntVec::IntVec(const IntVec& other) : length_(other.length_)
{
  data_ = HeapAlloc<int32_t>(length_);
  std::copy(other.data_.get(), other.data_.get() + length_, data_.get());
}

IntVec::IntVec(IntVec&& other) noexcept
{
  Adopt(other);
}

IntVec::IntVec(IntVecT&& other) noexcept
{
  Adopt(other);
}

IntVec::~IntVec() = default;

// Leaves the source as an empty vector and frees the receiver's old buffer. Adopting itself would
// set the length to 0, which is why move assignment tests for that case.
void IntVec::Adopt(IntVec& other) noexcept
{
  length_ = other.length_;
  data_ = std::move(other.data_);
  other.length_ = 0;
}

IntVec& IntVec::operator=(const IntVec& other)
{
  if (this == &other)
    return *this;
  // Equal lengths reuse the buffer, so pointers taken with At stay valid.
  if (length_ != other.length_ || !data_) {
    data_ = HeapAlloc<int32_t>(other.length_);
    length_ = other.length_;
  }
  std::copy(other.data_.get(), other.data_.get() + length_, data_.get());
  return *this;
}

IntVec& IntVec::operator=(IntVec&& other) noexcept
{
  if (this != &other)
    Adopt(other);
  return *this;
}

IntVec& IntVec::operator=(IntVecT&& other) noexcept
{
  // The cast selects the IntVec overload: a plain "other" is an lvalue and would be copied, while
  // std::move(other) would lead back here.
  return *this = static_cast<IntVec&&>(other);
}

IntVec& IntVec::operator=(int32_t v)
{
  if (length_ == 0)
    FatalMessage("Can't fill with ", v, " a zero length vector.");
  std::fill(data_.get(), data_.get() + length_, v);
  return *this;
}

// Keeps the leading elements that fit and gives the added ones the fill value: {1, 2, 3} resized
// to 5 with 7 becomes {1, 2, 3, 7, 7}.
void IntVec::Resize(uint32_t n, int32_t fill)
{
  if (n == 0) {
    data_.reset();
  } else if (n != length_ || !data_) {
    HeapArray<int32_t> fresh = HeapAlloc<int32_t>(n);
    if (data_)
      std::copy(data_.get(), data_.get() + std::min(n, length_), fresh.get());
    data_ = std::move(fresh);
  }
  // length_ is still the old length here, so just the added slots are filled and shrinking fills
  // nothing; it must be updated after this loop.
  for (uint32_t i = length_; i < n; i++)
    data_[i] = fill;
  length_ = n;
}

namespace {

// 0-based first and last element of a range from a 1-based first index and a
// count (0: up to the end), in unsigned 32-bit arithmetic.
std::pair<uint32_t, uint32_t> SelectRange(uint32_t length, uint32_t first, uint32_t count)
{
  // A first index of 0 wraps to 4294967295 and fails the test below. For length 5, first 2 and
  // count 0 give start 1 and last 1 + 4 - 1 = 4, while first 4 and count 3 give last 5, which is
  // refused.
  uint32_t start = first - 1;
  uint32_t last = start + (count == 0 ? length - start : count) - 1;
  // The first comparison catches a sum that wrapped past zero, the second then bounds both ends.
  // With length 0 no range passes.
  if (!(start <= last && last < length))
    FatalMessage("Index ", last, " out of range.");
  return {start, last};
}

}  // namespace

void IntVec::FillRange(int32_t value, uint32_t first, uint32_t count)
{
  auto [start, last] = SelectRange(length_, first, count);
  std::fill(data_.get() + start, data_.get() + last + 1, value);
}

IntVecT IntVec::SubVector(uint32_t first, uint32_t count) const
{
  auto [start, last] = SelectRange(length_, first, count);
  IntVecT r(last - start + 1);
  std::copy(data_.get() + start, data_.get() + last + 1, r.data_.get());
  return r;
}

// The position of the first match counted from 1, so that 0 can mean absent.
uint32_t IntVec::Find(int32_t v) const
{
  for (uint32_t i = 0; i < length_; i++)
    if (data_[i] == v)
      return i + 1;
  return 0;
}

void IntVec::Sort()
{
  fluvane::QuickSortInt(data_.get(), 0, static_cast<int>(length_));
}

// Needs ascending elements, as Sort leaves them. Unlike Find it counts from 0 and gives -1 for a
// missing value: 3 in {1, 3, 7, 7} is at 1. The last argument is the last index, where Sort passes
// the length.
int32_t IntVec::Bsearch(int32_t v) const
{
  return fluvane::BinarySearchInt(v, data_.get(), 0, static_cast<int>(length_) - 1);
}

void IntVec::Reverse()
{
  std::reverse(data_.get(), data_.get() + length_);
}

void IntVec::ForEach(Procedure f) const
{
  for (uint32_t i = 0; i < length_; i++)
    f(data_[i]);
}

// Works from the left: subtraction over {3, 7, 7, 1} from 20 gives 20 - 3 - 7 - 7 - 1 = 2. An
// empty vector returns init.
int32_t IntVec::Fold(Function2 f, int32_t init) const
{
  for (uint32_t i = 0; i < length_; i++)
    init = f(init, data_[i]);
  return init;
}

// True for an empty vector.
int IntVec::AllEqual(int32_t v) const
{
  return std::all_of(data_.get(), data_.get() + length_, [v](int32_t e) { return e == v; });
}

// Counted from 1, the first of several equal maxima; 0 when the vector is empty.
uint32_t IntVec::MaxPosition() const
{
  return length_ ? static_cast<uint32_t>(std::max_element(data_.get(), data_.get() + length_) - data_.get()) + 1 : 0;
}

uint32_t IntVec::MinPosition() const
{
  return length_ ? static_cast<uint32_t>(std::min_element(data_.get(), data_.get() + length_) - data_.get()) + 1 : 0;
}

// An empty vector gives 0, which a caller can tell from a real maximum of 0 by Length.
int32_t IntVec::Max() const
{
  return length_ ? data_[MaxPosition() - 1] : 0;
}
int32_t IntVec::Min() const
{
  return length_ ? data_[MinPosition() - 1] : 0;
}

int32_t IntVec::Sum() const
{
  // Unsigned addition wraps by definition, where signed overflow would be undefined: INT32_MAX + 1
  // ends as INT32_MIN.
  uint32_t s = 0;
  for (uint32_t i = 0; i < length_; i++)
    s += static_cast<uint32_t>(data_[i]);
  return Wrap(s);
}

int32_t IntVec::SumSquares() const
{
  uint32_t s = 0;
  for (uint32_t i = 0; i < length_; i++)
    s += static_cast<uint32_t>(data_[i]) * static_cast<uint32_t>(data_[i]);
  return Wrap(s);
}

int32_t IntVec::Dot(const IntVec& a, const IntVec& b)
{
  a.CheckLength(b);
  uint32_t s = 0;
  for (uint32_t i = 0; i < a.length_; i++)
    s += static_cast<uint32_t>(a.data_[i]) * static_cast<uint32_t>(b.data_[i]);
  return Wrap(s);
}

int IntVec::operator==(const IntVec& b) const
{
  // The lengths come first so that std::equal does not read past the end of b.
  return length_ == b.length_ && std::equal(data_.get(), data_.get() + length_, b.data_.get());
}

void IntVec::CheckLength(const IntVec& b) const
{
  if (length_ != b.length_)
    FatalMessage("Different lenght vectors ", length_, " != ", b.length_);
}

// A zero divisor element is refused like a zero scalar divisor.
void IntVec::CheckDivisors(const IntVec& b) const
{
  // The lengths are compared before the search for a zero, and both before an element is divided.
  CheckLength(b);
  if (std::find(b.data_.get(), b.data_.get() + b.length_, 0) != b.data_.get() + b.length_)
    FatalMessage("Division by zero.");
}

template <typename Op>
IntVecT IntVec::Combine(const IntVec& b, Op op) const
{
  CheckLength(b);
  IntVecT r(length_);
  for (uint32_t i = 0; i < length_; i++)
    r.data_[i] = op(data_[i], b.data_[i]);
  return r;
}

// b may be this vector itself, since each element is read before it is overwritten.
template <typename Op>
IntVec& IntVec::Update(const IntVec& b, Op op)
{
  CheckLength(b);
  for (uint32_t i = 0; i < length_; i++)
    data_[i] = op(data_[i], b.data_[i]);
  return *this;
}

template <typename Op>
IntVecT IntVec::Apply(Op op) const
{
  IntVecT r(length_);
  for (uint32_t i = 0; i < length_; i++)
    r.data_[i] = op(data_[i]);
  return r;
}

namespace {

int32_t Plus(int32_t a, int32_t b)
{
  return Wrap(int64_t(a) + b);
}
int32_t Minus(int32_t a, int32_t b)
{
  return Wrap(int64_t(a) - b);
}
int32_t Times(int32_t a, int32_t b)
{
  // The product of two 32-bit values fits in 64 bits, so just the narrowing wraps.
  return Wrap(int64_t(a) * b);
}

void CheckScalarDivisor(int32_t s)
{
  if (s == 0)
    FatalMessage("Division by zero.");
}

}  // namespace

IntVecT IntVec::operator+(const IntVec& b) const
{
  return Combine(b, Plus);
}
IntVecT IntVec::operator-(const IntVec& b) const
{
  return Combine(b, Minus);
}
IntVecT IntVec::operator*(const IntVec& b) const
{
  return Combine(b, Times);
}

IntVecT IntVec::operator/(const IntVec& b) const
{
  CheckDivisors(b);
  return Combine(b, Quotient);
}

IntVecT IntVec::operator+(int32_t s) const
{
  return Apply([s](int32_t x) { return Plus(x, s); });
}
IntVecT IntVec::operator-(int32_t s) const
{
  return Apply([s](int32_t x) { return Minus(x, s); });
}
IntVecT IntVec::operator*(int32_t s) const
{
  return Apply([s](int32_t x) { return Times(x, s); });
}

IntVecT IntVec::operator/(int32_t s) const
{
  CheckScalarDivisor(s);
  return Apply([s](int32_t x) { return Quotient(x, s); });
}

IntVecT IntVec::operator-() const
{
  // INT32_MIN has no positive counterpart and stays as it is.
  return Apply([](int32_t x) { return Minus(0, x); });
}

IntVec& IntVec::operator+=(const IntVec& b)
{
  return Update(b, Plus);
}
IntVec& IntVec::operator-=(const IntVec& b)
{
  return Update(b, Minus);
}
IntVec& IntVec::operator*=(const IntVec& b)
{
  return Update(b, Times);
}

IntVec& IntVec::operator/=(const IntVec& b)
{
  CheckDivisors(b);
  return Update(b, Quotient);
}

IntVec& IntVec::operator+=(int32_t s)
{
  for (uint32_t i = 0; i < length_; i++)
    data_[i] = Plus(data_[i], s);
  return *this;
}

IntVec& IntVec::operator-=(int32_t s)
{
  for (uint32_t i = 0; i < length_; i++)
    data_[i] = Minus(data_[i], s);
  return *this;
}

IntVec& IntVec::operator*=(int32_t s)
{
  for (uint32_t i = 0; i < length_; i++)
    data_[i] = Times(data_[i], s);
  return *this;
}

IntVec& IntVec::operator/=(int32_t s)
{
  CheckScalarDivisor(s);
  for (uint32_t i = 0; i < length_; i++)
    data_[i] = Quotient(data_[i], s);
  return *this;
}

namespace {

uint32_t JoinedLength(uint32_t a, uint32_t b)
{
  // Added in 64 bits, since a 32-bit sum would wrap to a small length and the copies would overrun
  // the buffer.
  if (uint64_t(a) + b > UINT32_MAX)
    FatalMessage("Not space available on heap");
  return a + b;
}

}  // namespace

IntVecT IntVec::Concatenate(const IntVec& a, const IntVec& b)
{
  IntVecT r(JoinedLength(a.length_, b.length_));
  // The inner copy returns the end of a's part, which is where b's part starts.
  std::copy(b.data_.get(), b.data_.get() + b.length_,
            std::copy(a.data_.get(), a.data_.get() + a.length_, r.data_.get()));
  return r;
}

// Stops at the shorter operand; the surplus of the longer one is ignored.
IntVecT IntVec::Zip(Function2 f, const IntVec& a, const IntVec& b)
{
  IntVecT r(std::min(a.length_, b.length_));
  for (uint32_t i = 0; i < r.length_; i++)
    r.data_[i] = f(a.data_[i], b.data_[i]);
  return r;
}

IntVecT IntVec::Map(Function f, const IntVec& a)
{
  return a.Apply(f);
}

// Both inputs must already be in the order of cmp. On a tie the element of a goes first, and once
// one input is used up the rest of the other is appended.
IntVecT IntVec::Merge(const IntVec& a, const IntVec& b, Function2 cmp)
{
  IntVecT r(JoinedLength(a.length_, b.length_));
  uint32_t i = 0, j = 0, k = 0;
  while (i < a.length_ && j < b.length_)
    r.data_[k++] = cmp(a.data_[i], b.data_[j]) <= 0 ? a.data_[i++] : b.data_[j++];
  while (i < a.length_)
    r.data_[k++] = a.data_[i++];
  while (j < b.length_)
    r.data_[k++] = b.data_[j++];
  return r;
}

IntVecT IntVec::Reversed(const IntVec& a)
{
  IntVecT r(a.length_);
  std::reverse_copy(a.data_.get(), a.data_.get() + a.length_, r.data_.get());
  return r;
}

IntVecT& IntVecT::operator=(const IntVec& other)
{
  IntVec::operator=(other);
  return *this;
}

IntVecT& IntVecT::operator=(const IntVecT& other)
{
  IntVec::operator=(other);
  return *this;
}

IntVecT& IntVecT::operator=(IntVecT&& other) noexcept
{
  IntVec::operator=(static_cast<IntVec&&>(other));
  return *this;
}

IntVecT& IntVecT::operator=(int32_t v)
{
  // Tested here although the base operator tests too, because the two messages differ in their
  // text and a test matches each exactly.
  if (length_ == 0)
    FatalMessage("Can't fill with ", v, " a zero lenght vector.");
  IntVec::operator=(v);
  return *this;
}

IntVecT& IntVecT::operator+=(const IntVec& b) &
{
  IntVec::operator+=(b);
  return *this;
}

IntVecT& IntVecT::operator-=(const IntVec& b) &
{
  IntVec::operator-=(b);
  return *this;
}

// On a temporary the sum is made in its own buffer and moved out by value, so a chain such as -((a
// + b) += b) allocates once and does not refer to an expired object.
IntVecT IntVecT::operator+=(const IntVec& b) &&
{
  IntVec::operator+=(b);
  return std::move(*this);
}

IntVecT IntVecT::operator-=(const IntVec& b) &&
{
  IntVec::operator-=(b);
  return std::move(*this);
}

IntVecT IntVecT::operator-() &&
{
  // Multiplying by -1 wraps just as 0 - x does, so both negations agree.
  IntVec::operator*=(-1);
  return std::move(*this);
}

std::ostream& operator<<(std::ostream& os, const IntVec& v)
{
  if (v.Length() == 0)
    return os << "\n\t(Zero size vector)\n";
  // Five is a minimum width: a number of six characters touches the one before it. No newline
  // follows.
  for (uint32_t i = 1; i <= v.Length(); i++)
    os << std::setw(5) << v(i);
  return os.flush();
}

}  // namespace strakon
