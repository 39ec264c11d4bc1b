#pragma once

#include <cstdint>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

class Mesh;

// Extrapolation matrix of a solid layout whose row i holds the shape
// functions of its first n nodes at Gauss point i (n = 4 tetrahedra; 8 or
// 27 hexahedra), and its Crout decomposition.
void CalcGaussToNodesSolid(Matriu& M, Matriu& LU, int32_t n);
// The same for shells: the three-point triangle rule (each point the mean
// of two corners), and quadrilaterals of 4 or 9 points.
void CalcGaussToNodesTriangle(Matriu& M, Matriu& LU);
void CalcGaussToNodesQuad(Matriu& M, Matriu& LU, int32_t n);
// Values at the interior points (0.2, 0.2), (0.6, 0.2), (0.2, 0.6) of a
// triangle from its corner values, and the Crout decomposition.
void CalcInteriorToNodesTriangle(Matriu& M, Matriu& LU);

// Nodal averages of the Gauss-point stresses of a solid mesh with `points`
// Gauss points: the first 6 nodeCount values of nodal (6 per node number,
// from node 1) are replaced. The mid-side nodes of 10-noded tetrahedra take
// the mean of their two corners.
void SmoothSolids(const Mesh& mesh, const ReaVec& strengths, ReaVec& nodal, int32_t nodeCount, int32_t points);

}  // namespace strakon
