#pragma once

#include <cstdint>

#include "strakon/base/matriu.h"

namespace strakon {

// Extrapolation matrices: row i holds the shape functions of the element's
// first n nodes at Gauss point i, so that Gauss values = M (nodal values);
// LU is its Crout decomposition, for SolveCrout of the Gauss values.

// Triangle, 3 Gauss points at the side midpoints; the corners.
void CalcGaussToNodesTriangle(Matriu& M, Matriu& LU);
// Quadrilateral of n = 4 points (the corners) or n = 9 (the nine nodes of
// the 9-noded layout).
void CalcGaussToNodesQuad(Matriu& M, Matriu& LU, int32_t n);
// Solid of n points: n = 4 tetrahedra (the corners); n = 8 or 27 hexahedra.
void CalcGaussToNodesSolid(Matriu& M, Matriu& LU, int32_t n);
// Matrix of the triangle's three interior points of area coordinates
// (0.6, 0.2, 0.2) and its permutations: values there from corner values.
void CalcInteriorPointsTriangle(Matriu& M);

// Values at the Gauss points of an element to its nodes: one Gauss value is
// copied to every node; three Gauss values of a triangle are extrapolated to
// its three corners. Any other count is fatal.
void ConvertFromGaussToNodalValues(int32_t nGauss, int32_t nNodes, const double* gaussValues, double* nodalValues);

}  // namespace strakon
