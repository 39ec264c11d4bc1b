// Least-squares fit of a single sinusoid to a sampled wave in the end-to-end tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace e2e {

// z = c cos kx + s sin kx + m fitted by least squares at the wave number k;
// residual is the sum of the squared misfits.
struct SinusoidFit {
  double c, s, m, residual;
  double Amplitude() const { return std::hypot(c, s); }
};

// The normal equations of the functions cos kx, sin kx and 1, solved by
// Gaussian elimination.
inline SinusoidFit FitSinusoid(const std::vector<double>& x, const std::vector<double>& z, double k)
{
  double a[3][4] = {};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double f[3] = {std::cos(k * x[i]), std::sin(k * x[i]), 1.0};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c)
        a[r][c] += f[r] * f[c];
      a[r][3] += f[r] * z[i];
    }
  }
  for (int p = 0; p < 3; ++p)
    for (int r = p + 1; r < 3; ++r) {
      const double q = a[r][p] / a[p][p];
      for (int c = p; c < 4; ++c)
        a[r][c] -= q * a[p][c];
    }
  double coefficient[3];
  for (int r = 2; r >= 0; --r) {
    double sum = a[r][3];
    for (int c = r + 1; c < 3; ++c)
      sum -= a[r][c] * coefficient[c];
    coefficient[r] = sum / a[r][r];
  }
  SinusoidFit fit{coefficient[0], coefficient[1], coefficient[2], 0.0};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double e = z[i] - fit.c * std::cos(k * x[i]) - fit.s * std::sin(k * x[i]) - fit.m;
    fit.residual += e * e;
  }
  return fit;
}

}  // namespace e2e
