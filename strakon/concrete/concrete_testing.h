#pragma once

#include "strakon/concrete/concretedesign.h"

namespace strakon {

// A design with covering 0.035 m, separation 0.02 m and the diameters 12,
// 16, 20, 25, and its first section.
struct SectionFixture {
  ConcreteDesign design;
  ConcreteSection& section = design.sections[0];

  explicit SectionFixture(int situation, double b = 0.30, double h = 0.50, int arrangement = 1)
  {
    design.covering = 0.035;
    design.separation = 0.02;
    design.longitudinalDiameters = {12, 16, 20, 25};
    section.Init(1, situation, arrangement, &design, 0.0, b, h);
  }
};

}  // namespace strakon

namespace strakon {

// Adds a ULS load case whose six components at x come from forces(x, r).
template <typename Forces>
void AddUltimateCase(ConcreteDesign& design, Forces forces)
{
  const int n = design.resultPoints;
  for (int p = 0; p < n; ++p) {
    double r[ConcreteDesign::Components] = {};
    forces(n > 1 ? p * design.length / (n - 1) : 0.0, r);
    design.ultimateResults.insert(design.ultimateResults.end(), r, r + ConcreteDesign::Components);
  }
  ++design.ultimateCount;
}

// The simply supported beam of the examples: 6 m, 0.50 deep (Y') and 0.30
// wide (Z'), covering 0.035, separation 0.02, under 30 and 20 kN/m (ULS) at
// 11 result points: M = q x (L - x)/2 about Z', V = q (L/2 - x), and a
// constant axial force N.
inline void LoadBeam(ConcreteDesign& design, double N = 0.0)
{
  design.length = 6.0;
  design.resultPoints = 11;
  design.widthY = 0.50;
  design.widthZ = 0.30;
  design.covering = 0.035;
  design.separation = 0.02;
  for (double q : {30e3, 20e3}) {
    AddUltimateCase(design, [q, N](double x, double r[ConcreteDesign::Components]) {
      r[0] = N;
      r[5] = q * x * (6.0 - x) / 2.0;
      r[1] = q * (3.0 - x);
    });
  }
}

}  // namespace strakon
