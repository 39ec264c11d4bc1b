#pragma once

#include <cstdint>
#include <ostream>

#include "ground/base/alloc.h"

// Debug and sanitizer builds check every element access of a pool vector
// against the pool's epoch.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define FLUVANE_POOL_GUARD 1
#endif

namespace fluvane {

class BitVec;

// Real vector of the flow solver: a length and a contiguous heap array of
// doubles, indexed from 1. Only the whole-vector operators (+, -, ^, +=, -=
// with a vector) verify equal lengths; the other operations take their loop
// length from one operand (named in each comment) and the caller keeps the
// other operands at least that long. Failures are fatal reports (exit 1).
class ReaVec {
 public:
  ReaVec() = default;
  explicit ReaVec(std::uint32_t n);
  ReaVec(std::uint32_t n, double value);
  ReaVec(const ReaVec& a);
  ReaVec(ReaVec&& a) noexcept;
  virtual ~ReaVec();

  ReaVec& operator=(const ReaVec& a);
  ReaVec& operator=(ReaVec&& a) noexcept;
  ReaVec& operator=(double x);  // fatal on an empty vector

  // New length n; elements from the old length to n are set to value.
  virtual void Resize(std::uint32_t n, double value = 0.0);
  // Sets count elements from the 1-based start; count 0: up to the end.
  void FillRange(double value, std::uint32_t start, std::uint32_t count);

  std::uint32_t Length() const { return length_; }
  double& operator[](std::uint32_t i) { return Guarded()[i - 1]; }  // 1-based
  double operator[](std::uint32_t i) const { return Guarded()[i - 1]; }
  double& operator()(std::uint32_t i) { return Guarded()[i - 1]; }  // 1-based
  double operator()(std::uint32_t i) const { return Guarded()[i - 1]; }
  double* Data() { return Guarded(); }
  const double* Data() const { return Guarded(); }
  double* begin() { return Guarded(); }
  double* end() { return Guarded() + length_; }
  const double* begin() const { return Guarded(); }
  const double* end() const { return Guarded() + length_; }

  // Length-checked whole-vector operators.
  friend ReaVec operator+(const ReaVec& a, const ReaVec& b);
  friend ReaVec operator-(const ReaVec& a, const ReaVec& b);
  friend ReaVec operator^(const ReaVec& a, const ReaVec& b);  // cross product, 2 or 3 components
  ReaVec& operator+=(const ReaVec& a);
  ReaVec& operator-=(const ReaVec& a);

  void SetSum(const ReaVec& a, const ReaVec& b);         // this = a + b      (a)
  void AddSum(const ReaVec& a, const ReaVec& b);         // this += a + b     (a)
  void Add(const ReaVec& a);                             // this += a         (a)
  void Sub(const ReaVec& a);                             // this -= a         (a)
  void SetDifference(const ReaVec& a, const ReaVec& b);  // this = a - b      (a)
  void SetSquare(const ReaVec& a);                       // this_i = a_i^2    (a)
  void sqroot(const ReaVec& a);                          // this_i = sqrt a_i (a)
  void sqroot();                                         // in place
  void Square();
  void Abs();
  void ChangeSign();
  void Invert();
  void SetInverse(const ReaVec& a);                           // this_i = 1/a_i
  ReaVec& operator*=(const ReaVec& a);                        // element-wise
  ReaVec& operator/=(const ReaVec& a);                        // element-wise
  void SetProduct(const ReaVec& a, const ReaVec& b);          // this_i = a_i b_i
  void SetQuotient(const ReaVec& a, const ReaVec& b);         // this_i = a_i / b_i
  void SetScaled(const ReaVec& a, double x);                  // this = x a
  void AddProduct(const ReaVec& a, const ReaVec& b);          // this_i += a_i b_i
  void SubProduct(const ReaVec& a, const ReaVec& b);          // this_i -= a_i b_i
  void AddScaled(const ReaVec& a, double x);                  // this += x a
  void SubScaled(const ReaVec& a, double x);                  // this -= x a
  void DivideBounded(const ReaVec& a, double x);              // this_i /= max(a_i, x)
  void quotient(const ReaVec& a, const ReaVec& b, double x);  // a_i / b_i, a_i/|x| where b_i < |x|
  void LimitByQuotient(const ReaVec& a, double c);            // this_i = min(this_i, c / a_i)
  void MinWith(const ReaVec& a);
  void MaxWith(const ReaVec& a);
  void LimitMax(double x);
  void LimitMin(double x);
  ReaVec& operator+=(double x);
  ReaVec& operator-=(double x);
  ReaVec& operator*=(double x);
  ReaVec& operator/=(double x);  // fatal for 0
  friend ReaVec operator*(const ReaVec& v, double x);
  friend ReaVec operator*(double x, const ReaVec& v);
  friend ReaVec operator/(const ReaVec& v, double x);
  ReaVec operator-() const;
  void SetModule(const ReaVec& x, const ReaVec& y, const ReaVec& z);  // (x)
  void RemoveComponent(const ReaVec& v);                              // this -= (this . v) v        (v)

  using Function1 = double (*)(double);
  using Function2 = double (*)(double, double);
  using Function3 = double (*)(double, double, double);
  using Function4 = double (*)(double, double, double, double);
  using Function2Data = double (*)(double, double, void*, void*);
  void Apply(Function1 f);
  void Apply1(Function1 f, const ReaVec& a);
  void Apply2(Function2 f, const ReaVec& a, const ReaVec& b);
  void Apply3(Function3 f, const ReaVec& a, const ReaVec& b, const ReaVec& c);
  void Apply4(Function4 f, const ReaVec& a, const ReaVec& b, const ReaVec& c, const ReaVec& d);
  void Apply2Data(Function2Data f, const ReaVec& a, const ReaVec& b, void* p, void* q);

  void vectorial(const ReaVec& a, const ReaVec& b);  // this = a x b
  void normalise();
  void limit(double maximum, double minimum);

  // Relaxation and time integration.
  void Relax(const ReaVec& a, double w);
  void AddRelaxed(ReaVec& target, double w) const;
  void Extrapolate(const ReaVec& a, double w);
  void RelaxFree(const ReaVec& a, const BitVec& fixed, double w);
  void BDF2Step(ReaVec& old, const ReaVec& rate, double dt);
  void AdamsBashforth2(const ReaVec& oldrate, const ReaVec& rate, double dt);

  // Reductions.
  double Sum() const;
  double SquaredNorm() const;
  double Norm() const;
  static double Dot(const ReaVec& v, const ReaVec& w);  // over v's length
  double Max() const;
  double Min() const;
  double MaxAbs() const;
  double MinAbs() const;
  double MaxAbsValue() const;
  int IsConstant() const;

  // Restart-file form: [name "\t"] "len = " n ";\n" elements "\n".
  void WriteAscii(std::ostream& out, const char* name, int precision) const;

 protected:
  // Storage is taken and given by the class that owns it: the heap here,
  // the memory pool in PoolReaVec (whose storage is never given back).
  virtual bool InPool() const { return false; }

  // The storage, checked against the pool's epoch in guarded builds.
  double* Guarded() const
  {
#ifdef FLUVANE_POOL_GUARD
    if (poolEpoch_ != 0 && poolEpoch_ != AllocEpoch())
      PoolExpired();
#endif
    return values_;
  }
  [[noreturn]] static void PoolExpired();

  std::uint32_t length_ = 0;
  double* values_ = nullptr;
  std::uint64_t poolEpoch_ = 0;  // the pool epoch of a pool vector's storage, 0 on the heap
};

std::ostream& operator<<(std::ostream& out, const ReaVec& v);

double WeightedMean(const ReaVec& v, const ReaVec& w);                         // over v's length
double WeightedDifference(const ReaVec& w, const ReaVec& a, const ReaVec& b);  // over a's length
double MaxDifference(const ReaVec& a, const ReaVec& b);                        // over a's length
double MaxDifferenceFree(const ReaVec& a, const ReaVec& b, const BitVec& fixed);

// ReaVec with storage from the memory pool: valid until the pool is reset
// or starts again, so used only within one solve or one exchange.
class PoolReaVec : public ReaVec {
 public:
  explicit PoolReaVec(std::uint32_t n);
  PoolReaVec(std::uint32_t n, double value);
  PoolReaVec(const ReaVec& a);
  PoolReaVec(const PoolReaVec& a);
  ~PoolReaVec() override;

  PoolReaVec& operator=(const ReaVec& a);
  PoolReaVec& operator=(const PoolReaVec& a);
  PoolReaVec& operator=(double x);

  void Resize(std::uint32_t n, double value = 0.0) override;

 protected:
  bool InPool() const override { return true; }
};

// The process-wide empty vector passed where a vector is optional.
extern ReaVec EmptyReaVec;

}  // namespace fluvane
