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

}  // namespace strakon
