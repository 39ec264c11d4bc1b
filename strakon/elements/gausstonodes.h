#pragma once

#include <cstdint>

namespace strakon {

// Values at the Gauss points of an element to its nodes: one Gauss value is
// copied to every node; three Gauss values of a triangle are extrapolated to
// its three corners. Any other count is fatal.
void ConvertFromGaussToNodalValues(int32_t nGauss, int32_t nNodes, const double* gaussValues, double* nodalValues);

}  // namespace strakon
