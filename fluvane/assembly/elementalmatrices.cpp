/*
 * Integrates the transport matrices of one element by summing over its Gauss points. The caller
 * sets coordinates, and velocities if convection is wanted, before Evaluate; the sums restart at
 * zero on every call. After a false return they cover just the points before the singular one.
 */
#include "fluvane/assembly/elementalmatrices.h"

#include <algorithm>

namespace fluvane {

// Members initialise in declaration order, so n_, nn_ and x_ must stay declared ahead of the
// vectors sized from them.
GaussMatrices::GaussMatrices(int kind)
    : rule_(kind, 2),
      n_(rule_.Nodes()),
      nn_(static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_)),
      x_(static_cast<std::size_t>(n_ * rule_.Dimension()), 0.0),
      u_(x_.size(), 0.0),
      m_(nn_),
      k_(nn_),
      c_(nn_),
      s_(nn_),
      g_(3 * nn_),
      point_(nn_),
      a_(nn_),
      pa_(nn_)
{}

bool GaussMatrices::Evaluate(bool convection)
{
  for (std::vector<double>* v : {&m_, &k_, &c_, &s_, &g_})
    std::fill(v->begin(), v->end(), 0.0);
  volume_ = 0.0;
  const int n = n_, d = rule_.Dimension();
  const auto at = [n](int r, int c) { return Index(r, c, n); };
  for (int g = 0; g < rule_.Points(); ++g) {
    double dV;
    const double* b;  // b[c * n + j] = dN_j/dx_c
    if (!rule_.Derivatives(g, dV, b))
      return false;
    volume_ += dV;
    const double* shape = rule_.N(g).Data();
    for (int a = 0; a < n; ++a)
      for (int j = 0; j < n; ++j) {
        const double p = dV * shape[a] * shape[j];
        point_[at(a, j)] = p;
        m_[at(a, j)] += p;
        double k = 0.0;
        for (int c = 0; c < d; ++c) {
          k += b[c * n + a] * b[c * n + j];
          g_[static_cast<std::size_t>(c) * nn_ + at(a, j)] += dV * shape[a] * b[c * n + j];
        }
        k_[at(a, j)] += dV * k;
      }
    // Without convection c_ and s_ stay zero.
    if (!convection)
      continue;
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int c = 0; c < d; ++c)
          s += u_[Index(r, c, d)] * b[c * n + j];
        a_[at(r, j)] = s;
      }
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int c = 0; c < n; ++c)
          s += point_[at(r, c)] * a_[at(c, j)];
        pa_[at(r, j)] = s;
        c_[at(r, j)] += s;
      }
    for (int r = 0; r < n; ++r)
      for (int j = 0; j < n; ++j) {
        // Uses pa_, this point's product, and not the running sum c_: a_ changes from point to
        // point, so mixing them would pair different points.
        double s = 0.0;
        for (int c = 0; c < n; ++c)
          s += a_[at(c, r)] * pa_[at(c, j)];
        s_[at(r, j)] += s;
      }
  }
  return true;
}

}  // namespace fluvane
