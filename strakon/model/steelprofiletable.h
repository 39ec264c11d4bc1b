#pragma once

namespace strakon {

// One row of the built-in steel profile table, in SI units (m, m2, m4).
// cy and cz are centroid distances from one edge of the section.
struct SteelProfileRow {
  const char* Name;
  double WidthY, WidthZ, A, Iy, Iz, J, Cy, Cz, Aty, Atz;
};

inline constexpr int NumSteelProfiles = 688;

// The profiles sorted by name in byte order (a shorter name before its
// extensions), generated from data/steel-profiles.tsv.
extern const SteelProfileRow SteelProfiles[NumSteelProfiles];

}  // namespace strakon
