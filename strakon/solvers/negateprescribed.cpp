/*
 * Flips the sign of flagged vector entries, ignoring the longer span's surplus; an equation
 * flagged twice regains its sign.
 */
#include "strakon/solvers/negateprescribed.h"

#include <algorithm>

namespace strakon {

void NegatePrescribed(std::span<const int32_t> equations, std::span<const int32_t> flags, ReaVec& v)
{
  const std::size_t count = std::min(equations.size(), flags.size());
  for (std::size_t k = 0; k < count; ++k)
    if (flags[k] == 1)
      v[equations[k] - 1] *= -1.0;
}

}  // namespace strakon
