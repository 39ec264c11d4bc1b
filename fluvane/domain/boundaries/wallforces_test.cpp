// The viscous wall traction and the velocity gradient on a view of their
// own, no domain; the wall loads of a small wall through the domain's view.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>

#include "fluvane/domain/boundaries/wallforces.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/functions/runstate.h"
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

// A floor of two linear elements, (0, 0)-(1, 0)-(2, 0), under a strip of
// fluid up to y = 1 in a shear flow u = (y, 0): density 2, nu = 0.5, p = 3,
// gravity (0, -9.81) with the pressure origin at y = 1. By hand at each
// floor node (normal (0, 1) into the fluid): rho p = 6, the hydrostatic
// part rho max(g . (x - x0), 0) = 2 9.81, the traction -rho nu (G + G^T) n
// = (-1, 0); the nodes off the wall keep the plain p and no loads.
TEST(WallForcesView, LoadsOfATwoElementFloor)
{
  test::BodyDomain strip("1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n",
                         test::FluidBlock(1, "Triangle", 3, "1 1 2 5\n2 1 5 4\n3 2 3 6\n4 2 6 5\n") +
                             test::BodyBlock(2, "Name Floor None_Wall", "Linear", 2, "5 1 2\n6 2 3\n"),
                         {1, 2}, 2);
  strip.CalcNormals();
  FluidDomain& d = *strip;
  d.Dn = 2.0;
  d.Pr = 3.0;
  d.KVs = 0.5;
  for (int g = 4; g <= 6; ++g)
    d.Vx[static_cast<std::uint32_t>(strip.Local(g))] = 1.0;
  RunState& run = strip.run;
  run.gravity[2] = -9.81;
  run.pressureOrigin = ReaVec(3, 0.0);
  run.pressureOrigin[2] = 1.0;
  run.pressureOriginGiven = 1;
  // The domain's own view: tractions in WorkX, WorkY, WorkZ, rho p in Work1,
  // the hydrostatic part in Work2.
  CalcNodalForces(WallForcesOf(d));
  const ReaVec &tx = d.WorkX, &ty = d.WorkY, &tz = d.WorkZ, &pressure = d.Work1, &hydrostatic = d.Work2;
  for (int g = 1; g <= 6; ++g) {
    const auto i = static_cast<std::uint32_t>(strip.Local(g));
    const bool wall = g <= 3;
    EXPECT_NEAR(pressure[i], wall ? 6.0 : 3.0, 1e-15) << g;
    EXPECT_NEAR(hydrostatic[i], wall ? 2.0 * 9.81 : 0.0, 1e-13) << g;
    EXPECT_NEAR(tx[i], wall ? -1.0 : 0.0, 1e-14) << g;
    EXPECT_NEAR(ty[i], 0.0, 1e-14) << g;
    EXPECT_EQ(tz[i], 0.0) << g;
  }
}

// With "GiveWallLawForces" a law that reads the flow off the wall reports
// the traction the momentum equation took, rho u*^2 along that flow, not its
// coefficient on the wall node's own velocity; the other laws report
// rho f u against the wall velocity.
TEST(WallForcesView, WallLawForcesAreTheShearApplied)
{
  for (const bool offWall : {true, false}) {
    test::BodyDomain strip("1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n",
                           test::FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                               test::BodyBlock(2, "Name Floor YplusWall Yplus 50", "Linear", 2, "3 1 2\n"),
                           {1, 2}, 2);
    strip.CalcNormals();
    FluidDomain& d = *strip;
    d.Dn = 2.0;
    d.Pr = 0.0;
    d.Vx = -5.0;  // the wall nodes slip against the flow beside them
    d.WallCoefficient = 0.1;
    d.WallShearX = d.WallShearY = d.WallShearZ = ReaVec(4, 0.0);
    if (offWall)
      for (int g = 1; g <= 2; ++g)
        d.WallShearX[static_cast<std::uint32_t>(strip.Local(g))] = 0.3;
    strip.run.giveWallLawForces = 1;
    CalcNodalForces(WallForcesOf(d));
    const auto i = static_cast<std::uint32_t>(strip.Local(1));
    EXPECT_NEAR(d.WorkX[i], offWall ? -2.0 * 0.3 : 2.0 * 0.1 * 5.0, 1e-15);
    EXPECT_EQ(d.WorkY[i], 0.0);
  }
}

}  // namespace
}  // namespace fluvane
