/*
 * Does arithmetic, norms, time-step updates and text output on vectors of doubles. Element-wise
 * operations hand a small function to Loop, which passes it the old output element and the
 * matching inputs, while Spans runs long vectors in parallel blocks. Sums, norms and extremes
 * instead go through the elements in order on the calling thread. A ReaVec owns a heap array from
 * HeapArray; a PoolReaVec takes its array from the pool, notes the pool's epoch with it and must
 * keep the base class from freeing it. Methods such as Add and SetProduct make no length check, so
 * callers must pass matching vectors.
 */
#include "ground/base/reavec.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <utility>

#include "ground/base/alloc.h"
#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/threads.h"

namespace fluvane {

ReaVec EmptyReaVec;

namespace {

constexpr const char* kNoMemory = "No more memory available.";

// Returns null for n = 0 and otherwise an array with unset values, which the caller must fill. The
// nothrow form turns a failed allocation into the caller's own fatal message.
double* HeapArray(std::uint32_t n, const char* failure)
{
  if (n == 0)
    return nullptr;
  double* p = new (std::nothrow) double[n];
  if (!p)
    FatalError(failure);
  HeapTaken();
  return p;
}

// Skips null, so HeapGiven is called only for arrays that HeapTaken was called for; empty and
// moved-from vectors hold null.
void HeapFree(double* p)
{
  if (!p)
    return;
  delete[] p;
  HeapGiven();
}

double* PoolArray(std::uint32_t n)
{
  return n == 0 ? nullptr : static_cast<double*>(New(std::size_t{n} * sizeof(double)));
}

// span(begin, end) over [0, n): by the blocks on the team for long vectors,
// in one call on this thread for the others, which are most.
template <class Span>
void Spans(std::uint32_t n, const Span& span)
{
  // Blocks are addressed with int, so a length must not exceed INT_MAX.
  const auto length = static_cast<int>(n);
  if (BlocksInParallel(length))
    ForBlocks(length, span);
  else
    span(0, length);
}

// out_i = f(out_i, in_i...) for i < n.
template <class F, class... In>
void Loop(std::uint32_t n, double* out, F f, const In*... in)
{
  // Each index is read before it is written and touches no other index, so an input may be the
  // output itself, as in Square(). For long vectors f runs on several threads at once and must not
  // depend on order.
  Spans(n, [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      out[i] = f(out[i], in[i]...);
  });
}

void CheckLengths(const ReaVec& a, const ReaVec& b)
{
  if (a.Length() != b.Length())
    FatalError("Different lenght vectors ", a.Length(), " != ", b.Length());
}

// Cross product of 2- or 3-component vectors into three values.
void Cross(const double* a, const double* b, bool planar, double* c)
{
  // With two components only the third result can differ from zero: (1,0) and (0,1) give (0,0,1).
  // c must not overlap a or b, since c[0] is written before a[0] is read again.
  if (planar) {
    c[0] = 0.0;
    c[1] = 0.0;
    c[2] = a[0] * b[1] - a[1] * b[0];
    return;
  }
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Element in the vector writers' form: a blank when not negative, then the
// value in a field of the given width.
void WriteElement(std::ostream& out, double x, std::streamsize width)
{
  // Written as a negated test so that a NaN also gets the blank.
  if (!(x < 0))
    out << ' ';
  out << std::setw(width) << x;
}

}  // namespace

ReaVec::ReaVec(std::uint32_t n) : length_(n), values_(HeapArray(n, "Not space available on heap")) {}

ReaVec::ReaVec(std::uint32_t n, double value) : ReaVec(n)
{
  // Start 1 with count 0 means the whole vector, and for n = 0 this does nothing, whereas
  // assigning a number to an empty vector is fatal.
  FillRange(value, 1, 0);
}

ReaVec::ReaVec(const ReaVec& a) : length_(a.length_), values_(HeapArray(a.length_, kNoMemory))
{
  std::copy(a.begin(), a.end(), values_);
}

ReaVec::ReaVec(ReaVec&& a) noexcept
{
  // A pool array cannot be handed to a heap vector, whose destructor would delete[] it, so the
  // values are copied instead.
  if (a.InPool()) {
    *this = a;
    return;
  }
  // Swapping with the new, still empty vector leaves the source empty and valid to destroy.
  std::swap(length_, a.length_);
  std::swap(values_, a.values_);
}

ReaVec::~ReaVec()
{
  // For a PoolReaVec the derived destructor has already set values_ to null, so nothing is freed
  // here.
  HeapFree(values_);
  values_ = nullptr;
}

ReaVec& ReaVec::operator=(const ReaVec& a)
{
  if (this == &a)
    return *this;
  // With equal lengths the array is kept, so pointers into it stay valid.
  if (length_ != a.length_)
    Resize(a.length_);
  const double* from = a.values_;
  Spans(length_, [&](int begin, int end) { std::copy(from + begin, from + end, values_ + begin); });
  return *this;
}

ReaVec& ReaVec::operator=(ReaVec&& a) noexcept
{
  if (this == &a)
    return *this;
  // Exchanging pointers would mix heap and pool storage. The parameter has a name and so is an
  // lvalue, which makes this call the copying overload and not itself again.
  if (InPool() || a.InPool())
    return *this = a;
  // The old array must go before its pointer is overwritten; the exchanges then leave the source
  // with length 0 and null.
  HeapFree(values_);
  length_ = std::exchange(a.length_, 0);
  values_ = std::exchange(a.values_, nullptr);
  return *this;
}

ReaVec& ReaVec::operator=(double x)
{
  if (length_ == 0)
    FatalError("Can't fill with ", x, " a zero lenght vector.");
  Spans(length_, [&](int begin, int end) { std::fill(values_ + begin, values_ + end, x); });
  return *this;
}

void ReaVec::Resize(std::uint32_t n, double value)
{
  double* values = HeapArray(n, kNoMemory);
  // Keeps the common prefix, then pads: going from length 3 to 5 sets only the last two elements
  // to value. The old array must live until this copy is done.
  std::copy_n(values_, std::min(n, length_), values);
  if (n > length_)
    std::fill(values + length_, values + n, value);
  HeapFree(values_);
  values_ = values;
  length_ = n;
}

void ReaVec::FillRange(double value, std::uint32_t start, std::uint32_t count)
{
  // Start is 1-based and count 0 means up to the end: length 5 and start 3 give count 3, first 2
  // and last 4.
  if (count == 0)
    count = length_ - (start - 1);
  if (count == 0)
    return;
  const std::uint32_t first = start - 1;
  const std::uint32_t last = first + count - 1;
  // The unsigned arithmetic may wrap; first > last catches that. Length 5, start 7, count 0 wraps
  // to last = 4 with first = 6 and is refused.
  if (first > last || last >= length_)
    FatalError("Index ", last, " out of range.");
  std::fill(values_ + first, values_ + last + 1, value);
}

ReaVec operator+(const ReaVec& a, const ReaVec& b)
{
  CheckLengths(a, b);
  ReaVec r(a);
  r.Add(b);
  return r;
}

ReaVec operator-(const ReaVec& a, const ReaVec& b)
{
  CheckLengths(a, b);
  ReaVec r(a);
  r.Sub(b);
  return r;
}

ReaVec operator^(const ReaVec& a, const ReaVec& b)
{
  CheckLengths(a, b);
  if (a.length_ != 2 && a.length_ != 3)
    FatalError("Operator ^ only works for two or three dimensions");
  // Three components even for two-dimensional input, in a fresh array, as Cross needs an output
  // apart from its inputs.
  ReaVec r;
  r.length_ = 3;
  r.values_ = HeapArray(3, kNoMemory);
  Cross(a.values_, b.values_, a.length_ == 2, r.values_);
  return r;
}

ReaVec& ReaVec::operator+=(const ReaVec& a)
{
  // The check belongs here because Add itself does none.
  CheckLengths(*this, a);
  Add(a);
  return *this;
}

ReaVec& ReaVec::operator-=(const ReaVec& a)
{
  CheckLengths(*this, a);
  Sub(a);
  return *this;
}

void ReaVec::SetSum(const ReaVec& a, const ReaVec& b)
{
  // Runs over a's length, so this vector and b must be at least as long; later elements of this
  // vector keep their values.
  Loop(
      a.length_, values_, [](double, double x, double y) { return x + y; }, a.values_, b.values_);
}

void ReaVec::AddSum(const ReaVec& a, const ReaVec& b)
{
  Loop(
      a.length_, values_, [](double t, double x, double y) { return t + (x + y); }, a.values_, b.values_);
}

void ReaVec::Add(const ReaVec& a)
{
  Loop(
      a.length_, values_, [](double t, double x) { return t + x; }, a.values_);
}

void ReaVec::Sub(const ReaVec& a)
{
  Loop(
      a.length_, values_, [](double t, double x) { return t - x; }, a.values_);
}

void ReaVec::SetDifference(const ReaVec& a, const ReaVec& b)
{
  Loop(
      a.length_, values_, [](double, double x, double y) { return x - y; }, a.values_, b.values_);
}

void ReaVec::SetSquare(const ReaVec& a)
{
  Loop(
      a.length_, values_, [](double, double x) { return x * x; }, a.values_);
}

void ReaVec::sqroot(const ReaVec& a)
{
  Loop(
      a.length_, values_,
      [](double, double x) {
        // The negated test refuses NaN as well as negative values.
        if (!(x >= 0))
          FatalError("Wrong input data in ReaVec::sqroot");
        return std::sqrt(x);
      },
      a.values_);
}

void ReaVec::sqroot()
{
  sqroot(*this);
}

void ReaVec::Square()
{
  SetSquare(*this);
}

void ReaVec::Abs()
{
  Loop(length_, values_, [](double t) { return std::fabs(t); });
}

void ReaVec::ChangeSign()
{
  Loop(length_, values_, [](double t) { return -t; });
}

void ReaVec::Invert()
{
  SetInverse(*this);
}

void ReaVec::SetInverse(const ReaVec& a)
{
  // Zeros are not checked: in IEEE arithmetic they give infinities, not a report.
  Loop(
      length_, values_, [](double, double x) { return 1.0 / x; }, a.values_);
}

ReaVec& ReaVec::operator*=(const ReaVec& a)
{
  Loop(
      length_, values_, [](double t, double x) { return t * x; }, a.values_);
  return *this;
}

ReaVec& ReaVec::operator/=(const ReaVec& a)
{
  Loop(
      length_, values_, [](double t, double x) { return t / x; }, a.values_);
  return *this;
}

void ReaVec::SetProduct(const ReaVec& a, const ReaVec& b)
{
  Loop(
      length_, values_, [](double, double x, double y) { return x * y; }, a.values_, b.values_);
}

void ReaVec::SetQuotient(const ReaVec& a, const ReaVec& b)
{
  Loop(
      length_, values_, [](double, double x, double y) { return x / y; }, a.values_, b.values_);
}

void ReaVec::SetScaled(const ReaVec& a, double x)
{
  Loop(
      length_, values_, [x](double, double y) { return x * y; }, a.values_);
}

void ReaVec::AddProduct(const ReaVec& a, const ReaVec& b)
{
  Loop(
      length_, values_, [](double t, double x, double y) { return t + x * y; }, a.values_, b.values_);
}

void ReaVec::SubProduct(const ReaVec& a, const ReaVec& b)
{
  Loop(
      length_, values_, [](double t, double x, double y) { return t - x * y; }, a.values_, b.values_);
}

void ReaVec::AddScaled(const ReaVec& a, double x)
{
  Loop(
      length_, values_, [x](double t, double y) { return t + x * y; }, a.values_);
}

void ReaVec::SubScaled(const ReaVec& a, double x)
{
  Loop(
      length_, values_, [x](double t, double y) { return t - x * y; }, a.values_);
}

void ReaVec::DivideBounded(const ReaVec& a, double x)
{
  // Divides by the larger of x and the element: with x = 0.5, an element of 0.1 gives t / 0.5. A
  // NaN element also falls back to x.
  Loop(
      length_, values_, [x](double t, double y) { return t / (x <= y ? y : x); }, a.values_);
}

void ReaVec::quotient(const ReaVec& a, const ReaVec& b, double x)
{
  // The sign of x is ignored but zero is refused, so the divisor is at least |x|. A negative
  // divisor is raised too: 1 over -5 with x = -0.1 becomes 1 / 0.1 = 10.
  if (x == 0)
    FatalError("Wrong input data in ReaVec::quotient");
  const double bound = std::fabs(x);
  Loop(
      length_, values_, [bound](double, double y, double z) { return y / (z < bound ? bound : z); }, a.values_,
      b.values_);
}

void ReaVec::LimitByQuotient(const ReaVec& a, double c)
{
  // Keeps the smaller of t and c / y: c = 2, y = 4 and t = 1 give 0.5. A NaN quotient leaves t as
  // it was.
  Loop(
      length_, values_, [c](double t, double y) { return c / y < t ? c / y : t; }, a.values_);
}

void ReaVec::MinWith(const ReaVec& a)
{
  // A NaN on either side leaves t here, while MaxWith takes the other vector's element in that
  // case.
  Loop(
      length_, values_, [](double t, double x) { return t > x ? x : t; }, a.values_);
}

void ReaVec::MaxWith(const ReaVec& a)
{
  Loop(
      length_, values_, [](double t, double x) { return t >= x ? t : x; }, a.values_);
}

void ReaVec::LimitMax(double x)
{
  // A NaN element stays NaN here, but LimitMin replaces it with x.
  Loop(length_, values_, [x](double t) { return x < t ? x : t; });
}

void ReaVec::LimitMin(double x)
{
  Loop(length_, values_, [x](double t) { return x <= t ? t : x; });
}

ReaVec& ReaVec::operator+=(double x)
{
  Loop(length_, values_, [x](double t) { return t + x; });
  return *this;
}

ReaVec& ReaVec::operator-=(double x)
{
  Loop(length_, values_, [x](double t) { return t - x; });
  return *this;
}

ReaVec& ReaVec::operator*=(double x)
{
  Loop(length_, values_, [x](double t) { return t * x; });
  return *this;
}

ReaVec& ReaVec::operator/=(double x)
{
  if (x == 0)
    FatalError("Division by zero.");
  Loop(length_, values_, [x](double t) { return t / x; });
  return *this;
}

ReaVec operator*(const ReaVec& v, double x)
{
  ReaVec r(v);
  r *= x;
  return r;
}

ReaVec operator*(double x, const ReaVec& v)
{
  return v * x;
}

ReaVec operator/(const ReaVec& v, double x)
{
  ReaVec r(v);
  // Divides directly and not through /=, so x = 0 gives infinities or NaNs here, not a fatal
  // report.
  Loop(r.length_, r.values_, [x](double t) { return t / x; });
  return r;
}

ReaVec ReaVec::operator-() const
{
  ReaVec r(*this);
  r.ChangeSign();
  return r;
}

void ReaVec::SetModule(const ReaVec& x, const ReaVec& y, const ReaVec& z)
{
  Loop(
      x.length_, values_, [](double, double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); },
      x.values_, y.values_, z.values_);
}

void ReaVec::RemoveComponent(const ReaVec& v)
{
  // The dot product must be complete before any element changes. The result is orthogonal to v
  // only when v has unit length: (3,4) with v = (1,0) gives d = 3 and leaves (0,4).
  double d = 0.0;
  for (std::uint32_t i = 0; i < length_; ++i)
    d += values_[i] * v.values_[i];
  SubScaled(v, d);
}

void ReaVec::Apply(Function1 f)
{
  // f may be called from several threads at once for a long vector, so it must not rely on shared
  // state or on call order.
  Loop(length_, values_, [f](double t) { return f(t); });
}

void ReaVec::Apply1(Function1 f, const ReaVec& a)
{
  Loop(
      length_, values_, [f](double, double x) { return f(x); }, a.values_);
}

void ReaVec::Apply2(Function2 f, const ReaVec& a, const ReaVec& b)
{
  Loop(
      length_, values_, [f](double, double x, double y) { return f(x, y); }, a.values_, b.values_);
}

void ReaVec::Apply3(Function3 f, const ReaVec& a, const ReaVec& b, const ReaVec& c)
{
  Loop(
      length_, values_, [f](double, double x, double y, double z) { return f(x, y, z); }, a.values_, b.values_,
      c.values_);
}

void ReaVec::Apply4(Function4 f, const ReaVec& a, const ReaVec& b, const ReaVec& c, const ReaVec& d)
{
  Loop(
      length_, values_, [f](double, double x, double y, double z, double w) { return f(x, y, z, w); }, a.values_,
      b.values_, c.values_, d.values_);
}

void ReaVec::Apply2Data(Function2Data f, const ReaVec& a, const ReaVec& b, void* p, void* q)
{
  // Every call gets the same p and q, possibly at the same time on different threads.
  Loop(
      length_, values_, [f, p, q](double, double x, double y) { return f(x, y, p, q); }, a.values_, b.values_);
}

void ReaVec::vectorial(const ReaVec& a, const ReaVec& b)
{
  if (a.length_ != 2 && a.length_ != 3)
    FatalError("ReaVec::vectorial only works for two or three dimensions");
  // Computed into a local first, so this vector may also be a or b even when Resize replaces its
  // array. Elements past the third are kept.
  double c[3];
  Cross(a.values_, b.values_, a.length_ == 2, c);
  if (length_ < 3)
    Resize(3);
  std::copy_n(c, 3, values_);
}

void ReaVec::normalise()
{
  const double norm = Norm();
  // An empty vector has norm 0 and is refused too. Otherwise (3,4) with norm 5 becomes (0.6,0.8).
  if (norm == 0 || std::isnan(norm))
    FatalError("ReaVec::normalise: Cannot normalise vector");
  Loop(length_, values_, [norm](double t) { return t / norm; });
}

void ReaVec::limit(double maximum, double minimum)
{
  if (minimum > maximum)
    FatalError("Wrong input in ReaVec::limit. Maximum ", maximum, ", minimum ", minimum);
  // Equal bounds leave one possible value, so the vector is filled with it; that assignment is
  // fatal for an empty vector.
  if (minimum == maximum) {
    *this = maximum;
    return;
  }
  Loop(length_, values_, [maximum, minimum](double t) {
    if (t > maximum)
      t = maximum;
    // A NaN fails both comparisons and becomes the minimum.
    return t >= minimum ? t : minimum;
  });
}

void ReaVec::Relax(const ReaVec& a, double w)
{
  if (w >= 1)
    return;
  // The negated test sends NaN here along with zero and negative weights. Between 0 and 1 the
  // vectors are blended: w = 0.25, t = 8 and x = 4 give 2 + 3 = 5.
  if (!(w > 0)) {
    *this = a;
    return;
  }
  Loop(
      a.length_, values_, [w](double t, double x) { return w * t + (1 - w) * x; }, a.values_);
}

void ReaVec::AddRelaxed(ReaVec& target, double w) const
{
  // From 1 upwards this is a plain, length-checked addition, and from 0 downwards nothing is
  // added. In between the addend grows by 1 / w: w = 0.5 turns 3 into 6.
  if (w >= 1) {
    target += *this;
    return;
  }
  if (w <= 0)
    return;
  Loop(
      length_, target.values_, [w](double t, double x) { return t + x / w; }, values_);
}

void ReaVec::Extrapolate(const ReaVec& a, double w)
{
  if (!(w < 1))
    return;
  // Undoes Relax with the same w: for w = 0.25, c is -3, and t = 5 with x = 4 gives 20 - 12 = 8. w
  // must not be 0.
  const double c = (w - 1) / w;
  Loop(
      length_, values_, [w, c](double t, double x) { return t / w + c * x; }, a.values_);
}

void ReaVec::RelaxFree(const ReaVec& a, const BitVec& fixed, double w)
{
  if (!(w < 1))
    return;
  const double c = (w - 1) / w;
  // The same formula as Extrapolate, but elements whose bit is set in fixed keep their values;
  // Test0 takes the 0-based index.
  for (std::uint32_t i = 0; i < a.length_; ++i)
    if (!fixed.Test0(static_cast<int>(i)))
      values_[i] = values_[i] / w + c * a.values_[i];
}

void ReaVec::BDF2Step(ReaVec& old, const ReaVec& rate, double dt)
{
  constexpr double kFourThirds = 1.3333333333333333;
  constexpr double kOneThird = 0.3333333333333333;
  constexpr double kTwoThirds = 0.6666666666666666;
  for (std::uint32_t i = 0; i < length_; ++i) {
    // Saved before the update because old must receive it for the next step, so old has to be a
    // separate vector. With value 3, old 3, dt 1 and rate 3 the result is 4 - 1 + 2 = 5, and old
    // becomes 3.
    const double previous = values_[i];
    values_[i] = kFourThirds * previous - kOneThird * old.values_[i] + kTwoThirds * dt * rate.values_[i];
    old.values_[i] = previous;
  }
}

void ReaVec::AdamsBashforth2(const ReaVec& oldrate, const ReaVec& rate, double dt)
{
  // Neither rate is changed, so the caller moves rate into oldrate between steps. t = 1, dt = 0.5,
  // oldrate 4 and rate 2 give 1 + 0.5 * (6 - 4) / 2 = 1.5.
  Loop(
      length_, values_, [dt](double t, double o, double r) { return t + dt * (3 * r - o) / 2; }, oldrate.values_,
      rate.values_);
}

double ReaVec::Sum() const
{
  // Adding in index order on one thread keeps the rounding independent of how a team would split
  // the vector.
  double s = 0.0;
  for (double x : *this)
    s += x;
  return s;
}

double ReaVec::SquaredNorm() const
{
  return Dot(*this, *this);
}

double ReaVec::Norm() const
{
  return std::sqrt(SquaredNorm());
}

double ReaVec::Dot(const ReaVec& v, const ReaVec& w)
{
  double s = 0.0;
  // Runs over v's length, so w must be at least as long.
  for (std::uint32_t i = 0; i < v.length_; ++i)
    s += v.values_[i] * w.values_[i];
  return s;
}

double ReaVec::Max() const
{
  // An empty vector gives 0, which the caller cannot tell from a real maximum of 0.
  if (length_ == 0)
    return 0.0;
  double m = values_[0];
  for (double x : *this)
    if (!(m >= x))
      m = x;
  return m;
}

double ReaVec::Min() const
{
  if (length_ == 0)
    return 0.0;
  double m = values_[0];
  for (double x : *this)
    if (!(m <= x))
      m = x;
  return m;
}

double ReaVec::MaxAbs() const
{
  double m = 0.0;
  // std::max keeps m when the new value is NaN, so NaN elements are passed over.
  for (double x : *this)
    m = std::max(m, std::fabs(x));
  return m;
}

double ReaVec::MinAbs() const
{
  if (length_ == 0)
    return 0.0;
  double m = std::fabs(values_[0]);
  for (double x : *this)
    m = std::min(m, std::fabs(x));
  return m;
}

double ReaVec::MaxAbsValue() const
{
  double m = 0.0;
  // Keeps the element's sign, and the strict comparison lets the first of equal magnitudes win:
  // -3, 3 gives -3.
  for (double x : *this)
    if (std::fabs(x) > std::fabs(m))
      m = x;
  return m;
}

int ReaVec::IsConstant() const
{
  // Compares exactly, without tolerance. An empty vector counts as constant, since the loop never
  // reads values_[0].
  for (double x : *this)
    if (x != values_[0])
      return 0;
  return 1;
}

void ReaVec::WriteAscii(std::ostream& out, const char* name, int precision) const
{
  if (length_ == 0)
    FatalError("Can not WriteAscii (Zero size vector)\n");
  // Takes any width pending on the stream and resets it, so that it does not apply to the name.
  // The 7 covers sign, leading digit, point and a four-character exponent: -1.234E+00 at precision
  // 3 has 10 characters.
  const std::streamsize width = out.width(0) + precision + 7;
  out.precision(precision);
  // These flags and the precision stay on the stream after the call, whereas operator<< puts the
  // flags back.
  out.setf(std::ios::scientific | std::ios::uppercase, std::ios::floatfield | std::ios::uppercase);
  if (name)
    out << name << "\t";
  out << "len = " << length_ << ";\n";
  for (double x : *this) {
    WriteElement(out, x, width);
    out << ' ';
  }
  out << "\n";
}

std::ostream& operator<<(std::ostream& out, const ReaVec& v)
{
  if (v.Length() == 0)
    return out << "\t operator << (Zero size vector)\n";
  const std::ios::fmtflags flags = out.flags();
  // Uses the stream's own precision and clears the pending width, which is added to every field
  // instead.
  const std::streamsize width = out.width(0) + out.precision() + 7;
  out.setf(std::ios::scientific | std::ios::uppercase, std::ios::floatfield | std::ios::uppercase);
  for (double x : v)
    WriteElement(out, x, width);
  out.flush();
  out.flags(flags);
  return out;
}

double WeightedMean(const ReaVec& v, const ReaVec& w)
{
  double sum = 0.0;
  double weight = 0.0;
  // ReaVec's operator[] is 1-based, hence the bounds. The weights must not sum to zero: values
  // (1,4) with weights (3,1) give 7 / 4 = 1.75.
  for (std::uint32_t i = 1; i <= v.Length(); ++i) {
    sum += w[i] * v[i];
    weight += w[i];
  }
  return sum / weight;
}

double WeightedDifference(const ReaVec& w, const ReaVec& a, const ReaVec& b)
{
  double s = 0.0;
  for (std::uint32_t i = 1; i <= a.Length(); ++i)
    s += w[i] * std::fabs(a[i] - b[i]);
  return s;
}

double MaxDifference(const ReaVec& a, const ReaVec& b)
{
  double m = 0.0;
  for (std::uint32_t i = 1; i <= a.Length(); ++i)
    m = std::max(m, std::fabs(a[i] - b[i]));
  return m;
}

double MaxDifferenceFree(const ReaVec& a, const ReaVec& b, const BitVec& fixed)
{
  double m = 0.0;
  // Data() and Test0 both count from 0, unlike the 1-based operator[] used above.
  for (std::uint32_t i = 0; i < a.Length(); ++i)
    if (!fixed.Test0(static_cast<int>(i)))
      m = std::max(m, std::fabs(a.Data()[i] - b.Data()[i]));
  return m;
}

void ReaVec::PoolExpired()
{
  FatalError("PoolReaVec used after pool reset");
}

PoolReaVec::PoolReaVec(std::uint32_t n)
{
  length_ = n;
  values_ = PoolArray(n);
  // Must be renewed with every new array, since it ties the array to the pool's state at that
  // moment.
  poolEpoch_ = AllocEpoch();
}

PoolReaVec::PoolReaVec(std::uint32_t n, double value) : PoolReaVec(n)
{
  FillRange(value, 1, 0);
}

PoolReaVec::PoolReaVec(const ReaVec& a) : PoolReaVec(a.Length())
{
  std::copy(a.begin(), a.end(), values_);
}

// The cast picks the constructor that copies into the pool; without it this one would call itself.
PoolReaVec::PoolReaVec(const PoolReaVec& a) : PoolReaVec(static_cast<const ReaVec&>(a)) {}

PoolReaVec::~PoolReaVec()
{
  Guarded();
  // Must be null before the base destructor runs, or HeapFree would delete[] memory that belongs
  // to the pool.
  values_ = nullptr;
  length_ = 0;
}

PoolReaVec& PoolReaVec::operator=(const ReaVec& a)
{
  if (this == &a)
    return *this;
  // A change of length takes a new pool array and does not give the old one back here.
  if (length_ != a.Length()) {
    values_ = PoolArray(a.Length());
    poolEpoch_ = AllocEpoch();
    length_ = a.Length();
  }
  std::copy(a.begin(), a.end(), values_);
  return *this;
}

PoolReaVec& PoolReaVec::operator=(const PoolReaVec& a)
{
  // The cast is needed to reach the overload above instead of recursing.
  return *this = static_cast<const ReaVec&>(a);
}

PoolReaVec& PoolReaVec::operator=(double x)
{
  ReaVec::operator=(x);
  return *this;
}

void PoolReaVec::Resize(std::uint32_t n, double value)
{
  double* values = PoolArray(n);
  // The old array is reached through Guarded() and left to the pool after the copy, not freed as
  // in ReaVec::Resize.
  std::copy_n(Guarded(), std::min(n, length_), values);
  if (n > length_)
    std::fill(values + length_, values + n, value);
  values_ = values;
  poolEpoch_ = AllocEpoch();
  length_ = n;
}

}  // namespace fluvane
