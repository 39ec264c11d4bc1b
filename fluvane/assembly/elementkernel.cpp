/*
 * Integrates over one element by mapping tabulated reference Gauss points to physical space. The
 * constructor builds the rule once; coordinates are then overwritten per element, and each visit
 * to a point rebuilds the Jacobian from them, so points may be visited in any order once the
 * coordinates are set. j_ is scratch for each visit, b_ for each call to Derivatives.
 */
#include "fluvane/assembly/elementkernel.h"

#include <cstddef>

namespace fluvane {

// The call that initialises points_ also fills n_, dn_ and w_, so those arrays must stay declared
// before it; nodes_ and dimension_ must likewise precede the vectors they size.
GaussElement::GaussElement(int kind, int order)
    : points_(GiveGaussRule(kind, order, n_, dn_, w_)),
      nodes_(GaussKindNodes(kind)),
      dimension_(GaussKindDimension(kind)),
      x_(static_cast<std::size_t>(nodes_ * dimension_), 0.0),
      b_(static_cast<std::size_t>(nodes_ * dimension_), 0.0)
{}

double GaussElement::Jacobian(int g)
{
  const double* dn = dn_[g].Data();
  const int d = dimension_;
  for (int r = 0; r < d; ++r)
    for (int c = 0; c < d; ++c) {
      double s = 0.0;
      for (int i = 0; i < nodes_; ++i)
        s += dn[r * nodes_ + i] * x_[i * d + c];
      j_[r * d + c] = s;
    }
  switch (d) {
    case 1:
      return j_[0];
    case 2:
      return j_[0] * j_[3] - j_[1] * j_[2];
    default:
      return j_[0] * (j_[4] * j_[8] - j_[5] * j_[7]) + j_[1] * (j_[5] * j_[6] - j_[3] * j_[8]) +
             j_[2] * (j_[3] * j_[7] - j_[4] * j_[6]);
  }
}

double GaussElement::Measure(int g)
{
  return Jacobian(g) * w_[g];
}

// dV is written even when the result is false, b only on success. b points into b_, so the next
// successful call overwrites what it shows.
bool GaussElement::Derivatives(int g, double& dV, const double*& b)
{
  const double det = Jacobian(g);
  dV = det * w_[g];
  if (det == 0.0)
    return false;
  const int d = dimension_;
  double inv[9];
  switch (d) {
    case 1:
      inv[0] = 1.0 / det;
      break;
    case 2: {
      double a[2][2] = {{j_[0], j_[1]}, {j_[2], j_[3]}}, i2[2][2] = {};
      LinearSimplex<2>::Invert(a, i2);
      inv[0] = i2[0][0], inv[1] = i2[0][1], inv[2] = i2[1][0], inv[3] = i2[1][1];
      break;
    }
    default: {
      double a[3][3], i3[3][3] = {};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          a[r][c] = j_[r * 3 + c];
      LinearSimplex<3>::Invert(a, i3);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          inv[r * 3 + c] = i3[r][c];
    }
  }
  const double* dn = dn_[g].Data();
  for (int c = 0; c < d; ++c)
    for (int i = 0; i < nodes_; ++i) {
      // Rows of j_ are natural directions, so the chain rule gives dN/dx = inverse(J) dN/dxi.
      double s = 0.0;
      for (int k = 0; k < d; ++k)
        s += inv[c * d + k] * dn[k * nodes_ + i];
      b_[c * nodes_ + i] = s;
    }
  b = b_.data();
  return true;
}

}  // namespace fluvane
