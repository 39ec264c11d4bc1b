#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/progress.h"

namespace strakon {

// Conjugate gradients on a diagonally scaled matrix (unit diagonal) from
// x = 0, r holding the scaled right-hand side on entry. product(p, q) sets
// q = A p. The step measure is the larger of sum |alpha q| and max |alpha p|,
// relative to that of the first iteration; the iteration stops when it falls
// below tol or r vanishes. Returns the index of the last iteration (from 0)
// when stopped by the test, minus the limit otherwise, and ScaledCGIndefinite
// when a direction of a non-zero residual has p.A p <= 0: A is not positive
// definite (Hestenes and Stiefel, 1952), the iteration stops there and x is
// no solution. A name above 0 starts every log line with "name=<name> ".
inline constexpr int ScaledCGIndefinite = std::numeric_limits<int>::min();

template <class Product>
int ScaledCGIterate(int32_t n, Product product, double* x, double* r, double tol, int32_t limit, double& measure,
                    std::FILE* log, int name = 0)
{
  std::vector<double> p(static_cast<std::size_t>(n), 0.0);
  std::vector<double> q(static_cast<std::size_t>(n));
  std::fill(x, x + n, 0.0);
  double rhoPrevious = 1.0;
  double base = 0.0;
  measure = 0.0;
  int32_t it = 0;
  for (; it < limit; ++it) {
    if (it > 0 && it % kIterationReportEvery == 0 && name == 0)
      ReportIteration(it, measure);
    if (log && it % 50 == 0) {
      if (name > 0)
        std::fprintf(log, "name=%i ", name);
      std::fprintf(log, "iteration number %i resid=%lg tol=%lg\n", it, measure, tol);
      std::fflush(log);
    }
    double rho = 0.0;
    for (int32_t i = 0; i < n; ++i)
      rho += r[i] * r[i];
    const double beta = rho / rhoPrevious;
    for (int32_t i = 0; i < n; ++i)
      p[i] = r[i] + beta * p[i];
    product(p.data(), q.data());
    double pq = 0.0;
    double rp = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      pq += p[i] * q[i];
      rp += r[i] * p[i];
    }
    if (rho > 0.0 && pq <= 0.0)
      return ScaledCGIndefinite;
    const double alpha = pq != 0.0 ? rp / pq : 1.0;
    double sumStep = 0.0;
    double maxStep = 0.0;
    for (int32_t i = 0; i < n; ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * q[i];
      sumStep += std::fabs(alpha * q[i]);
      maxStep = std::max(maxStep, std::fabs(alpha * p[i]));
    }
    const double raw = std::max(sumStep, maxStep);
    if (it == 0)
      base = raw != 0.0 ? raw : 1.0;
    measure = raw / base;
    rhoPrevious = rho;
    if (std::isnan(measure))
      FatalMessage("error: Problem matrix is not OK. There is a NAN\n");
    if (measure < tol || rho == 0.0)
      break;
  }
  if (log) {
    if (name > 0)
      std::fprintf(log, "name=%i ", name);
    std::fprintf(log, "finished solver iteration number %i resid=%lg tol=%lg\n", it, measure, tol);
    std::fflush(log);
  }
  return it < limit ? it : -it;
}

}  // namespace strakon
