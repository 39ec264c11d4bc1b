/*
 * Finds the root of one scalar equation by Newton, Whittaker or inverse Broyden iteration.
 * SetEquation selects a residual and its derivative from a fixed family of friction laws, and
 * SetParameters must supply P and Q before either is evaluated. Solve takes the caller's x as the
 * starting guess and updates it in place, even when the iteration fails. The iterations carry f as
 * the negated residual, so a step is f divided by the slope, or by an estimate of it.
 */
#include "fluvane/linalg/realsnl.h"

#include <cmath>
#include <sstream>

#include "ground/base/error.h"

namespace fluvane {

namespace {

constexpr double kOneEleventh = 0.09090909090909091;

// Logarithmic law.
void F0(double x, double* f, const RealSNL& s)
{
  *f = (std::log(s.P[0] * x) / s.Q[0] + s.Q[1]) * x / s.P[1] - 1.0;
}
// Product rule on F0: x times the derivative of the logarithm term leaves the constant 1 / Q[0].
void D0(double x, double* f, const RealSNL& s)
{
  *f = (std::log(s.P[0] * x) / s.Q[0] + s.Q[1] + 1.0 / s.Q[0]) / s.P[1];
}

// Reichardt's law of the wall.
double Reichardt(double a)
{
  // Gives 0 at a = 0 and tends to 7.8 for large a, where both exponentials vanish.
  return 7.8 * (1.0 - std::exp(-a * kOneEleventh) - a * kOneEleventh * std::exp(-0.33 * a));
}
void F1(double x, double* f, const RealSNL& s)
{
  const double a = s.P[0] * x;
  *f = (Reichardt(a) + 2.5 * std::log(1.0 + s.Q[0] * a)) * x / s.P[1] - 1.0;
}
void D1(double x, double* f, const RealSNL& s)
{
  const double a = s.P[0] * x;
  *f = (2.5 * std::log(1.0 + s.Q[0] * a) + Reichardt(a) +
        x * (7.8 * s.P[0] * (std::exp(-a * kOneEleventh) * kOneEleventh + 0.03 * a * std::exp(-0.33 * a)) +
             2.5 * s.P[0] * s.Q[0] / (1.0 + s.Q[0] * a))) /
       s.P[1];
}

// Rough wall.
void F2(double x, double* f, const RealSNL& s)
{
  *f = (s.Q[1] * std::log(s.Q[2] / (s.P[2] * x)) / s.Q[0] + std::log(s.P[0] * x) / s.Q[0] + 8.4) * x / s.P[1] - 1.0;
}
void D2(double x, double* f, const RealSNL& s)
{
  *f = (s.Q[1] * std::log(s.Q[2] / (s.P[2] * x)) / s.Q[0] + std::log(s.P[0] * x) / s.Q[0] + 8.4 - s.Q[1] / s.Q[0]) /
       s.P[1];
}

// Friction line 1/sqrt(Cf) = Q2 ln(Re Cf) + Q1.
void F3(double x, double* f, const RealSNL& s)
{
  // k x^2 is the friction coefficient Cf of the line above: with P[1] = 10 and x = 0.5, k is 0.02
  // and Cf is 0.005.
  const double k = 2.0 / (s.P[1] * s.P[1]);
  *f = s.Q[1] * std::log(k * s.P[0] * x * x) + s.Q[0] - 1.0 / std::sqrt(k * x * x);
}
void D3(double x, double* f, const RealSNL& s)
{
  const double k = 2.0 / (s.P[1] * s.P[1]);
  *f = k * x / std::pow(k * x * x, 1.5) + 2.0 * s.Q[1] / x;
}

// Both tables are indexed by the equation type and must keep the same order.
constexpr RealSNL::Equation kResiduals[] = {F0, F1, F2, F3};
constexpr RealSNL::Equation kDerivatives[] = {D0, D1, D2, D3};

// Strict residual test: 0 converged, 1 not a number, -3 go on.
int Test(double f, double tolerance)
{
  // Needs its own test: a comparison with NaN is false, so it would otherwise read as go on.
  if (std::isnan(f))
    return 1;
  return std::fabs(f) < tolerance ? 0 : -3;
}

}  // namespace

RealSNL::RealSNL(int type, double tolerance, int maxIterations)
{
  SetEquation(type, tolerance, maxIterations);
}

void RealSNL::SetEquation(int type, double tolerance, int maxIterations)
{
  tolerance_ = tolerance;
  maxIterations_ = maxIterations;
  // Method and, for a known type, interval are reset here, so SetMethod and SetBounds have to
  // follow this call.
  method_ = Newton;
  // An unknown type leaves the equation and the interval as they were.
  if (type < 0 || type > 3)
    return;
  residual_ = kResiduals[type];
  derivative_ = kDerivatives[type];
  lower_ = 1e-14;
  upper_ = 1e100;
  bounded_ = 1;
}

double RealSNL::Residual(double x) const
{
  double f = 0.0;
  residual_(x, &f, *this);
  return f;
}

double RealSNL::Derivative(double x) const
{
  double f = 0.0;
  derivative_(x, &f, *this);
  return f;
}

double RealSNL::ScanStart() const
{
  double result = lower_;
  double best = 1e100;
  // Samples eleven evenly spaced points, both ends included; for bounds 0 and 2 these are 0, 0.2,
  // 0.4 and so on. A NaN residual never compares as smaller, and on a tie the lower x stays.
  for (int i = 0; i <= 10; ++i) {
    const double x = lower_ + (upper_ - lower_) * i * 0.1;
    const double f = std::fabs(Residual(x));
    if (f < best) {
      best = f;
      result = x;
    }
  }
  return result;
}

int RealSNL::Solve(double& x, int fatal)
{
  switch (method_) {
    case Newton:
      return Newton_Rapson(x, fatal);
    case BroydenInverse:
      return Broyden_Inverse(x, fatal);
    case WhittakerMethod:
      return Whittaker(x, fatal);
    default:
      return 1;
  }
}

int RealSNL::Fail(int code, const char* method, int iterations, int fatal) const
{
  // Without fatal each code goes back to the caller; success returns either way.
  if (!fatal || code == 0)
    return code;
  if (code == 1)
    FatalError("Cannot solve Non Linear system");
  if (code == -1)
    FatalError("Reached limit in RealSNL");
  std::ostringstream text;
  text << method << " couldn't converge iter=" << iterations;
  FatalError(text.str());
}

int RealSNL::Newton_Rapson(double& x, int fatal)
{
  static const char* const kName = "Newton_Rapson";
  double f = -Residual(x);
  const int half = maxIterations_ / 2;
  int i = 0;
  while (i < maxIterations_) {
    // A point on or beyond a bound restarts from the middle of the interval, with the residual
    // taken anew. Past half the iteration limit this counts as failure instead.
    if (Outside(x)) {
      x = Middle();
      if (i > half)
        return Fail(-1, kName, i, fatal);
      f = -Residual(x);
    }
    const int code = Test(f, tolerance_);
    if (code != -3)
      return Fail(code, kName, i, fatal);
    x += f / Derivative(x);
    f = -Residual(x);
    ++i;
  }
  // The residual after the last permitted step is computed but not tested, so the limit is
  // reported even if that step converged.
  return Fail(-2, kName, i, fatal);
}

int RealSNL::Whittaker(double& x, int fatal)
{
  static const char* const kName = "Whittaker";
  double f = -Residual(x);
  // The slope at the starting point is kept for every step, which saves derivative calls but makes
  // convergence depend on the guess.
  const double slope = 1.0 / Derivative(x);
  const int half = maxIterations_ / 2;
  int i = 0;
  while (i < maxIterations_) {
    const int code = Test(std::sqrt(f * f), tolerance_);
    if (code != -3)
      return Fail(code, kName, i, fatal);
    // Unlike Outside, this accepts a point lying exactly on a bound.
    if (bounded_ && (x < lower_ || x > upper_)) {
      if (i > half)
        return Fail(-1, kName, i, fatal);
      x = Middle();
    }
    x += f * slope;
    f = -Residual(x);
    ++i;
  }
  return Fail(-2, kName, i, fatal);
}

int RealSNL::Broyden_Inverse(double& x, int fatal)
{
  static const char* const kName = "Broyden_Inverse";
  double f = -Residual(x);
  const double h0 = 1.0 / Derivative(x);
  const int half = maxIterations_ / 2;
  // The whole history is kept: it grows with the iteration limit.
  steps_.assign(maxIterations_ > 0 ? maxIterations_ : 0, 0.0);
  coefficients_.assign(steps_.size(), 0.0);
  int i = 0;
  while (i < maxIterations_) {
    const int code = Test(f, tolerance_);
    if (code != -3)
      return Fail(code, kName, i, fatal);
    if (Outside(x)) {
      if (i > half)
        return Fail(-1, kName, i, fatal);
      x = Middle();
    }
    // Only the starting slope is evaluated; the history below corrects this step, so no further
    // derivatives are needed.
    double c = f * h0;
    if (i == 0) {
      steps_[0] = c;
    } else {
      // Replays the earlier updates of the inverse slope; the latest one needs c itself and
      // follows below.
      for (int k = 1; k <= i - 1; ++k)
        c *= coefficients_[k] * steps_[k - 1] + 1.0;
      const double previous = steps_[i - 1];
      // In one dimension this yields the secant step previous * c / (previous - c). With previous
      // = 1 and c = 0.5, the coefficient is 1 and the step 0.5 + 1 * 0.5 * 1 = 1: a step of 1
      // halved the residual, so another 1 is due.
      coefficients_[i] = c / (previous * (previous - c));
      steps_[i] = c + coefficients_[i] * c * previous;
    }
    x += steps_[i];
    f = -Residual(x);
    ++i;
  }
  return Fail(-2, kName, i, fatal);
}

double NewtonRaphsonScalar(ScalarFunction F, ScalarFunction dF, double& x, void* u1, void* u2, int count,
                           double tolerance)
{
  // With no iterations allowed, F is not called and x stays unchanged.
  if (count <= 0)
    return -2.0;
  double f = 0.0;
  F(x, &f, u1, u2);
  f = -f;
  for (int i = 0;;) {
    if (std::isnan(f))
      return 1.0;
    if (std::fabs(f) < tolerance)
      return 0.0;
    double d = 0.0;
    dF(x, &d, u1, u2);
    x += f / d;
    F(x, &f, u1, u2);
    f = -f;
    // Counted after the step, so x has already moved count times when the limit is reported.
    if (++i >= count)
      return -2.0;
  }
}

}  // namespace fluvane
