#pragma once

#include <vector>

#include "fluvane/assembly/or_gauss.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

// Linear triangle (D = 2) or tetrahedron (D = 3) in closed form: the caller
// fills x with the node coordinates; Evaluate gives the signed measure and
// the global shape-function derivatives b[c][j] = dN_j/dx_c.
template <int D>
struct LinearSimplex {
  static constexpr int kNodes = D + 1;
  double x[kNodes][D];
  double b[D][kNodes];
  double measure;

  // False, leaving b unset, when the Jacobian is singular.
  bool Evaluate()
  {
    double j[D][D], inv[D][D];
    for (int r = 0; r < D; ++r)
      for (int c = 0; c < D; ++c)
        j[r][c] = x[r + 1][c] - x[0][c];
    const double det = Invert(j, inv);
    measure = D == 2 ? det / 2.0 : det / 6.0;
    if (det == 0.0)
      return false;
    for (int c = 0; c < D; ++c) {
      b[c][0] = 0.0;
      for (int k = 0; k < D; ++k) {
        b[c][k + 1] = inv[c][k];
        b[c][0] -= inv[c][k];
      }
    }
    return true;
  }

  // Determinant of a; inv its inverse when the determinant is not 0.
  static double Invert(const double (&a)[D][D], double (&inv)[D][D])
  {
    if constexpr (D == 2) {
      const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
      if (det != 0.0) {
        inv[0][0] = a[1][1] / det, inv[0][1] = -a[0][1] / det;
        inv[1][0] = -a[1][0] / det, inv[1][1] = a[0][0] / det;
      }
      return det;
    } else {
      const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
      const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
      const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
      const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
      if (det != 0.0) {
        inv[0][0] = c00 / det;
        inv[1][0] = c01 / det;
        inv[2][0] = c02 / det;
        inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
      }
      return det;
    }
  }
};

// An element of any kind integrated with its Gauss rule. The rule and the
// work arrays are made once (per set); per element the caller fills the
// node coordinates with SetCoordinate, then visits the points.
class GaussElement {
 public:
  GaussElement(int kind, int order);

  int Points() const { return points_; }
  int Nodes() const { return nodes_; }
  int Dimension() const { return dimension_; }  // natural dimension d
  const Matrix& N(int g) const { return n_[g]; }
  const Matrix& DN(int g) const { return dn_[g]; }
  double Weight(int g) const { return w_[g]; }

  // Coordinate c (0-based, c < d) of node i (0-based).
  void SetCoordinate(int i, int c, double value) { x_[i * dimension_ + c] = value; }

  // Jacobian determinant times weight at point g.
  double Measure(int g);
  // As Measure, and b (d x n, b[c * n + j] = dN_j/dx_c) at point g; false
  // when the Jacobian is singular.
  bool Derivatives(int g, double& dV, const double*& b);

 private:
  double Jacobian(int g);  // fills j_, returns its determinant

  Matrix n_[kMaxGaussPoints];
  Matrix dn_[kMaxGaussPoints];
  double w_[kMaxGaussPoints] = {};
  int points_;
  int nodes_;
  int dimension_;
  std::vector<double> x_;  // n x d coordinates
  std::vector<double> b_;  // d x n derivatives
  double j_[9] = {};
};

}  // namespace fluvane
