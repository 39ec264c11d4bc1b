#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <utility>

#include "strakon/base/heap.h"
#include "strakon/base/realvector.h"

namespace strakon {

class ReaVecT;
class ReaVec3;
class Matriu;
class MatriuT;

// Heap vector of doubles, elements addressed from 0. Operators return a
// ReaVecT whose buffer the receiving vector adopts without copying.
class ReaVec : public RealVector<ReaVec, ReaVecT> {
 public:
  ReaVec() = default;
  explicit ReaVec(int32_t n);
  ReaVec(const ReaVec& other);
  ReaVec(ReaVec&& other) noexcept;
  ReaVec(ReaVecT&& other) noexcept;
  explicit ReaVec(const ReaVec3& v);
  explicit ReaVec(const Matriu& m);
  explicit ReaVec(MatriuT&& m);
  ~ReaVec();

  ReaVec& operator=(const ReaVec& other);
  ReaVec& operator=(ReaVec&& other) noexcept;
  ReaVec& operator=(ReaVecT&& other) noexcept;
  ReaVec& operator=(double x);
  ReaVec& operator=(const ReaVec3& v);
  ReaVec& operator=(const Matriu& m);
  ReaVec& operator=(MatriuT&& m);

  double& operator[](int32_t i) { return data_[i]; }
  const double& operator[](int32_t i) const { return data_[i]; }
  int32_t Length() const { return length_; }
  double* Data() { return data_.get(); }
  const double* Data() const { return data_.get(); }

  void Resize(int32_t n, double fill);

  ReaVecT Negate() const;

  std::istream& Read(std::istream& is);

 protected:
  friend class RealVector<ReaVec, ReaVecT>;
  int32_t Elements() const { return length_; }
  // The operands of two-vector operations have equal lengths; dividing in
  // place by zero is fatal.
  void CheckLength(const ReaVec& b) const;
  void CheckOperand(const ReaVec& b) const { CheckLength(b); }
  static void CheckDivisor(double s);
  static ReaVecT NewResult(int64_t n);
  void Adopt(ReaVec& other) noexcept;
  void Reallocate(int32_t n);

  int32_t length_ = 0;
  HeapArray<double> data_;
};

// Temporary result of the vector operations.
class ReaVecT : public ReaVec {
 public:
  explicit ReaVecT(int32_t n) : ReaVec(n) {}
  ReaVecT(const ReaVecT& other) : ReaVec(other) {}
  ReaVecT(ReaVecT&& other) noexcept : ReaVec(std::move(static_cast<ReaVec&>(other))) {}

  ReaVecT& operator=(const ReaVec& other);
  ReaVecT& operator=(const ReaVecT& other);
  ReaVecT& operator=(ReaVecT&& other) noexcept;
  ReaVecT& operator=(double x);
  ReaVecT& operator=(const Matriu& m);
  ReaVecT& operator=(MatriuT&& m);

  using ReaVec::operator+=;
  using ReaVec::operator-=;
  using ReaVec::operator-;
  ReaVecT& operator+=(const ReaVec& b) &;
  ReaVecT& operator-=(const ReaVec& b) &;
  // On a temporary the chain keeps working in the first result's buffer.
  ReaVecT operator+=(const ReaVec& b) &&;
  ReaVecT operator-=(const ReaVec& b) &&;
  // Negates the temporary's own elements; no allocation.
  ReaVecT operator-() &&;
};

inline ReaVecT ReaVec::NewResult(int64_t n)
{
  return ReaVecT(HeapCount(n));
}

ReaVecT operator*(double s, const ReaVec& a);
// Cross product of two vectors of length 2 or 3 (a missing z counts as 0).
ReaVecT VectorProd(const ReaVec& a, const ReaVec& b);

inline std::ostream& operator<<(std::ostream& os, const ReaVec& v)
{
  return v.Print(os);
}
inline std::istream& operator>>(std::istream& is, ReaVec& v)
{
  return v.Read(is);
}

}  // namespace strakon
