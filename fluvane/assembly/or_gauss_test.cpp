/*
 * Checks the quadrature rules of the sixteen element kinds against closed-form integrals, and
 * their shape functions against node positions and finite differences. A kind maps to a family,
 * whose table row gives the expected point counts and the measure of the reference element.
 * GiveGaussRule returns no coordinates, so the points are recovered from the shape values of the
 * family's linear kind and then used to integrate monomials. The remaining tests pin hand-computed
 * values, the doubling and capping of orders, kinds out of range and the fatal reports.
 */
#include "fluvane/assembly/or_gauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

struct Family {
  int linearKind;  // a kind of the family whose order is not doubled
  double measure;
  std::vector<int> counts;  // points for q = 0 .. 5
  int maxExact;             // highest degree any rule integrates exactly
};

// Kind -> family index and whether the order is doubled.
constexpr int kFamilyOf[17] = {-1, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5};
// Kinds 2, 9 and 13 keep their order although they have more nodes than the linear kind of their
// family.
constexpr bool kDoubled[17] = {false, false, false, false, true,  false, true, true, false,
                               false, true,  true,  false, false, true,  true, false};

// Rows are found through kFamilyOf, so their order must match kLinearNodes and the cases of
// MonomialIntegral. The measure is what the weights must add up to, such as 0.5 * 2 = 1 for the
// prism.
const Family kFamilies[] = {
    {1, 2.0, {1, 1, 2, 2, 3, 3}, 5},          // line
    {3, 0.5, {1, 1, 3, 4, 6, 7}, 5},          // triangle
    {5, 4.0, {1, 1, 4, 4, 9, 9}, 5},          // quadrilateral
    {8, 1.0 / 6.0, {1, 1, 4, 5, 11, 14}, 5},  // tetrahedron
    {12, 8.0, {1, 1, 8, 8, 27, 27}, 5},       // hexahedron
    {16, 1.0, {1, 1, 6, 8, 8, 8}, 3},         // prism
};

// Node positions of the linear kinds, from which the points are recovered.
const std::vector<std::vector<double>> kLinearNodes[] = {
    {{-1, 0, 0}, {1, 0, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
    {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}},
};

double Factorial(int n)
{
  return n <= 1 ? 1.0 : n * Factorial(n - 1);
}
// Integral of x^a over [-1, 1]: odd powers cancel by symmetry, and a = 2 gives 2/3.
double LineIntegral(int a)
{
  return a % 2 ? 0.0 : 2.0 / (a + 1);
}

// Closed-form integral of x^a y^b z^c over the reference element.
double MonomialIntegral(int family, int a, int b, int c)
{
  switch (family) {
    case 0:
      return LineIntegral(a);
    case 1:
      return Factorial(a) * Factorial(b) / Factorial(a + b + 2);
    case 2:
      return LineIntegral(a) * LineIntegral(b);
    case 3:
      return Factorial(a) * Factorial(b) * Factorial(c) / Factorial(a + b + c + 3);
    case 4:
      return LineIntegral(a) * LineIntegral(b) * LineIntegral(c);
    // The prism is the triangle swept along z from -1 to 1, so the two integrals multiply: a = b =
    // 0, c = 2 gives 0.5 * 2/3 = 1/3.
    default:
      return Factorial(a) * Factorial(b) / Factorial(a + b + 2) * LineIntegral(c);
  }
}

struct Rule {
  Matrix N[kMaxGaussPoints], DN[kMaxGaussPoints];
  double W[kMaxGaussPoints] = {};
  int count = 0;
  Rule(int kind, int order) { count = GiveGaussRule(kind, order, N, DN, W); }
};

TEST(GaussRule, CountsWeightsAndExactness)
{
  for (int kind = 1; kind <= 16; ++kind)
    for (int order = 0; order <= 5; ++order) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " order " << order);
      const Family& family = kFamilies[kFamilyOf[kind]];
      // Effective order: kind 14 at order 1 gives q = 2 and 8 points; kind 4 at order 3 gives 6,
      // capped to 5, and 7 points.
      const int q = std::min(5, kDoubled[kind] ? 2 * order : order);
      const Rule rule(kind, order);
      ASSERT_EQ(rule.count, family.counts[q]);
      // The linear kind does not double its order, so passing q picks the same rule; passing order
      // would pick a different one for many doubled cases.
      const Rule linear(family.linearKind, q);
      const auto& nodes = kLinearNodes[kFamilyOf[kind]];
      // Coordinates beyond the dimension stay 0, and pow(0, 0) is 1, so one three-factor product
      // serves every family.
      std::vector<std::vector<double>> points(rule.count, std::vector<double>(3, 0.0));
      double sum = 0.0;
      for (int g = 0; g < rule.count; ++g) {
        sum += rule.W[g];
        // The match must hold point by point, or the points recovered from the linear kind would
        // not belong to these weights.
        EXPECT_EQ(rule.W[g], linear.W[g]);
        ASSERT_EQ(rule.N[g].Rows(), GaussKindNodes(kind));
        ASSERT_EQ(rule.DN[g].Rows(), GaussKindDimension(kind));
        // Shape values that sum to 1 reproduce a constant field, so their derivatives must sum to
        // 0 in each direction.
        double nSum = 0.0;
        for (int i = 1; i <= rule.N[g].Rows(); ++i)
          nSum += rule.N[g](i, 1);
        EXPECT_NEAR(nSum, 1.0, 1e-13);
        for (int k = 1; k <= rule.DN[g].Rows(); ++k) {
          double dSum = 0.0;
          for (int i = 1; i <= rule.DN[g].Columns(); ++i)
            dSum += rule.DN[g](k, i);
          EXPECT_NEAR(dSum, 0.0, 1e-12);
        }
        // Linear shape functions reproduce coordinates, so a point is the sum of N_i times node i.
        // On a line, N = (0.75, 0.25) gives -0.75 + 0.25 = -0.5.
        for (size_t i = 0; i < nodes.size(); ++i)
          for (int m = 0; m < 3; ++m)
            points[g][m] += linear.N[g](static_cast<int>(i) + 1, 1) * nodes[i][m];
      }
      // The 6-point triangle weights are held to fewer digits than the
      // rule's own (their sum is 0.500000003725293).
      const double tolerance = kFamilyOf[kind] == 1 && rule.count == 6 ? 5e-9 : 2e-14;
      EXPECT_NEAR(sum, family.measure, tolerance);
      const int dimension = GaussKindDimension(kind);
      // Prism rules are held to degree 3 even at q = 5; the loops below bound the total degree a +
      // b + c and keep the exponents of absent directions at 0.
      const int degree = std::min(q, family.maxExact);
      for (int a = 0; a <= degree; ++a)
        for (int b = 0; b <= (dimension > 1 ? degree - a : 0); ++b)
          for (int c = 0; c <= (dimension > 2 ? degree - a - b : 0); ++c) {
            double integral = 0.0;
            for (int g = 0; g < rule.count; ++g)
              integral += rule.W[g] * std::pow(points[g][0], a) * std::pow(points[g][1], b) * std::pow(points[g][2], c);
            EXPECT_NEAR(integral, MonomialIntegral(kFamilyOf[kind], a, b, c), tolerance) << a << b << c;
          }
    }
}

// Natural coordinates of the nodes of every kind, written out from the
// reference elements.
std::vector<std::vector<double>> NodePositions(int kind)
{
  // Corners come first, then mid-sides, then the centre, so that kind 5 can take a prefix.
  const std::vector<std::vector<double>> quad = {{-1, -1}, {1, -1}, {1, 1},  {-1, 1}, {0, -1},
                                                 {1, 0},   {0, 1},  {-1, 0}, {0, 0}};
  const std::vector<std::vector<double>> tet = {{0, 0, 0},   {1, 0, 0},   {0, 1, 0},      {0, 0, 1},
                                                {.5, 0, 0},  {.5, .5, 0}, {0, .5, 0},     {0, 0, .5},
                                                {.5, 0, .5}, {0, .5, .5}, {.25, .25, .25}};
  // Entries 0-7 are corners, 8-19 edge midpoints, 20-25 face centres and 26 the centre. Kind 13
  // names its entries one by one because corners plus centre are no prefix.
  const std::vector<std::vector<double>> hex = {
      {-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
      {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},  {-1, 1, 0}, {0, -1, 1}, {1, 0, 1},
      {0, 1, 1},    {-1, 0, 1},  {0, 0, -1},  {0, -1, 0},  {1, 0, 0},   {0, 1, 0},  {-1, 0, 0}, {0, 0, 1},  {0, 0, 0}};
  auto first = [](const std::vector<std::vector<double>>& all, size_t n) {
    return std::vector<std::vector<double>>(all.begin(), all.begin() + n);
  };
  switch (kind) {
    case 1:
      return {{-1}, {1}};
    case 2:
      return {{-1}, {1}, {0}};
    case 3:
      return {{0, 0}, {1, 0}, {0, 1}};
    case 5:
      return first(quad, 4);
    case 7:
      return quad;
    case 8:
      return first(tet, 4);
    case 9:
      return {tet[0], tet[1], tet[2], tet[3], tet[10]};
    case 10:
      return first(tet, 10);
    case 11:
      return tet;
    case 12:
      return first(hex, 8);
    case 13:
      return {hex[0], hex[1], hex[2], hex[3], hex[4], hex[5], hex[6], hex[7], hex[26]};
    case 14:
      return first(hex, 20);
    case 15:
      return hex;
    case 16:
      return {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}};
    // Kinds 4 and 6 end here; with no nodes, the interpolation loop below runs zero times for
    // them.
    default:
      return {};
  }
}

TEST(GaussRule, ShapeFunctionsInterpolateAndDifferentiate)
{
  for (int kind = 1; kind <= 16; ++kind) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    const auto nodes = NodePositions(kind);
    Matrix N, DN, Np, Nm, DNp;
    // Each function must be 1 at its own node and 0 at the others, which also pins the node
    // numbering.
    for (size_t j = 0; j < nodes.size(); ++j) {
      double x[3] = {0, 0, 0};
      std::copy(nodes[j].begin(), nodes[j].end(), x);
      ShapeFunctions(kind, x, N, DN);
      for (int i = 1; i <= N.Rows(); ++i)
        EXPECT_NEAR(N(i, 1), i == static_cast<int>(j) + 1 ? 1.0 : 0.0, 1e-14) << i << " at node " << j + 1;
    }
    if (kind == 4 || kind == 6)
      continue;  // piecewise-linear values with quadratic derivatives
    // The derivatives are those of the values, by central differences at an
    // interior point.
    const double x[3] = {0.21, 0.13, 0.37};
    // N and DN must keep the values at x while the shifted calls write to Np and Nm; DNp is a
    // throwaway output.
    ShapeFunctions(kind, x, N, DN);
    for (int k = 0; k < GaussKindDimension(kind); ++k) {
      // The truncation error goes with h squared, about 1e-12, and rounding adds about 1e-16 /
      // 1e-6 = 1e-10; both stay well under the 1e-8 tolerance.
      const double h = 1e-6;
      double xp[3] = {x[0], x[1], x[2]}, xm[3] = {x[0], x[1], x[2]};
      xp[k] += h, xm[k] -= h;
      ShapeFunctions(kind, xp, Np, DNp);
      ShapeFunctions(kind, xm, Nm, DNp);
      for (int i = 1; i <= N.Rows(); ++i)
        EXPECT_NEAR(DN(k + 1, i), (Np(i, 1) - Nm(i, 1)) / (2 * h), 1e-8) << "node " << i << " direction " << k;
    }
  }
}

TEST(GaussRule, QuadraticFacesUseTheirOwnValues)
{
  // Quadrilateral 8 at the first point of the 4-point rule.
  const Rule quad8(6, 1);
  ASSERT_EQ(quad8.count, 4);
  // With g = 0.57735, corner 1 gets 2g - 1 = 0.1547 and its adjacent mid-side nodes 5 and 8 get 1
  // - g = 0.42265 each, which adds up to 1.
  const double expected[8] = {0.154700538379252, 0, 0, 0, 0.422649730810374, 0, 0, 0.422649730810374};
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(quad8.N[0](i + 1, 1), expected[i], 1e-14);
  // Its derivatives are the serendipity ones: corner 1 at (-g, -g).
  const double g = 0.577350269189626;
  // N1 = -(1 - x)(1 - y)(1 + x + y) / 4 has the x derivative (1 - y)(2x + y) / 4, about -0.683
  // here.
  EXPECT_NEAR(quad8.DN[0](1, 1), -0.25 * (1 + g) * (2 * g + g), 1e-14);
  // Triangle 6 at the one-point rule.
  const Rule tri6(4, 0);
  ASSERT_EQ(tri6.count, 1);
  const double third = 1.0 / 3.0;
  // Quadratic functions would give -1/9 at the corners and 4/9 at the mid-sides instead.
  const double tri6Values[6] = {0, 0, 0, third, third, third};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(tri6.N[0](i + 1, 1), tri6Values[i], 1e-14);
  // Triangle 6 derivatives at the centroid: 4 L1 x etc. differentiated.
  EXPECT_NEAR(tri6.DN[0](1, 4), 4 * (third - third), 1e-14);
  // Node 5 carries 4xy, whose y derivative is 4x.
  EXPECT_NEAR(tri6.DN[0](2, 5), 4 * third, 1e-14);
  // Tetrahedra 11 at the centroid.
  const Rule tet11(11, 0);
  // The centroid is the position of node 11, so the other ten values vanish.
  for (int i = 1; i <= 10; ++i)
    EXPECT_NEAR(tet11.N[0](i, 1), 0.0, 1e-14);
  EXPECT_NEAR(tet11.N[0](11, 1), 1.0, 1e-14);
}

TEST(GaussRule, OrdersAndKinds)
{
  EXPECT_EQ(Rule(12, 7).count, 27);
  EXPECT_EQ(Rule(8, 9).count, 14);
  EXPECT_EQ(Rule(4, 1).count, 3);
  EXPECT_EQ(Rule(4, 2).count, 6);
  EXPECT_EQ(Rule(4, 3).count, 7);
  EXPECT_EQ(Rule(2, 1).count, 1);
  EXPECT_EQ(Rule(9, 2).count, 4);
  EXPECT_EQ(Rule(14, 1).count, 8);
  // The negative kind matters too: testing only the upper limit would let it index before the
  // start of a table.
  for (int kind : {0, 17, -3}) {
    Matrix N[kMaxGaussPoints], DN[kMaxGaussPoints];
    double W[kMaxGaussPoints] = {};
    EXPECT_EQ(GiveGaussRule(kind, 2, N, DN, W), 0);
    EXPECT_TRUE(N[0].IsEmpty());
    EXPECT_EQ(W[0], 0.0);
  }
}

TEST(GaussRule, NegativeOrderIsFatal)
{
  // The report shows the effective order: kind 4 doubles -1 to -2, while kinds 2 and 16 report -1
  // unchanged.
  EXPECT_FATAL(Rule(4, -1), 1, test::FatalReport("Triangle integration rule for order -2 not implemented"));
  EXPECT_FATAL(Rule(2, -1), 1, test::FatalReport("Linear integration rule for order -1 not implemented"));
  EXPECT_FATAL(Rule(16, -1), 1, test::FatalReport("Prisma integration rule for order -1 not implemented"));
}

}  // namespace
}  // namespace fluvane
