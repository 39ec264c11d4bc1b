#include "fluvane/linalg/realsnl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/fatal.h"

namespace fluvane {
namespace {

void Square(double x, double* f, void*, void*)
{
  *f = x * x - 2.0;
}
void SquareSlope(double x, double* f, void*, void*)
{
  *f = 2.0 * x;
}

TEST(NewtonRaphsonScalar, SquareRootOfTwo)
{
  double x = 1.0;
  EXPECT_EQ(NewtonRaphsonScalar(Square, SquareSlope, x, nullptr, nullptr, 50, 1e-14), 0.0);
  EXPECT_NEAR(x, std::sqrt(2.0), 1e-14);
  double y = 1.0;  // one step only: from 1 to 1.5, then the count is reached
  EXPECT_EQ(NewtonRaphsonScalar(Square, SquareSlope, y, nullptr, nullptr, 1, 1e-14), -2.0);
  EXPECT_EQ(y, 1.5);
  EXPECT_EQ(NewtonRaphsonScalar(Square, SquareSlope, y, nullptr, nullptr, 0, 1e-14), -2.0);
}

// Type 0, (ln(P1 x)/Q1 + Q2) x/P2 - 1 = 0, with P1 = 1, Q1 = 1, Q2 = 0,
// P2 = e: x ln x = e, whose root is x = e.
struct LogLaw : testing::Test {
  const double P[3] = {1.0, std::exp(1.0), 0.0};
  const double Q[3] = {1.0, 0.0, 0.0};
};

TEST_F(LogLaw, EveryMethodFindsTheRoot)
{
  for (int method : {RealSNL::Newton, RealSNL::BroydenInverse, RealSNL::WhittakerMethod}) {
    RealSNL snl(0, 1e-12, 200);
    snl.SetParameters(P, Q);
    snl.SetMethod(method);
    double x = 2.5;
    EXPECT_EQ(snl.Solve(x, 1), 0) << method;
    EXPECT_NEAR(x, std::exp(1.0), 1e-10) << method;
  }
}

TEST_F(LogLaw, StartValuesAndBounds)
{
  RealSNL snl(0, 1e-12, 100);
  snl.SetParameters(P, Q);
  snl.SetBounds(0.0, 10.0);
  // Samples 0, 1, ..., 10: |F| is smallest at 3 (3 ln 3 / e - 1 = 0.21).
  EXPECT_DOUBLE_EQ(snl.ScanStart(), 3.0);
  snl.SetBounds(1e-14, 1e100);
  double x = 0.0;  // outside: moved to the middle 5e99, then far too large
  EXPECT_EQ(snl.Newton_Rapson(x, 0), 0);
  EXPECT_NEAR(x, std::exp(1.0), 1e-10);
  snl.SetMethod(3);
  double y = 7.0;
  EXPECT_EQ(snl.Solve(y, 0), 1);
  EXPECT_EQ(y, 7.0);
}

TEST_F(LogLaw, LimitReached)
{
  RealSNL snl(0, 1e-300, 3);
  snl.SetParameters(P, Q);
  double x = 2.0;
  EXPECT_EQ(snl.Newton_Rapson(x, 0), -2);
  double y = 2.0;
  EXPECT_FATAL(snl.Newton_Rapson(y, 1), 1, "Newton_Rapson couldn't converge iter=3\n");
}

// Type 1 (Reichardt): the residual of the found root is below the tolerance.
TEST(RealSNL, ReichardtRootSatisfiesTheLaw)
{
  const double P[3] = {1.0e4, 1.0e3, 0.0};
  const double Q[3] = {0.41, 0.0, 0.0};
  RealSNL snl(1, 1e-10, 100);
  snl.SetParameters(P, Q);
  double x = 0.05;
  ASSERT_EQ(snl.Solve(x, 0), 0);
  EXPECT_LT(std::fabs(snl.Residual(x)), 1e-10);
}

}  // namespace
}  // namespace fluvane
