/*
 * Tests the conversion of Gauss values to nodes: the constant copy, the triangle extrapolation,
 * and the two fatal messages for other counts.
 */
#include "strakon/elements/gausstonodes.h"

#include <gtest/gtest.h>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

TEST(GaussToNodes, SingleValueGoesToEveryNode)
{
  const double gauss[1] = {4.5};
  double nodal[6] = {};
  ConvertFromGaussToNodalValues(1, 6, gauss, nodal);
  for (double v : nodal)
    EXPECT_EQ(v, 4.5);
}

TEST(GaussToNodes, TriangleCornersReproduceALinearField)
{
  // f = 1 + 2 xi + 3 eta at the corners (0,0), (1,0), (0,1) and at the
  // Gauss points (0.5,0), (0.5,0.5), (0,0.5).
  const double gauss[3] = {2.0, 3.5, 2.5};
  double nodal[3] = {};
  ConvertFromGaussToNodalValues(3, 3, gauss, nodal);
  // The midpoint values combine as first - second + third: 2.0 - 3.5 + 2.5 = 1.0.
  EXPECT_NEAR(nodal[0], 1.0, 1e-12);
  EXPECT_NEAR(nodal[1], 3.0, 1e-12);
  EXPECT_NEAR(nodal[2], 4.0, 1e-12);
}

TEST(GaussToNodes, OtherCountsAreFatal)
{
  // Unequal counts (3, 6) hit the first check; equal but unsupported counts (4, 4) pass it and
  // reach the second.
  const double gauss[4] = {};
  double nodal[4];
  EXPECT_FATAL(ConvertFromGaussToNodalValues(3, 6, gauss, nodal), 2,
               FatalOutput("error in ConvertFromGaussToNodalValues -1-\n"));
  EXPECT_FATAL(ConvertFromGaussToNodalValues(4, 4, gauss, nodal), 2,
               FatalOutput("error in ConvertFromGaussToNodalValues\n"));
}

}  // namespace
}  // namespace strakon
