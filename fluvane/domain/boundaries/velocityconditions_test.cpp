// The reconciliation of the velocity conditions and the smoothing of the
// initial velocity on views of their own, no domain.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

#include "fluvane/domain/boundaries/velocityconditions.h"
#include "ground/base/alloc.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {
namespace {

// Three nodes, by hand:
//   1  u = 3 prescribed, direction d = (0.6, 0.8, 0): all components
//      prescribed, u = (u / d_x) d = (3, 4, 0), the direction dropped;
//   2  free, normal n = (0, 1, 0) with v_n = 2, u = (1, 5, 0): the free
//      components take u + (v_n - u . n) n = (1, 2, 0), the normal stays;
//   3  free, direction d = (0, 0, 1), u = (1, 1, 3): (u . d) d = (0, 0, 3).
// The start-of-step copies of the free components follow.
TEST(VelocityConditionsView, ComponentsNormalsAndDirections)
{
  ReaVec u[3] = {ReaVec(3, 0.0), ReaVec(3, 0.0), ReaVec(3, 0.0)};
  ReaVec previous[3] = {ReaVec(3, 0.0), ReaVec(3, 0.0), ReaVec(3, 0.0)};
  BitVec fixed[3] = {BitVec(3), BitVec(3), BitVec(3)}, normalNodes(3), lineNodes(3), functionX(3);
  OwningPlex<ReaVec> normals(3, "Normals"), lines(3, "Lines"), wallVelocity(3, "Wall velocities");
  OwningPlex<double> normalVelocity(3, "Normal velocities");
  const IntVec localToGlobal(3, 0);
  const auto put = [](OwningPlex<ReaVec>& plex, int node, std::array<double, 3> a) {
    ReaVec& v = *plex.Put(node, std::make_unique<ReaVec>(3, 0.0));
    for (std::uint32_t k = 1; k <= 3; ++k)
      v[k] = a[k - 1];
  };
  fixed[0].Set(1);
  u[0][1] = 3.0;
  lineNodes.Set(1);
  put(lines, 1, {0.6, 0.8, 0.0});
  normalNodes.Set(2);
  put(normals, 2, {0.0, 1.0, 0.0});
  normalVelocity.Put(2, std::make_unique<double>(2.0));
  u[0][2] = 1.0;
  u[1][2] = 5.0;
  lineNodes.Set(3);
  put(lines, 3, {0.0, 0.0, 1.0});
  u[0][3] = u[1][3] = 1.0;
  u[2][3] = 3.0;
  CheckVelocityConditions({3,
                           true,
                           {&u[0], &u[1], &u[2]},
                           {&previous[0], &previous[1], &previous[2]},
                           {&fixed[0], &fixed[1], &fixed[2]},
                           normalNodes,
                           lineNodes,
                           normals,
                           normalVelocity,
                           lines,
                           wallVelocity,
                           functionX,
                           localToGlobal});
  const std::array<std::array<double, 3>, 3> expected = {{{3, 4, 0}, {1, 2, 0}, {0, 0, 3}}};
  const std::array<std::array<double, 3>, 3> expectedPrevious = {{{0, 0, 0}, {1, 2, 0}, {0, 0, 3}}};
  for (std::uint32_t i = 1; i <= 3; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(u[k][i], expected[i - 1][std::size_t(k)], 1e-14) << "node " << i << " component " << k;
      EXPECT_NEAR(previous[k][i], expectedPrevious[i - 1][std::size_t(k)], 1e-14) << "node " << i << " " << k;
    }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(fixed[k].Test(1), 1) << k;
    EXPECT_EQ(fixed[k].Test(2) + fixed[k].Test(3), 0) << k;
  }
  EXPECT_EQ(lineNodes.Test(1), 0);
  EXPECT_EQ(normalNodes.Test(2), 1);
  EXPECT_EQ(lineNodes.Test(3), 1);
}

// The smoothing of the initial velocity on a chain of three nodes (its
// Laplacian [1 -1 0; -1 2 -1; 0 -1 1]): a free middle node takes the mean
// of its held neighbours, -u_1 + 2 u_2 - u_3 = 0. Held are u at nodes 1 and
// 3 (prescribed, 1 and 3: u_2 = 2), v at node 1 (a normal condition, 5) and
// node 3 (far, 1: v_2 = 3), w at node 1 (a direction, 0) and node 3
// (prescribed, 4: w_2 = 2).
// A line node keeps the velocity along its direction d relative to the
// wall, u_w + ((u - u_w) . d) d, by hand: u = (3, 4, 7) on d = (0, 0.6,
// 0.8) gives (0, 0.6 q, 0.8 q) with q = 8 through the origin (no wall),
// and with u_w = (-1, 0.5, 2) q = 0.6 * 3.5 + 0.8 * 5 = 6.1, u = (-1, 0.5 +
// 3.66, 2 + 4.88); across the line u - u_w then has no component.
TEST(VelocityConditionsView, LineRelativeToTheWall)
{
  struct Case {
    bool moving;
    std::array<double, 3> expected;
  };
  const double d[3] = {0.0, 0.6, 0.8};
  const double wall[3] = {-1.0, 0.5, 2.0};
  for (const Case& c : {Case{false, {0.0, 4.8, 6.4}}, Case{true, {-1.0, 4.16, 6.88}}}) {
    OwningPlex<ReaVec> wallVelocity(3, "Wall velocities");
    if (c.moving) {
      ReaVec& w = *wallVelocity.Put(2, std::make_unique<ReaVec>(3, 0.0));
      for (std::uint32_t k = 1; k <= 3; ++k)
        w[k] = wall[k - 1];
    }
    double u[3] = {3.0, 4.0, 7.0};
    KeepOnLine(wallVelocity, 2, d, u);
    for (std::size_t k = 0; k < 3; ++k)
      EXPECT_NEAR(u[k], c.expected[k], 1e-14) << c.moving << " component " << k;
    const double across = (u[1] - (c.moving ? wall[1] : 0.0)) * d[2] - (u[2] - (c.moving ? wall[2] : 0.0)) * d[1];
    EXPECT_NEAR(across, 0.0, 1e-14) << c.moving;
  }
}

TEST(SmoothFieldView, FreeNodesTakeTheHarmonicMean)
{
  RunPool pool{1 << 20};
  SparseMatrixStruct pattern{3, 3, 1, 1, 0};
  for (int i = 0; i < 2; ++i) {
    pattern.AddPosition(i, i + 1);
    pattern.AddPosition(i + 1, i);
  }
  SymmetricSparseMatrix laplacian{pattern};
  for (auto [i, j, c] : {std::tuple{0, 0, 1.0}, {0, 1, -1.0}, {1, 1, 2.0}, {1, 2, -1.0}, {2, 2, 1.0}})
    laplacian.addValue(i, j, c);
  SystemSparseMatrix system{pattern};
  Solver solver(Solver::BiConjugateGradient, 1e-14, 100, "smooth");
  ReaVec u(3, 0.0), v(3, 0.0), w(3, 0.0), rhs(3);
  BitVec fixed[3] = {BitVec(3), BitVec(3), BitVec(3)}, normalNodes(3), lineNodes(3), far(3);
  u[1] = 1.0;
  u[3] = 3.0;
  fixed[0].Set(1);
  fixed[0].Set(3);
  v[1] = 5.0;
  v[3] = 1.0;
  normalNodes.Set(1);
  far.Set(3);
  w[3] = 4.0;
  lineNodes.Set(1);
  fixed[2].Set(3);
  SmoothVelocity(
      {3, {&u, &v, &w}, {&fixed[0], &fixed[1], &fixed[2]}, normalNodes, lineNodes, laplacian, &system, &solver, rhs},
      far);
  const double expected[3][3] = {{1, 2, 3}, {5, 3, 1}, {0, 2, 4}};
  const ReaVec* const components[3] = {&u, &v, &w};
  for (int k = 0; k < 3; ++k)
    for (std::uint32_t i = 1; i <= 3; ++i)
      EXPECT_NEAR((*components[k])[i], expected[k][i - 1], 1e-12) << "component " << k << " node " << i;
}

}  // namespace
}  // namespace fluvane
