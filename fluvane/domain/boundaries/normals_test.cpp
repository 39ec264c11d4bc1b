// The nodal normals of a small boundary into containers of the test's own.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "fluvane/domain/boundaries/normals.h"
#include "fluvane/domain/model/bodydomain_testing.h"

namespace fluvane {
namespace {

// Two edges of the unit square, 1 -> 2 along y = 0 and 2 -> 3 along x = 1,
// in this order; the edge normal (y_1 - y_2, x_2 - x_1) is (0, 1) on the
// first, (-1, 0) on the second. Node 2 sums both (the bend is no sharp
// corner, and no line-fix angle is given), so by hand n_1 = (0, 1),
// n_2 = (-1, 1), n_3 = (-1, 0), unnormalised; no corner, nothing
// prescribed. Clearing zeroes them.
TEST(NormalsView, TwoEdgesOfASquare)
{
  test::BodyDomain square("1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n",
                          test::FluidBlock(1, "Triangle", 3, "1 1 2 3\n2 1 3 4\n") +
                              test::BodyBlock(2, "Name Wall OutFBound", "Linear", 2, "3 1 2\n4 2 3\n"),
                          {1, 2}, 2);
  FluidDomain& d = *square;
  OwningPlex<ReaVec> normals(4, "Normals"), lines(4, "Lines");
  BitVec corners(4), fixed[3] = {BitVec(4), BitVec(4), BitVec(4)}, lineNodes(4);
  ReaVec u(0);
  const NormalsView view{d.BodyMeshes,
                         d.DomainNumber,
                         d.Name,
                         normals,
                         corners,
                         {&fixed[0], &fixed[1], &fixed[2]},
                         {&u, &u, &u, &u, &u, &u},
                         lineNodes,
                         lines};
  CalcNormals2D(view);
  const std::array<std::array<double, 3>, 3> expected = {{{0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}}};
  for (int g = 1; g <= 3; ++g) {
    const ReaVec& n = *normals.Get(square.Local(g));
    for (std::uint32_t c = 1; c <= 3; ++c)
      EXPECT_NEAR(n[c], expected[std::size_t(g - 1)][c - 1], 1e-15) << "node " << g << " component " << c;
  }
  EXPECT_TRUE(normals.IsFree(square.Local(4)));
  EXPECT_TRUE(corners.IsEmpty());
  for (const BitVec& b : fixed)
    EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(d.NormalToSurface.IsFree(square.Local(2)));  // the domain's own stay untouched
  ClearBodyNormals(view);
  EXPECT_EQ(normals.Get(square.Local(2))->Norm(), 0.0);
}

}  // namespace
}  // namespace fluvane
