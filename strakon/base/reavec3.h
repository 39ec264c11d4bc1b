#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "strakon/base/realvector.h"

namespace strakon {

class Matriu;

// Vector of at most three doubles stored inline; results by value. The
// operations on two vectors run over the count of the left operand.
class ReaVec3 : public RealVector<ReaVec3> {
 public:
  static constexpr int32_t Capacity = 3;

  ReaVec3() = default;
  ReaVec3(double x, double y) : count_(2), v_{x, y, 0.0} {}
  ReaVec3(double x, double y, double z) : count_(3), v_{x, y, z} {}
  ReaVec3(const ReaVec3& other) = default;
  explicit ReaVec3(const Matriu& m);

  ReaVec3& operator=(const ReaVec3& other) = default;
  ReaVec3& operator=(double x);
  ReaVec3& operator=(const Matriu& m);

  double& operator[](int32_t i) { return v_[i]; }
  const double& operator[](int32_t i) const { return v_[i]; }
  int32_t Count() const { return count_; }
  // Sets the count; a count outside 0..3 is fatal.
  void SetCount(int32_t n);
  double* Data() { return v_; }
  const double* Data() const { return v_; }

  void Resize(int32_t n, double fill);

  using RealVector::operator-;
  ReaVec3 operator-() const;

  static double SquaredDistance(const ReaVec3& a, const ReaVec3& b);

  std::istream& Read(std::istream& is);

 private:
  friend class RealVector<ReaVec3>;
  int32_t Elements() const { return count_; }
  // Operands and divisors are not checked: a shorter right operand lends
  // its stored values.
  void CheckOperand(const ReaVec3&) const {}
  static void CheckDivisor(double) {}
  static ReaVec3 NewResult(int64_t n);

  int32_t count_ = 0;
  double v_[Capacity] = {0.0, 0.0, 0.0};
};

// Cross product with count 3; an operand of count 2 counts with z = 0.
ReaVec3 VectorProd(const ReaVec3& a, const ReaVec3& b);

inline std::ostream& operator<<(std::ostream& os, const ReaVec3& v)
{
  return v.Print(os);
}
inline std::istream& operator>>(std::istream& is, ReaVec3& v)
{
  return v.Read(is);
}

}  // namespace strakon
