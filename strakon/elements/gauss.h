#pragma once

#include <cstdint>

namespace strakon {

class Elem;

// Gauss point `point` (1-based) of the rule of `numPoints` points of an
// element type (2 triangle, 3 quadrilateral, 4 tetrahedron, 5 hexahedron):
// its natural coordinates and its weight; weight 0.0 and zero coordinates
// for a combination without a rule.
double GiveGaussPoint(int32_t elemType, int32_t numPoints, int32_t point, double& xi, double& eta, double& zeta);
// The same for the element's type.
double GiveGaussPoint(const Elem& elem, int32_t numPoints, int32_t point, double& xi, double& eta, double& zeta);

}  // namespace strakon
