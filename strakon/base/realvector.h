#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace strakon {

// Writes n values as two blanks and a scientific field of the stream's width
// plus precision plus 7 each, or the zero-size text; then flushes.
std::ostream& PrintReals(std::ostream& os, const double* v, int32_t n);

// First and last 0-based element of a range of n values given by a 1-based
// start (or a negative start counting from the end) and a count (0: up to
// the end); a range outside the n values is fatal.
struct RealRange {
  int32_t first;
  int32_t last;
};
RealRange SelectRealRange(int32_t n, int32_t start, int32_t count);

// Merges a and b, each ordered by c, into out (na + nb values); ties take a's
// value first.
void MergeReals(const double* a, int32_t na, const double* b, int32_t nb, int (*c)(double, double), double* out);

// The element-wise queries, arithmetic and sequence operations that the real
// vectors (ReaVec, ReaVec3) share, over V's Data() and its private
// Elements(). Results are of type R, which V makes with NewResult(n) (n
// elements, values to be set; a count V cannot hold is fatal); V's
// CheckOperand(b) runs before every element-wise operation on two vectors
// and CheckDivisor(s) before a division in place. The element-wise loops run
// over the left operand's elements.
template <class V, class R = V>
class RealVector {
 public:
  using Procedure = void (*)(double);
  using Function = double (*)(double);
  using Function2 = double (*)(double, double);
  using Comparison = int (*)(double, double);

  // 1-based position of the first largest (smallest) value, 0 when empty.
  int32_t MaxPosition() const { return Size() ? int32_t(std::max_element(At(), End()) - At()) + 1 : 0; }
  int32_t MinPosition() const { return Size() ? int32_t(std::min_element(At(), End()) - At()) + 1 : 0; }
  double Max() const { return Size() ? At()[MaxPosition() - 1] : 0.0; }
  double Min() const { return Size() ? At()[MinPosition() - 1] : 0.0; }
  double Sum() const
  {
    double s = 0.0;
    for (const double* p = At(); p != End(); ++p)
      s += *p;
    return s;
  }
  double SquaredNorm() const
  {
    double s = 0.0;
    for (const double* p = At(); p != End(); ++p)
      s += *p * *p;
    return s;
  }
  double Norm() const { return std::sqrt(SquaredNorm()); }
  int AllEqual(double x) const
  {
    return std::all_of(At(), End(), [x](double e) { return e == x; });
  }
  // 1-based position of the first value equal to x, 0 when none is.
  int32_t Find(double x) const
  {
    const double* p = std::find(At(), End(), x);
    return p == End() ? 0 : int32_t(p - At()) + 1;
  }
  void Reverse() { std::reverse(Self().Data(), Self().Data() + Size()); }
  void ForEach(Procedure p) const { std::for_each(At(), End(), p); }
  double Fold(Function2 f, double r) const
  {
    for (const double* p = At(); p != End(); ++p)
      r = f(r, *p);
    return r;
  }
  std::ostream& Print(std::ostream& os) const { return PrintReals(os, At(), Size()); }

  R operator+(const V& b) const
  {
    return Combine(b, [](double x, double y) { return x + y; });
  }
  R operator-(const V& b) const
  {
    return Combine(b, [](double x, double y) { return x - y; });
  }
  R operator*(const V& b) const
  {
    return Combine(b, [](double x, double y) { return x * y; });
  }
  R operator/(const V& b) const
  {
    return Combine(b, [](double x, double y) { return x / y; });
  }
  R operator+(double s) const
  {
    return Apply([s](double x) { return x + s; });
  }
  R operator-(double s) const
  {
    return Apply([s](double x) { return x - s; });
  }
  R operator*(double s) const
  {
    return Apply([s](double x) { return x * s; });
  }
  R operator/(double s) const
  {
    return Apply([s](double x) { return x / s; });
  }

  V& operator+=(const V& b)
  {
    return Update(b, [](double x, double y) { return x + y; });
  }
  V& operator-=(const V& b)
  {
    return Update(b, [](double x, double y) { return x - y; });
  }
  V& operator*=(const V& b)
  {
    return Update(b, [](double x, double y) { return x * y; });
  }
  V& operator/=(const V& b)
  {
    return Update(b, [](double x, double y) { return x / y; });
  }
  V& operator/=(double s)
  {
    Self().CheckDivisor(s);
    return Each([s](double& x) { x /= s; });
  }
  V& operator+=(double s)
  {
    return Each([s](double& x) { x += s; });
  }

  static double Dot(const V& a, const V& b)
  {
    a.CheckOperand(b);
    double s = 0.0;
    const double* y = b.Data();
    for (int32_t i = 0; i < a.Size(); ++i)
      s += a.At()[i] * y[i];
    return s;
  }
  int operator==(const V& b) const { return Size() == b.Size() && std::equal(At(), End(), b.Data()); }
  // The values of a range (see SelectRealRange).
  R SubVector(int32_t start, int32_t count) const
  {
    const RealRange range = SelectRealRange(Size(), start, count);
    R r = V::NewResult(int64_t(range.last) - range.first + 1);
    std::copy(At() + range.first, At() + range.last + 1, r.Data());
    return r;
  }
  static R Concatenate(const V& a, const V& b)
  {
    R r = V::NewResult(int64_t(a.Size()) + b.Size());
    std::copy(b.At(), b.End(), std::copy(a.At(), a.End(), r.Data()));
    return r;
  }
  R Reversed() const
  {
    R r = V::NewResult(Size());
    std::reverse_copy(At(), End(), r.Data());
    return r;
  }
  R Map(Function f) const { return Apply(f); }
  // f of the pairs of values, over the shorter operand.
  static R Zip(Function2 f, const V& a, const V& b)
  {
    R r = V::NewResult(std::min(a.Size(), b.Size()));
    double* out = r.Data();
    for (int32_t i = 0; i < std::min(a.Size(), b.Size()); ++i)
      out[i] = f(a.At()[i], b.At()[i]);
    return r;
  }
  // The values of a and b, each ordered by c, merged.
  static R Merge(const V& a, const V& b, Comparison c)
  {
    R r = V::NewResult(int64_t(a.Size()) + b.Size());
    MergeReals(a.At(), a.Size(), b.At(), b.Size(), c, r.Data());
    return r;
  }
  V& operator-=(double s)
  {
    return Each([s](double& x) { x -= s; });
  }
  V& operator*=(double s)
  {
    return Each([s](double& x) { x *= s; });
  }
  // Sets the values of a range (see SelectRealRange) to x.
  void FillRange(double x, int32_t start, int32_t count)
  {
    const RealRange r = SelectRealRange(Size(), start, count);
    std::fill(Self().Data() + r.first, Self().Data() + r.last + 1, x);
  }

 protected:
  // The result of op on every element.
  template <class Op>
  R Apply(Op op) const
  {
    R r = V::NewResult(Size());
    double* out = r.Data();
    const double* x = At();
    for (int32_t i = 0; i < Size(); ++i)
      out[i] = op(x[i]);
    return r;
  }

 private:
  template <class Op>
  R Combine(const V& b, Op op) const
  {
    Self().CheckOperand(b);
    R r = V::NewResult(Size());
    double* out = r.Data();
    const double* x = At();
    const double* y = b.Data();
    for (int32_t i = 0; i < Size(); ++i)
      out[i] = op(x[i], y[i]);
    return r;
  }
  template <class Op>
  V& Update(const V& b, Op op)
  {
    Self().CheckOperand(b);
    double* x = Self().Data();
    const double* y = b.Data();
    for (int32_t i = 0; i < Size(); ++i)
      x[i] = op(x[i], y[i]);
    return Self();
  }
  V& Self() { return static_cast<V&>(*this); }
  const V& Self() const { return static_cast<const V&>(*this); }
  int32_t Size() const { return Self().Elements(); }
  const double* At() const { return Self().Data(); }
  const double* End() const { return At() + Size(); }
  template <class F>
  V& Each(F f)
  {
    std::for_each(Self().Data(), Self().Data() + Size(), f);
    return Self();
  }
};

}  // namespace strakon
