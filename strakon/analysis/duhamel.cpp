// Exact step of a damped single-degree-of-freedom oscillator under a load
// linear over the step (the piecewise-exact method of Nigam and Jennings,
// 1969): the free response from (u, v) by the closed-form transition
// coefficients A..D, plus the particular solution (p0 + r t)/w^2 - 2 xi r/w^3.
#include "strakon/analysis/duhamel.h"

#include <cmath>

namespace strakon {

ModalStep::ModalStep(double w, double xi, double h) : w_(w), xi_(xi), h_(h)
{
  const double s = xi * w;
  if (std::fabs(xi - 1.0) < 1e-8) {
    const double e = std::exp(-w * h);
    // u = e (a + (b + w a) h), v = e (b - w (b + w a) h)
    A_ = e * (1.0 + w * h);
    B_ = e * h;
    C_ = -e * w * w * h;
    D_ = e * (1.0 - w * h);
    return;
  }
  double c, sn, wd;
  if (xi < 1.0) {
    wd = w * std::sqrt(1.0 - xi * xi);
    const double e = std::exp(-s * h);
    c = e * std::cos(wd * h);
    sn = e * std::sin(wd * h);
  } else {
    // exp(-s h) cosh(wd h) and exp(-s h) sinh(wd h) without overflow.
    wd = w * std::sqrt(xi * xi - 1.0);
    const double ep = std::exp((wd - s) * h);
    const double em = std::exp(-(wd + s) * h);
    c = 0.5 * (ep + em);
    sn = 0.5 * (ep - em);
  }
  // u = c a + sn (b + s a) / wd, v = c b - sn (s b + w^2 a) / wd
  A_ = c + sn * s / wd;
  B_ = sn / wd;
  C_ = -sn * w * w / wd;
  D_ = c - sn * s / wd;
}

void ModalStep::Free(double a, double b, double& u, double& v) const
{
  u = A_ * a + B_ * b;
  v = C_ * a + D_ * b;
}

void ModalStep::Advance(double& u, double& v, double p0, double p1) const
{
  // Particular solution of p0 + r t: (p0 + r t) / w^2 - 2 xi r / w^3.
  const double w2 = w_ * w_;
  const double r = (p1 - p0) / h_;
  const double up0 = p0 / w2 - 2.0 * xi_ * r / (w2 * w_);
  const double vp = r / w2;
  double uh, vh;
  Free(u - up0, v - vp, uh, vh);
  u = up0 + r * h_ / w2 + uh;
  v = vp + vh;
}

}  // namespace strakon
