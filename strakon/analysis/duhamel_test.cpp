#include "strakon/analysis/duhamel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace strakon {
namespace {

// Steps a mode from (u0, v0) under the constant load p; gives u(t), v(t).
void Integrate(double w, double xi, double h, int steps, double u0, double v0, double p, double& u, double& v)
{
  const ModalStep s(w, xi, h);
  u = u0;
  v = v0;
  for (int i = 0; i < steps; ++i)
    s.Advance(u, v, p, p);
}

TEST(ModalStep, StepLoadFollowsClosedForms)
{
  const double w = 2.0 * M_PI * 1.7, h = 0.013, p = 3.0, us = p / (w * w);
  const int n = 400;
  const double t = n * h;
  double u, v;
  struct Case {
    double xi;
    double (*exact)(double w, double t);
  };
  // Responses to a unit static displacement from rest, by damping regime.
  const Case cases[] = {
      {0.0, [](double w, double t) { return 1.0 - std::cos(w * t); }},
      {0.05,
       [](double w, double t) {
         const double xi = 0.05, wd = w * std::sqrt(1 - xi * xi);
         return 1.0 - std::exp(-xi * w * t) * (std::cos(wd * t) + xi * w / wd * std::sin(wd * t));
       }},
      {1.0, [](double w, double t) { return 1.0 - std::exp(-w * t) * (1.0 + w * t); }},
      {1.5,
       [](double w, double t) {
         const double xi = 1.5, wd = w * std::sqrt(xi * xi - 1);
         return 1.0 - std::exp(-xi * w * t) * (std::cosh(wd * t) + xi * w / wd * std::sinh(wd * t));
       }},
  };
  for (const Case& c : cases) {
    Integrate(w, c.xi, h, n, 0.0, 0.0, p, u, v);
    EXPECT_NEAR(u / us, c.exact(w, t), 1e-9) << c.xi;
  }
}

TEST(ModalStep, DampedFreeVibrationFromADisplacement)
{
  const double w = 10.0, xi = 0.05, h = 0.01, wd = w * std::sqrt(1 - xi * xi);
  double u, v;
  Integrate(w, xi, h, 123, 0.2, 0.0, 0.0, u, v);
  const double t = 123 * h;
  EXPECT_NEAR(u, 0.2 * std::exp(-xi * w * t) * (std::cos(wd * t) + xi * w / wd * std::sin(wd * t)), 1e-12);
}

// A linear ramp: the exact response of p = r t from rest.
TEST(ModalStep, RampLoadIsExact)
{
  const double w = 5.0, h = 0.02, r = 4.0;
  const ModalStep s(w, 0.0, h);
  double u = 0.0, v = 0.0;
  for (int i = 0; i < 50; ++i)
    s.Advance(u, v, r * i * h, r * (i + 1) * h);
  const double t = 50 * h;
  EXPECT_NEAR(u, r / (w * w) * (t - std::sin(w * t) / w), 1e-12);
}

// High damping and long histories stay finite where exp(xi w t) overflows.
TEST(ModalStep, LongAndOverdampedHistoriesStayFinite)
{
  double u, v;
  Integrate(2.0 * M_PI * 100.0, 0.05, 0.001, 40000, 1.0, 0.0, 1.0, u, v);
  EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
  Integrate(1e4, 50.0, 0.01, 1000, 1.0, 1.0, 1.0, u, v);
  EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));
  EXPECT_NEAR(u, 1e-8, 1e-12);
}

}  // namespace
}  // namespace strakon
