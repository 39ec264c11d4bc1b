// The viscous wall traction and the velocity gradient on a view of their
// own, no domain.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

#include "fluvane/domain/boundaries/wallforces.h"
#include "ground/base/owningplex.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {
namespace {

// Three nodes on a chain of two linear elements of length 1: D_x = C =
// [-1/2 1/2 0; -1/2 0 1/2; 0 -1/2 1/2], D_y = D_z = 0, M_L = (1/2, 1, 1/2),
// so a field x has the derivative C x / M_L = 1 at every node. With u = v = w = x the gradient
// is g_r1 = 1, 0 elsewhere, and G + G^T = [2 1 1; 1 0 0; 1 0 0] (its upper
// left block in 2D); nu = 0.5 gives t = 0.5 (G + G^T) n by hand.
TEST(WallShearView, TractionAndGradientOfALinearField)
{
  SparseMatrixStruct pattern{3, 3, 1, 1, 0};
  for (int i = 0; i < 2; ++i) {
    pattern.AddPosition(i, i + 1);
    pattern.AddPosition(i + 1, i);
  }
  SystemSparseMatrix dx{pattern};
  const SystemSparseMatrix zero{pattern};
  for (auto [i, j, c] : {std::tuple{0, 0, -0.5}, {0, 1, 0.5}, {1, 0, -0.5}, {1, 2, 0.5}, {2, 1, -0.5}, {2, 2, 0.5}})
    dx.addValue(i, j, c);
  ReaVec x(3, 0.0), nu(3, 0.5), inverse(3, 2.0);
  x[2] = inverse[2] = 1.0;
  x[3] = 2.0;
  struct Case {
    int dimension, node;
    std::array<double, 3> normal, traction;
  };
  for (const Case& c : {Case{2, 1, {0, 1, 0}, {0.5, 0, 0}}, Case{2, 2, {1, 0, 0}, {1, 0.5, 0}},
                        Case{3, 3, {0, 0, 1}, {0.5, 0, 0}}, Case{3, 2, {1, 0, 0}, {1, 0.5, 0.5}}}) {
    OwningPlex<ReaVec> normals(3, "Normals");
    ReaVec& n = *normals.Put(c.node, std::make_unique<ReaVec>(3, 0.0));
    for (std::uint32_t k = 1; k <= 3; ++k)
      n[k] = c.normal[k - 1];
    const WallShearView view{c.dimension, {&dx, &zero, &zero}, {&x, &x, &x}, inverse, nu, normals};
    const Traction t = WallTraction(view, c.node);
    EXPECT_NEAR(t.x, c.traction[0], 1e-14) << c.dimension << "D node " << c.node;
    EXPECT_NEAR(t.y, c.traction[1], 1e-14) << c.dimension << "D node " << c.node;
    EXPECT_NEAR(t.z, c.traction[2], 1e-14) << c.dimension << "D node " << c.node;
    const Matrix g = VelocityGradientMatrix(view, c.node);
    for (int r = 1; r <= c.dimension; ++r)
      for (int k = 1; k <= c.dimension; ++k)
        EXPECT_NEAR(g(r, k), k == 1 ? 1.0 : 0.0, 1e-14) << r << k;
  }
}

}  // namespace
}  // namespace fluvane
