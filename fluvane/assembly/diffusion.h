#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "fluvane/assembly/elementkernel.h"

namespace fluvane {

// Element matrices of anisotropic diffusion for one element kind: the
// consistent mass matrix M(a, b) = integral of N_a N_b and the conduction
// matrix S(a, b) = integral of grad N_a . K grad N_b for a constant tensor K.
// Kind 3 (linear triangle) and 8 (linear tetrahedron) in closed form, every
// other kind with its order-2 Gauss rule. Made once per set; per element the
// caller sets the coordinates, then evaluates.
class DiffusionElement {
 public:
  enum Status { kOk, kVolume, kShape };

  explicit DiffusionElement(int kind);

  // Kind, nodes per element and dimension; a kind without a rule has no
  // points and evaluates to kVolume.
  int Kind() const { return kind_; }
  int Nodes() const { return nodes_; }
  int Dimension() const { return dimension_; }
  int Points() const { return rule_ ? rule_->Points() : 1; }

  // Coordinate c (0-based, c < Dimension()) of node i (0-based).
  void SetCoordinate(int i, int c, double value);
  // M, S and the measure for the tensor k (Dimension() x Dimension(), row
  // major). The triangle tests its area before its Jacobian, the
  // tetrahedron the other way round; a Gauss element stops at the first
  // singular point and tests its volume after the last one.
  Status Evaluate(const double* k);

  double Volume() const { return volume_; }
  double Mass(int a, int b) const { return mass_[static_cast<std::size_t>(a * nodes_ + b)]; }
  double Conduction(int a, int b) const { return conduction_[static_cast<std::size_t>(a * nodes_ + b)]; }

 private:
  template <int D>
  Status EvaluateSimplex(LinearSimplex<D>& s, const double* k, bool volumeFirst);
  Status EvaluateGauss(const double* k);
  // conduction += dV b^T k b for the d x n derivatives b.
  void AddConduction(const double* b, const double* k, double dV);

  int kind_;
  int nodes_;
  int dimension_;
  LinearSimplex<2> triangle_{};
  LinearSimplex<3> tetrahedron_{};
  std::unique_ptr<GaussElement> rule_;
  double volume_ = 0.0;
  std::vector<double> mass_, conduction_, kb_;
};

}  // namespace fluvane
