#pragma once

#include <cstdint>

#include "strakon/base/reavec3.h"

namespace strakon {

// Fixed 3 x 3 matrix of doubles, elements addressed from 1: the rotations and
// axes of per-element work, which must not allocate.
class Matriu3 {
 public:
  double& operator()(int32_t i, int32_t j) { return a_[i - 1][j - 1]; }
  double operator()(int32_t i, int32_t j) const { return a_[i - 1][j - 1]; }

  ReaVec3 operator*(const ReaVec3& v) const
  {
    return ReaVec3(a_[0][0] * v[0] + a_[0][1] * v[1] + a_[0][2] * v[2],
                   a_[1][0] * v[0] + a_[1][1] * v[1] + a_[1][2] * v[2],
                   a_[2][0] * v[0] + a_[2][1] * v[1] + a_[2][2] * v[2]);
  }

 private:
  double a_[3][3] = {};
};

}  // namespace strakon
