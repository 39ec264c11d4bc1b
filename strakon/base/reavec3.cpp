/*
 * Implements the small vector, whose elements live inside the object up to a fixed Capacity, along
 * with the range, merge and print helpers that RealVector uses for both vector types. Changes of
 * count are checked against Capacity before elements are written, as the storage cannot grow.
 */
#include "strakon/base/reavec3.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"

namespace strakon {

namespace {

// Takes 64 bits so that the sum of two lengths, as in Concatenate, is checked before it is
// narrowed.
int32_t CheckedCount(int64_t n)
{
  if (n < 0 || n > ReaVec3::Capacity)
    FatalMessage("ReaVec3 can't hold ", n, " components");
  return static_cast<int32_t>(n);
}

}  // namespace

void ReaVec3::SetCount(int32_t n)
{
  count_ = CheckedCount(n);
}

ReaVec3& ReaVec3::operator=(double x)
{
  std::fill(v_, v_ + count_, x);
  return *this;
}

// Growing from 2 to 3 sets only v_[2]; shrinking just lowers the count.
void ReaVec3::Resize(int32_t n, double fill)
{
  CheckedCount(n);
  for (int32_t i = count_; i < n; i++)
    v_[i] = fill;
  count_ = n;
}

ReaVec3 ReaVec3::operator-() const
{
  return Apply([](double x) { return -x; });
}

// Runs over a's count, so b needs at least as many components.
double ReaVec3::SquaredDistance(const ReaVec3& a, const ReaVec3& b)
{
  double s = 0.0;
  for (int32_t i = 0; i < a.count_; i++) {
    double d = a.v_[i] - b.v_[i];
    s += d * d;
  }
  return s;
}

RealRange SelectRealRange(int32_t n, int32_t start, int32_t count)
{
  // With n = 5, start 2 and count 3 give elements 1 to 3, and start -2 with count 0 gives 3 to 4.
  // Start 0 becomes -1 and is rejected below, as are negative counts and any range of an empty
  // vector. The 64-bit sums cannot overflow.
  int64_t first = start >= 1 ? int64_t(start) - 1 : (start < 0 ? int64_t(n) + start : -1);
  int64_t last = first + (count == 0 ? int64_t(n) - first : count) - 1;
  if (first < 0 || first > last || last >= n)
    FatalMessage("Index ", last, " out of range.");
  return {static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

ReaVec3 ReaVec3::NewResult(int64_t n)
{
  ReaVec3 r;
  r.count_ = CheckedCount(n);
  return r;
}

void MergeReals(const double* a, int32_t na, const double* b, int32_t nb, int (*c)(double, double), double* out)
{
  int32_t i = 0, j = 0;
  // Merging {1, 3} with {1, 2} takes a's 1, then b's 1 and 2; the copies below append the
  // remaining 3. One of those two copies is always empty.
  while (i < na && j < nb)
    *out++ = c(a[i], b[j]) <= 0 ? a[i++] : b[j++];
  out = std::copy(a + i, a + na, out);
  std::copy(b + j, b + nb, out);
}

std::ostream& PrintReals(std::ostream& os, const double* v, int32_t n)
{
  if (n == 0)
    return os << "\n\t(Zero size vector)\n";
  // The width is read before it is cleared, and setw repeats it because each insertion resets it.
  // Width 0 and precision 6 give fields of 13. The scientific format stays set on the stream.
  std::streamsize w = os.width() + os.precision() + 7;
  os.width(0);
  os.setf(std::ios::scientific, std::ios::floatfield);
  for (int32_t i = 0; i < n; i++) {
    os.write("  ", 2);
    os << std::setw(static_cast<int>(w)) << v[i];
  }
  return os.flush();
}

std::istream& ReaVec3::Read(std::istream& is)
{
  for (int32_t i = 0; i < count_; i++)
    is >> v_[i];
  return is;
}

ReaVec3 VectorProd(const ReaVec3& a, const ReaVec3& b)
{
  double a3 = a.Count() == 2 ? 0.0 : a[2];
  double b3 = b.Count() == 2 ? 0.0 : b[2];
  return ReaVec3(a[1] * b3 - a3 * b[1], a3 * b[0] - a[0] * b3, a[0] * b[1] - a[1] * b[0]);
}

// ---- conversions from a one-column Matriu

namespace {

// The first nrows elements of the buffer, which a matrix without columns
// does not hold.
int32_t SmallColumnLength(int32_t nrows, int32_t ncols)
{
  // Zero rows pass both checks and give an empty vector. The arguments are rows then columns, the
  // reverse of ColumnLength for ReaVec.
  if (nrows > ReaVec3::Capacity)
    FatalMessage("error: Assigning ReaVec3=Matrix where M(num rows)=", nrows, "\n");
  if (nrows > 0 && ncols < 1)
    FatalMessage("error: Assigning ReaVec3=Matrix where M(num cols)=", ncols, "\n");
  return nrows;
}

}  // namespace

ReaVec3::ReaVec3(const Matriu& m)
{
  *this = m;
}

ReaVec3& ReaVec3::operator=(const Matriu& m)
{
  count_ = SmallColumnLength(m.nrows_, m.ncols_);
  std::copy(m.data_.get(), m.data_.get() + count_, v_);
  return *this;
}

}  // namespace strakon
