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
