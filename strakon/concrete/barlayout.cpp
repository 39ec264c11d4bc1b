/*
 * Copies bar groups, sums their steel area and converts fractional bar counts to integers.
 */
#include "strakon/concrete/barlayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace strakon {

void BarLayout::CopyGroupsFrom(const BarLayout& source)
{
  count = source.count;
  for (int g = 0; g < count; ++g) {
    diameter[g] = source.diameter[g];
    bars[g] = source.bars[g];
  }
}

double BarLayout::Area() const
{
  double a = 0.0;
  for (int g = 0; g < count; ++g)
    a += bars[g] * BarArea(diameter[g]);
  return a;
}

double BarArea(int d)
{
  // Half the diameter, from millimetres to metres.
  const double r = 0.0005 * d;
  return std::numbers::pi * r * r;
}

int WholeBars(double bars)
{
  if (std::isnan(bars))
    return 0;
  // The clamp must precede the cast, which is undefined for values outside int; 2.99999999 gives
  // 3.
  return static_cast<int>(std::clamp(std::trunc(bars + 1e-7), -1e9, 1e9));
}

}  // namespace strakon
