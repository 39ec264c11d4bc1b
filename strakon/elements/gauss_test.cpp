/*
 * Checks the Gauss rules against closed-form integrals. One table lists each rule with its
 * accuracy, and the tests loop over it to compare the weight sums and all monomials within that
 * accuracy. Two more tests pin the point order to the node tables and the zero result for
 * unsupported requests.
 */
#include "strakon/elements/gauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "strakon/elements/shape.h"

namespace strakon {
namespace {

double Factorial(int n)
{
  return n <= 1 ? 1.0 : n * Factorial(n - 1);
}

// Integral of x^a over [-1, 1].
double Interval(int a)
{
  // Odd powers cancel about the origin; a = 2 gives 2/3.
  return a % 2 ? 0.0 : 2.0 / (a + 1);
}

struct Rule {
  int type;
  int points;
  int dim;
  int degree;  // highest total degree (simplices) or degree per direction (cubes)
  double measure;
  bool simplex;
};

// The degree sets how many monomials are tried, so a new row must state what its rule really
// integrates exactly: two points per direction reach 3, three reach 5.
const Rule Rules[] = {
    {2, 3, 2, 2, 0.5, true},       {3, 4, 2, 3, 4.0, false}, {3, 9, 2, 5, 4.0, false}, {4, 1, 3, 1, 1.0 / 6.0, true},
    {4, 4, 3, 2, 1.0 / 6.0, true}, {5, 1, 3, 1, 8.0, false}, {5, 8, 3, 3, 8.0, false}, {5, 27, 3, 5, 8.0, false},
};

// Plane rules leave x[2] at zero and are called with power 0 there; pow(0, 0) is 1, so the third
// factor drops out.
double RuleIntegral(const Rule& r, const int (&power)[3])
{
  double sum = 0.0;
  for (int k = 1; k <= r.points; ++k) {
    double x[3];
    const double w = GiveGaussPoint(r.type, r.points, k, x[0], x[1], x[2]);
    double term = w;
    for (int d = 0; d < 3; ++d)
      term *= std::pow(x[d], power[d]);
    sum += term;
  }
  return sum;
}

// Integral of the monomial over the reference triangle or tetrahedron, or
// over the cube [-1, 1]^dim.
double Exact(const Rule& r, const int (&power)[3])
{
  if (r.simplex) {
    double num = 1.0;
    int total = 0;
    for (int d = 0; d < r.dim; ++d) {
      num *= Factorial(power[d]);
      total += power[d];
    }
    // For x y on the triangle this is 1! 1! / (1 + 1 + 2)! = 1/24.
    return num / Factorial(total + r.dim);
  }
  double value = 1.0;
  for (int d = 0; d < r.dim; ++d)
    value *= Interval(power[d]);
  return value;
}

TEST(GaussRules, WeightsSumToTheReferenceMeasure)
{
  for (const Rule& r : Rules) {
    double sum = 0.0;
    for (int k = 1; k <= r.points; ++k) {
      double xi, eta, zeta;
      sum += GiveGaussPoint(r.type, r.points, k, xi, eta, zeta);
    }
    EXPECT_NEAR(sum, r.measure, 1e-14) << r.type << "/" << r.points;
  }
}

TEST(GaussRules, IntegrateMonomialsUpToTheirOrderExactly)
{
  for (const Rule& r : Rules) {
    const int top = r.degree;
    for (int a = 0; a <= top; ++a) {
      for (int b = 0; b <= (r.dim > 1 ? top : 0); ++b) {
        for (int c = 0; c <= (r.dim > 2 ? top : 0); ++c) {
          const int power[3] = {a, b, c};
          // Simplex rules are exact by total degree only, whereas the cube rules, being products
          // of line rules, are exact for each direction's power separately.
          if (r.simplex && a + b + c > top)
            continue;
          // The rules carry fifteen-digit literals, not exact roots.
          EXPECT_NEAR(RuleIntegral(r, power), Exact(r, power), 2e-14)
              << r.type << "/" << r.points << " x^" << a << " y^" << b << " z^" << c;
        }
      }
    }
  }
}

TEST(GaussRules, NineAndTwentySevenPointsFollowTheNodeOrder)
{
  for (int k = 1; k <= 9; ++k) {
    double xi, eta, zeta;
    GiveGaussPoint(3, 9, k, xi, eta, zeta);
    // Exact comparison works because both sides multiply the same literal by the same table entry.
    EXPECT_EQ(xi, 0.774596669241483 * QuadNodePositions[k - 1][0]);
    EXPECT_EQ(eta, 0.774596669241483 * QuadNodePositions[k - 1][1]);
  }
  for (int k = 1; k <= 27; ++k) {
    double x[3];
    GiveGaussPoint(5, 27, k, x[0], x[1], x[2]);
    for (int d = 0; d < 3; ++d)
      EXPECT_EQ(x[d], 0.774596669241483 * HexaNodePositions[k - 1][d]) << k;
  }
}

TEST(GaussRules, CombinationsWithoutARuleGiveZero)
{
  struct Case {
    int type, points, point;
  };
  // Covers unknown types, counts without a rule, and point numbers just outside 1 to the count.
  const Case cases[] = {{2, 1, 1}, {3, 5, 1}, {1, 2, 1}, {2, 3, 4}, {3, 4, 0}, {5, 27, 28}, {4, 2, 1}, {6, 1, 1}};
  for (const Case& c : cases) {
    // Nonzero starting values prove that the call clears the coordinate even when it finds no
    // rule.
    double xi = 9, eta = 9, zeta = 9;
    EXPECT_EQ(GiveGaussPoint(c.type, c.points, c.point, xi, eta, zeta), 0.0) << c.type << "/" << c.points;
    EXPECT_EQ(xi, 0.0);
  }
}

}  // namespace
}  // namespace strakon
