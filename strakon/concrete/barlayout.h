#pragma once

namespace strakon {

// The longitudinal bars of one face of a section: up to three groups of
// equal diameter. Group 0 of a face with bars holds the two corner bars.
struct BarLayout {
  static constexpr int MaxGroups = 3;

  int count = 0;
  int diameter[MaxGroups] = {};  // mm
  double bars[MaxGroups] = {};   // may be fractional for a spacing layout

  // Group count and exactly that many groups of the source.
  void CopyGroupsFrom(const BarLayout& source);
  // Sum of bars * area of one bar, m2.
  double Area() const;
};

// Area of one bar of d millimetres, m2.
double BarArea(int d);
// The whole number of bars of a group, truncated after adding 1e-7 and
// bounded to +-1e9 so that any count converts safely.
int WholeBars(double bars);

}  // namespace strakon
