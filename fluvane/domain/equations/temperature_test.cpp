// The solid's conduction system on a view of its own, no domain.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/equations/temperature.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"

namespace fluvane {
namespace {

// A bar of three nodes along x, conductivity k_xx = 1 (k_xy = k_yy = 0),
// capacity c = 2, 1/(theta dt) = 1, reaction r = (0, 3, 0), T^n = 1, no
// source; by hand, with M, K and M_L of the chain:
//   A = c M + K + M_L diag(r) = [5/3 -2/3 0; -2/3 19/3 -2/3; 0 -2/3 5/3]
//   b = c M T^n = (1, 2, 1)
// and node 3 held at 7: its row the identity, b_3 = 7.
TEST(TemperatureView, ConductionSystemOfAThreeNodeBar)
{
  test::NodeChain chain;
  const auto Values = test::NodeChain::Values;
  const ReaVec ones = Values({1, 1, 1}), zeros = Values({0, 0, 0}), T = Values({0, 0, 7});
  ReaVec b(3);
  BitVec fixed, symmetry;
  fixed.Resize(3);
  symmetry.Resize(3);
  fixed.Set(3);
  const Plex<ReaVec> directions(1, "Directions");
  const TemperatureView view{
      {&chain.system, b, &chain.mass, {&chain.laplacian, &chain.laplacian, &chain.laplacian}, chain.lumped, 3, 1.0},
      {&chain.convection, &chain.convection, &chain.convection},
      directions,
      fixed,
      symmetry,
      {&ones, &zeros, &zeros}};
  BuildConductionSystem(view, ones, Values({2, 2, 2}), zeros, Values({0, 3, 0}));
  const std::vector<std::vector<double>> A = {
      {5.0 / 3, -2.0 / 3, 0}, {-2.0 / 3, 19.0 / 3, -2.0 / 3}, {0, -2.0 / 3, 5.0 / 3}};
  const auto entry = [&](int r, int c) {
    for (int p = *chain.system.RowPointer(r); p < *chain.system.RowPointer(r + 1); ++p)
      if (*chain.system.ColumnIndex(p) == c)
        return *chain.system.Value(p);
    return 0.0;
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(entry(r, c), A[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], 1e-14) << r << c;
  for (std::uint32_t i = 1; i <= 3; ++i)
    EXPECT_NEAR(b[i], i == 2 ? 2.0 : 1.0, 1e-14) << i;
  ImposeTemperatureConditions(view, T, 3);
  EXPECT_EQ(entry(2, 1), 0.0);
  EXPECT_EQ(entry(2, 2), 1.0);
  EXPECT_EQ(b[3], 7.0);
  EXPECT_NEAR(entry(1, 1), 19.0 / 3, 1e-14);
}

}  // namespace
}  // namespace fluvane
