/*
 * Checks the shape functions of all layouts against properties that any correct set must have.
 * Layouts() wraps each layout in a common form, and every test loops over that list, so a new
 * layout is covered by adding one entry. The tests cover the values at the nodes, the sum of the
 * functions, the derivatives and the mapping of the coordinates. Layouts without a derivative
 * function are skipped where slopes are needed.
 */
#include "strakon/elements/shape.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace strakon {
namespace {

using Value = std::function<double(int, const double*)>;
using Slope = std::function<double(int, const double*, int)>;

// One node layout: its shape functions, their derivatives (when the layout
// has them) and the natural positions of its nodes.
struct Layout {
  std::string name;
  int nodes;
  int dim;
  // Takes the node index from 1 and a pointer to at least dim coordinates.
  Value value;
  // Empty for line2, triangle3 and tetra4; calling an empty std::function throws, so the tests
  // check it first.
  Slope slope;
  // Entry k - 1 belongs to node k and holds dim coordinates.
  std::vector<std::vector<double>> positions;
};

// Takes the leading n nodes of the shared table, as the shape functions do, so n may be 4, 8 or 9.
std::vector<std::vector<double>> QuadPositions(int n)
{
  std::vector<std::vector<double>> p;
  for (int i = 0; i < n; ++i)
    p.push_back({QuadNodePositions[i][0], QuadNodePositions[i][1]});
  return p;
}

// The same for the hexahedra, with n of 8, 20 or 27.
std::vector<std::vector<double>> HexaPositions(int n)
{
  std::vector<std::vector<double>> p;
  for (int i = 0; i < n; ++i)
    p.push_back({HexaNodePositions[i][0], HexaNodePositions[i][1], HexaNodePositions[i][2]});
  return p;
}

std::vector<Layout> Layouts()
{
  // Written out by hand, so the mid-side order in the shape functions is checked independently:
  // nodes 4, 5 and 6 halve the sides 1-2, 2-3 and 1-3.
  const std::vector<std::vector<double>> triangle6 = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
  // The last three nodes halve the edges from corners 1, 2 and 3 to corner 4.
  const std::vector<std::vector<double>> tetra10 = {{0, 0, 0},     {1, 0, 0},     {0, 1, 0},   {0, 0, 1},
                                                    {0.5, 0, 0},   {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5},
                                                    {0.5, 0, 0.5}, {0, 0.5, 0.5}};
  // The corners lead both hand-written lists, so triangle3 and tetra4 reuse their first 3 and 4
  // entries.
  return {
      {"line2", 2, 1, [](int i, const double* x) { return ShapeLine2(i, x[0]); }, nullptr, {{-1}, {1}}},
      {"triangle3",
       3,
       2,
       [](int i, const double* x) { return ShapeTriangle3(i, x[0], x[1]); },
       nullptr,
       {triangle6.begin(), triangle6.begin() + 3}},
      {"triangle6", 6, 2, [](int i, const double* x) { return ShapeTriangle6(i, x[0], x[1]); },
       [](int i, const double* x, int d) { return ShapeTriangle6Deriv(i, x[0], x[1], d); }, triangle6},
      {"quad4", 4, 2, [](int i, const double* x) { return ShapeQuad4(i, x[0], x[1]); },
       [](int i, const double* x, int d) { return ShapeQuad4Deriv(i, x[0], x[1], d); }, QuadPositions(4)},
      {"quad8", 8, 2, [](int i, const double* x) { return ShapeQuad8(i, x[0], x[1]); },
       [](int i, const double* x, int d) { return ShapeQuad8Deriv(i, x[0], x[1], d); }, QuadPositions(8)},
      {"quad9", 9, 2, [](int i, const double* x) { return ShapeQuad9(i, x[0], x[1]); },
       [](int i, const double* x, int d) { return ShapeQuad9Deriv(i, x[0], x[1], d); }, QuadPositions(9)},
      {"tetra4",
       4,
       3,
       [](int i, const double* x) { return ShapeTetra4(i, x[0], x[1], x[2]); },
       nullptr,
       {tetra10.begin(), tetra10.begin() + 4}},
      {"tetra10", 10, 3, [](int i, const double* x) { return ShapeTetra10(i, x[0], x[1], x[2]); },
       [](int i, const double* x, int d) { return ShapeTetra10Deriv(i, x[0], x[1], x[2], d); }, tetra10},
      {"hexa8", 8, 3, [](int i, const double* x) { return ShapeHexa8(i, x[0], x[1], x[2]); },
       [](int i, const double* x, int d) { return ShapeHexa8Deriv(i, x[0], x[1], x[2], d); }, HexaPositions(8)},
      {"hexa20", 20, 3, [](int i, const double* x) { return ShapeHexa20(i, x[0], x[1], x[2]); },
       [](int i, const double* x, int d) { return ShapeHexa20Deriv(i, x[0], x[1], x[2], d); }, HexaPositions(20)},
      {"hexa27", 27, 3, [](int i, const double* x) { return ShapeHexa27(i, x[0], x[1], x[2]); },
       [](int i, const double* x, int d) { return ShapeHexa27Deriv(i, x[0], x[1], x[2], d); }, HexaPositions(27)},
  };
}

// Points inside every layout's reference element.
const double Samples[][3] = {{0.1, 0.2, 0.3}, {0.25, 0.05, 0.6}, {0.3, 0.3, 0.1}, {0.05, 0.7, 0.15}};

TEST(ShapeFunctions, OneAtTheirOwnNodeAndZeroAtTheOthers)
{
  for (const Layout& l : Layouts()) {
    // Stops the test here on a wrong count, since the loops below would read past the end of the
    // positions.
    ASSERT_EQ(static_cast<int>(l.positions.size()), l.nodes) << l.name;
    for (int i = 1; i <= l.nodes; ++i) {
      for (int k = 1; k <= l.nodes; ++k)
        EXPECT_NEAR(l.value(i, l.positions[k - 1].data()), i == k ? 1.0 : 0.0, 1e-14)
            << l.name << " N" << i << " at node " << k;
    }
    // Exact equality is right: an index outside the layout returns a literal zero, with no
    // rounding involved.
    EXPECT_EQ(l.value(l.nodes + 1, Samples[0]), 0.0) << l.name;
    EXPECT_EQ(l.value(0, Samples[0]), 0.0) << l.name;
  }
}

TEST(ShapeFunctions, SumToOneWithDerivativesSummingToZero)
{
  for (const Layout& l : Layouts()) {
    // Samples have three coordinates, and flatter layouts read only the leading ones.
    for (const auto& x : Samples) {
      double sum = 0.0;
      for (int i = 1; i <= l.nodes; ++i)
        sum += l.value(i, x);
      // A sum of one means that a constant nodal field is reproduced exactly. The derivative of
      // that constant sum must then vanish in each direction.
      EXPECT_NEAR(sum, 1.0, 1e-14) << l.name;
      if (!l.slope)
        continue;
      for (int d = 1; d <= l.dim; ++d) {
        double slopes = 0.0;
        for (int i = 1; i <= l.nodes; ++i)
          slopes += l.slope(i, x, d);
        EXPECT_NEAR(slopes, 0.0, 1e-13) << l.name << " direction " << d;
      }
    }
  }
}

// Derivatives against central differences of the functions themselves.
TEST(ShapeFunctions, DerivativesMatchDifferenceQuotients)
{
  // The functions are at most quadratic in any single coordinate, so a central difference has no
  // truncation error. What remains is rounding, roughly 1e-16 / 1e-6 = 1e-10, well under the
  // tolerance of 1e-8.
  const double h = 1e-6;
  for (const Layout& l : Layouts()) {
    if (!l.slope)
      continue;
    for (const auto& x : Samples) {
      for (int d = 1; d <= l.dim; ++d) {
        // Fresh copies for each direction, so only coordinate d is shifted and no earlier shift is
        // left over.
        double plus[3] = {x[0], x[1], x[2]}, minus[3] = {x[0], x[1], x[2]};
        plus[d - 1] += h;
        minus[d - 1] -= h;
        for (int i = 1; i <= l.nodes; ++i)
          EXPECT_NEAR(l.slope(i, x, d), (l.value(i, plus) - l.value(i, minus)) / (2.0 * h), 1e-8)
              << l.name << " N" << i << " direction " << d;
      }
    }
  }
}

// Each layout reproduces the coordinates themselves (isoparametric mapping
// of the reference element onto itself).
TEST(ShapeFunctions, InterpolateTheNaturalCoordinates)
{
  for (const Layout& l : Layouts()) {
    for (const auto& x : Samples) {
      for (int d = 0; d < l.dim; ++d) {
        // For line2 at 0.1 the functions are 0.45 and 0.55, and -0.45 + 0.55 gives 0.1 again. A
        // mid-side node listed in the wrong place would break this sum.
        double mapped = 0.0;
        for (int i = 1; i <= l.nodes; ++i)
          mapped += l.value(i, x) * l.positions[i - 1][d];
        EXPECT_NEAR(mapped, x[d], 1e-14) << l.name;
      }
    }
  }
}

}  // namespace
}  // namespace strakon
