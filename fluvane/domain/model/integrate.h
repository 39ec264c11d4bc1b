#pragma once

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/assembly/elementkernel.h"
#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/error.h"

namespace fluvane {

// Integrals of one element, n nodes in d directions:
//   Weight(a)            integral of N_a
//   Mass(a, b)           integral of N_a N_b
//   Gradient(c, a, b)    integral of N_a dN_b/dx_c
//   Product(c, e, a, b)  integral of dN_a/dx_c dN_b/dx_e
// Sized once per set; every element overwrites them.
class ElementIntegrals {
 public:
  ElementIntegrals(int n, int d)
      : n_(n),
        d_(d),
        weight_(static_cast<std::size_t>(n)),
        mass_(static_cast<std::size_t>(n * n)),
        gradient_(static_cast<std::size_t>(d * n * n)),
        product_(static_cast<std::size_t>(d * d * n * n))
  {}

  int Nodes() const { return n_; }
  int Dimension() const { return d_; }
  double Volume() const { return volume_; }
  double Weight(int a) const { return weight_[static_cast<std::size_t>(a)]; }
  double Mass(int a, int b) const { return mass_[Index(a, b)]; }
  double Gradient(int c, int a, int b) const { return gradient_[static_cast<std::size_t>(c * n_ * n_) + Index(a, b)]; }
  double Product(int c, int e, int a, int b) const
  {
    return product_[static_cast<std::size_t>((c * d_ + e) * n_ * n_) + Index(a, b)];
  }

  // Closed form of a linear simplex (n = d + 1) from its derivatives.
  template <int D>
  void SetLinear(const LinearSimplex<D>& s)
  {
    const double v = s.measure, w = v / (D + 1);
    const double diagonal = D == 2 ? v / 6.0 : v / 10.0, offDiagonal = D == 2 ? v / 12.0 : v / 20.0;
    volume_ = v;
    for (int a = 0; a < n_; ++a) {
      weight_[static_cast<std::size_t>(a)] = w;
      for (int b = 0; b < n_; ++b) {
        mass_[Index(a, b)] = a == b ? diagonal : offDiagonal;
        for (int c = 0; c < D; ++c) {
          gradient_[static_cast<std::size_t>(c * n_ * n_) + Index(a, b)] = w * s.b[c][b];
          for (int e = 0; e < D; ++e)
            product_[static_cast<std::size_t>((c * d_ + e) * n_ * n_) + Index(a, b)] = v * s.b[c][a] * s.b[e][b];
        }
      }
    }
  }

  // Gauss sums; false when a Jacobian is singular.
  bool SetGauss(GaussElement& rule)
  {
    std::fill(weight_.begin(), weight_.end(), 0.0);
    std::fill(mass_.begin(), mass_.end(), 0.0);
    std::fill(gradient_.begin(), gradient_.end(), 0.0);
    std::fill(product_.begin(), product_.end(), 0.0);
    volume_ = 0.0;
    const std::size_t n = static_cast<std::size_t>(n_), nn = n * n;
    for (int g = 0; g < rule.Points(); ++g) {
      double dV;
      const double* b;
      if (!rule.Derivatives(g, dV, b))
        return false;
      volume_ += dV;
      const double* shape = rule.N(g).Data();
      // Row updates of contiguous k: out[a][k] += s_a * v[k].
      const auto axpy = [n](double* out, double s, const double* v) {
        for (std::size_t k = 0; k < n; ++k)
          out[k] += s * v[k];
      };
      for (std::size_t a = 0; a < n; ++a) {
        const double w = dV * shape[a];
        weight_[a] += w;
        axpy(&mass_[a * n], w, shape);
        for (std::size_t c = 0; c < static_cast<std::size_t>(d_); ++c) {
          axpy(&gradient_[c * nn + a * n], w, b + c * n);
          const double wb = dV * b[c * n + a];
          for (std::size_t e = 0; e < static_cast<std::size_t>(d_); ++e)
            axpy(&product_[(c * static_cast<std::size_t>(d_) + e) * nn + a * n], wb, b + e * n);
        }
      }
    }
    return true;
  }

 private:
  std::size_t Index(int a, int b) const { return static_cast<std::size_t>(a * n_ + b); }

  int n_;
  int d_;
  double volume_ = 0.0;
  std::vector<double> weight_, mass_, gradient_, product_;
};

inline std::string ElementLine(const Elem& e)
{
  std::ostringstream line;
  e.WriteLine(line, 0);
  return line.str();
}

[[noreturn]] inline void ShapeFunctionError(const Elem& e)
{
  FatalError("Problems found calculating Shape Functions in ", ElementLine(e));
}

// Stops the run for a measure that is negative or below 1e-14.
inline void CheckVolume(const char* setKind, const Mesh& set, const Elem& e, double v, const char* hint)
{
  if (v < 0.0)
    FatalError("Negative Volume found in ", setKind, " set ", set.GiveName(), ", element ", ElementLine(e), hint);
  if (v < 1e-14)
    FatalError("Null Volume found in ", setKind, " set ", set.GiveName(), ", element ", ElementLine(e));
}

// The elements of a set whose rows (node numbers in numbering k minus one)
// select(rows, n) takes, integrated in closed form (Kind 3 and 8: D = 2, 3)
// or with the order-2 Gauss rule (D = 0), checked, then handed with their
// rows to scatter(e, rows, I).
template <int D, class Select, class Scatter>
void IntegrateSelected(const Mesh& set, int k, const char* setKind, const char* hint, Select select, Scatter scatter)
{
  if constexpr (D > 0) {
    ElementIntegrals integrals(D + 1, D);
    LinearSimplex<D> s;
    int rows[D + 1];
    int cursor = 0;
    while (const Elem* e = set.GiveElements().Next(cursor)) {
      for (int a = 0; a <= D; ++a) {
        rows[a] = e->GiveNodeNumber(a + 1, k) - 1;
        for (int c = 0; c < D; ++c)
          s.x[a][c] = e->Coordinate(a + 1, c + 1);
      }
      if (!select(static_cast<const int*>(rows), D + 1))
        continue;
      if (!s.Evaluate())
        ShapeFunctionError(*e);
      CheckVolume(setKind, set, *e, s.measure, hint);
      integrals.SetLinear(s);
      scatter(*e, rows, integrals);
    }
  } else {
    GaussElement rule(set.GiveElementKind(), 2);
    ElementIntegrals integrals(rule.Nodes(), rule.Dimension());
    std::vector<int> rows(static_cast<std::size_t>(rule.Nodes()));
    int cursor = 0;
    while (const Elem* e = set.GiveElements().Next(cursor)) {
      for (int a = 0; a < rule.Nodes(); ++a) {
        rows[static_cast<std::size_t>(a)] = e->GiveNodeNumber(a + 1, k) - 1;
        for (int c = 0; c < rule.Dimension(); ++c)
          rule.SetCoordinate(a, c, e->Coordinate(a + 1, c + 1));
      }
      if (!select(static_cast<const int*>(rows.data()), rule.Nodes()))
        continue;
      if (!integrals.SetGauss(rule))
        ShapeFunctionError(*e);
      CheckVolume(setKind, set, *e, integrals.Volume(), hint);
      scatter(*e, rows.data(), integrals);
    }
  }
}

// The element kinds integrated in closed form: the linear triangle and
// tetrahedron.
inline constexpr int kLinearTriangleKind = 3, kLinearTetrahedronKind = 8;

// IntegrateSelected in closed form where the set's kind has one.
template <class Select, class Scatter>
void IntegrateSelectedOfKind(const Mesh& set, int k, const char* setKind, const char* hint, Select select,
                             Scatter scatter)
{
  switch (set.GiveElementKind()) {
    case kLinearTriangleKind:
      IntegrateSelected<2>(set, k, setKind, hint, select, scatter);
      break;
    case kLinearTetrahedronKind:
      IntegrateSelected<3>(set, k, setKind, hint, select, scatter);
      break;
    default:
      IntegrateSelected<0>(set, k, setKind, hint, select, scatter);
  }
}

// Every element of a set, as IntegrateSelected.
template <int D, class Scatter>
void IntegrateSet(const Mesh& set, int k, const char* setKind, const char* hint, Scatter scatter)
{
  IntegrateSelected<D>(
      set, k, setKind, hint, [](const int*, int) { return true; }, scatter);
}

}  // namespace fluvane
