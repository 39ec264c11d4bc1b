#pragma once

#include <cstdint>

namespace fluvane {

// The programs' pseudo-random generator: the classic linear congruential
// generator, 15-bit values, seed 1. Shared so every program draws the same
// sequence on every platform (never the host rand).
class Random {
 public:
  static constexpr int kRandMax = 32767;

  Random() = default;
  explicit Random(uint32_t seed) : state_(seed) {}

  void Seed(uint32_t seed) { state_ = seed; }

  int Next()
  {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fffu);
  }

  uint32_t State() const { return state_; }

 private:
  uint32_t state_ = 1;
};

}  // namespace fluvane
