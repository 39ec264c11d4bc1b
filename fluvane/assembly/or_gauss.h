#pragma once

#include "ground/linalg/matrix.h"

namespace fluvane {

// Largest number of points of any rule.
inline constexpr int kMaxGaussPoints = 27;

// Gauss rule of an element kind (1..16) for an integration order: the point
// count, and at point g (0-based) the shape values N[g] (n x 1), their
// derivatives on the reference element DN[g] (d x n) and the weight W[g].
// The order is doubled for the quadratic kinds and capped at 5; a negative
// order is fatal. A kind outside 1..16 gives 0 and writes nothing.
int GiveGaussRule(int kind, int order, Matrix* N, Matrix* DN, double* W);

// Shape values (n x 1) and reference derivatives (d x n) of a kind (1..16)
// at natural coordinates x; N and DN are resized.
void ShapeFunctions(int kind, const double* x, Matrix& N, Matrix& DN);

// Nodes per element and natural dimension of a kind; 0 outside 1..16.
int GaussKindNodes(int kind);
int GaussKindDimension(int kind);

}  // namespace fluvane
