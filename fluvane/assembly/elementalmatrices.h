#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "fluvane/assembly/elementkernel.h"

namespace fluvane {

// Element matrices of a transport equation rebuilt at every use, n nodes in
// d directions, with U the convective velocity at the nodes (n x d):
//   M(a, b)     integral of N_a N_b
//   K(a, b)     integral of grad N_a . grad N_b
//   C(a, b)     (M A)(a, b), A(c, b) = u_c . grad N_b
//   S(a, b)     (A^T M A)(a, b), the streamline term
//   G(k, a, b)  integral of N_a dN_b/dx_k

// q_min of the stabilisation parameter from the reference velocity.
inline double StabilisationThreshold(double referenceVelocity)
{
  return referenceVelocity < 1e-6 ? 1e100 : referenceVelocity * referenceVelocity * 1e-6;
}

// Per component, the nodal velocity of largest magnitude (signed); the
// caller starts each component at 1e-14.
inline void TrackPeak(double& peak, double value)
{
  if (std::fabs(value) > std::fabs(peak))
    peak = value;
}

// tau = 0.5 sum |peak_k extent_k| / q with q = sum peak_k^2 (halved for a
// quadratic element), or 0.5 dtTheta when q < qMin.
inline double StabilisationParameter(const double* peak, const double* extent, int d, double qMin, double dtTheta,
                                     bool quadratic)
{
  double q = 0.0, s = 0.0;
  for (int k = 0; k < d; ++k) {
    q += peak[k] * peak[k];
    s += std::fabs(peak[k] * extent[k]);
  }
  double tau = 0.5 * s / q;
  if (quadratic)
    tau *= 0.5;
  return q < qMin ? 0.5 * dtTheta : tau;
}

// Largest coordinate difference per axis over the first `vertices` rows of
// the node coordinates x (row stride d); axes beyond d get 0.
inline void ElementExtent(const double* x, int vertices, int d, double (&extent)[3])
{
  for (int c = 0; c < 3; ++c)
    extent[c] = 0.0;
  for (int c = 0; c < d; ++c) {
    double low = x[c], high = x[c];
    for (int a = 1; a < vertices; ++a) {
      low = std::fmin(low, x[a * d + c]);
      high = std::fmax(high, x[a * d + c]);
    }
    extent[c] = high - low;
  }
}

// Linear triangle (D = 2) or tetrahedron (D = 3) in closed form, all on the
// stack. The caller fills x (coordinates) and, for convection, u.
template <int D>
class SimplexMatrices {
 public:
  static constexpr int kNodes = D + 1;
  static constexpr bool kSimplex = true;

  void SetCoordinate(int a, int c, double value) { shape_.x[a][c] = value; }
  void SetVelocity(int a, int c, double value) { u_[a][c] = value; }
  const double* Coordinates() const { return &shape_.x[0][0]; }

  // False when the Jacobian is singular. With convection C and S are built.
  bool Evaluate(bool convection)
  {
    if (!shape_.Evaluate())
      return false;
    const double v = shape_.measure, w = v / kNodes;
    const double diagonal = D == 2 ? v / 6.0 : v / 10.0, offDiagonal = D == 2 ? v / 12.0 : v / 20.0;
    for (int a = 0; a < kNodes; ++a)
      for (int b = 0; b < kNodes; ++b) {
        m_[a][b] = a == b ? diagonal : offDiagonal;
        double k = 0.0;
        for (int c = 0; c < D; ++c)
          k += shape_.b[c][a] * shape_.b[c][b];
        k_[a][b] = v * k;
      }
    for (int c = 0; c < D; ++c)
      for (int b = 0; b < kNodes; ++b)
        g_[c][b] = w * shape_.b[c][b];
    if (convection)
      Convection();
    return true;
  }

  int Nodes() const { return kNodes; }
  int Dimension() const { return D; }
  // Mean over the nodes of a nodal sum.
  static double Mean(double sum) { return sum * (1.0 / kNodes); }
  double Volume() const { return shape_.measure; }
  double M(int a, int b) const { return m_[a][b]; }
  double K(int a, int b) const { return k_[a][b]; }
  double C(int a, int b) const { return c_[a][b]; }
  double S(int a, int b) const { return s_[a][b]; }
  // The same for every row a of a linear element.
  double G(int k, int, int b) const { return g_[k][b]; }

 private:
  void Convection()
  {
    double a[kNodes][kNodes];  // a[c][b] = u_c . grad N_b
    for (int c = 0; c < kNodes; ++c)
      for (int b = 0; b < kNodes; ++b) {
        double s = 0.0;
        for (int k = 0; k < D; ++k)
          s += u_[c][k] * shape_.b[k][b];
        a[c][b] = s;
      }
    for (int r = 0; r < kNodes; ++r)
      for (int b = 0; b < kNodes; ++b) {
        double s = 0.0;
        for (int c = 0; c < kNodes; ++c)
          s += m_[r][c] * a[c][b];
        c_[r][b] = s;
      }
    for (int r = 0; r < kNodes; ++r)
      for (int b = 0; b < kNodes; ++b) {
        double s = 0.0;
        for (int c = 0; c < kNodes; ++c)
          s += a[c][r] * c_[c][b];
        s_[r][b] = s;
      }
  }

  LinearSimplex<D> shape_;
  double u_[kNodes][D] = {};
  double m_[kNodes][kNodes], k_[kNodes][kNodes], c_[kNodes][kNodes] = {}, s_[kNodes][kNodes] = {};
  double g_[D][kNodes];
};

// Any element kind with its order-2 Gauss rule; the rule and the storage
// are made once per set and reused for every element.
class GaussMatrices {
 public:
  static constexpr bool kSimplex = false;
  explicit GaussMatrices(int kind);

  void SetCoordinate(int a, int c, double value)
  {
    rule_.SetCoordinate(a, c, value);
    x_[Index(a, c, rule_.Dimension())] = value;
  }
  void SetVelocity(int a, int c, double value) { u_[Index(a, c, rule_.Dimension())] = value; }
  const double* Coordinates() const { return x_.data(); }

  // False when the Jacobian is singular at a point. With convection C and S
  // are built.
  bool Evaluate(bool convection);

  int Nodes() const { return rule_.Nodes(); }
  int Dimension() const { return rule_.Dimension(); }
  double Mean(double sum) const { return sum / n_; }
  double Volume() const { return volume_; }
  double M(int a, int b) const { return m_[Index(a, b, n_)]; }
  double K(int a, int b) const { return k_[Index(a, b, n_)]; }
  double C(int a, int b) const { return c_[Index(a, b, n_)]; }
  double S(int a, int b) const { return s_[Index(a, b, n_)]; }
  double G(int k, int a, int b) const { return g_[static_cast<std::size_t>(k) * nn_ + Index(a, b, n_)]; }

 private:
  static std::size_t Index(int r, int c, int columns)
  {
    return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c);
  }

  GaussElement rule_;
  int n_;
  std::size_t nn_;
  double volume_ = 0.0;
  std::vector<double> x_, u_, m_, k_, c_, s_, g_;
  std::vector<double> point_, a_, pa_;  // point mass, U B and point mass times U B
};

}  // namespace fluvane
