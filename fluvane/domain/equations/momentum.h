#pragma once

#include <cstdint>

#include "ground/base/reavec.h"

namespace fluvane {

class FluidDomain;
class Matrix;

// Gives v n entries, reallocating only when its length differs (the steps
// run every iteration and keep their vectors).
inline void SizeTo(ReaVec& v, std::uint32_t n)
{
  if (v.Length() != n)
    v.Resize(n);
}

// Stabilisation time of a node: 1 / (4 nu / h^2 + 1 / (tau + 1e-14)) for
// nu >= 1e-14, else the convective time tau.
inline double CalcStabilisationTau(double tau, double nu, double h)
{
  return nu >= 1e-14 ? 1.0 / (4.0 * nu / (h * h) + 1.0 / (tau + 1e-14)) : tau;
}

// Rows 1..3 of R: the direction d as given, then two unit vectors normal to
// it (in 2D the second is d turned by 90 degrees, the third 0).
void BuildLocalFrame(Matrix& R, const ReaVec& d, int dimension);

// g[p][q] = d u_p / d x_q at node i (0-based) from the gradient matrices,
// w the node's inverse nodal volume; an empty velocity component gives 0.
void VelocityGradientAt(const FluidDomain& domain, int i, double w, double (&g)[3][3]);

}  // namespace fluvane
