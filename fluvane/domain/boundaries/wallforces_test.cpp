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

// The reaction shear of a wall whose velocity every node prescribes, with
// the momentum rows of the diffusion alone (no inertia, convection or
// pressure), the Laplacian in flux form with the pair means of nu: on linear
// elements a linear field's reaction is the traction
// -rho nu (G + G^T - (div u) I) n of the wall on the fluid, n the wall's
// normal into the fluid, whether the wall's velocity varies along it or
// not. A rigid rotation (G + G^T = 0) loads its wall with nothing whatever
// nu; the Laplacian's flux nu G n alone gave it -rho nu G n.
struct LinearField {
  const char* name;
  double g[3][3];  // u = G x
};

// nu = base + slope . x at a node.
struct Viscosity {
  double base, slope[3];
  double At(const Node& node) const
  {
    double nu = base;
    for (int k = 0; k < 3; ++k)
      nu += slope[k] * (static_cast<std::uint32_t>(k + 1) <= node.Length() ? node[k + 1] : 0.0);
    return nu;
  }
};

// Sets u = G x at every node, holds every velocity component of the body
// nodes, takes the flux-form Laplacian of nu as the momentum rows and
// records their reactions; CalcNodalForces leaves the traction in WorkX,
// WorkY, WorkZ.
void RecordDiffusionReactions(test::BodyDomain& fixture, const LinearField& field, const Viscosity& nu)
{
  FluidDomain& d = *fixture;
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  ReaVec* const u[3] = {&d.Vx, &d.Vy, &d.Vz};
  BitVec* const fixed[3] = {&d.FixedVx, &d.FixedVy, &d.FixedVz};
  for (int c = 0; c < 3; ++c)
    u[c]->Resize(n, 0.0);
  int cursor = 0;
  while (const Node* node = d.Nodes.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[d.DomainNumber]);
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        (*u[c])[i] += field.g[c][k] * (static_cast<std::uint32_t>(k + 1) <= node->Length() ? (*node)[k + 1] : 0.0);
    d.KVs[i] = nu.At(*node);
  }
  cursor = 0;
  while (const BodyMesh* body = d.NextBodyMesh(cursor)) {
    int inBody = 0;
    while (const Node* node = body->GiveNodes().Next(inBody))
      for (BitVec* f : fixed)
        f->Set(node->number[d.DomainNumber]);
  }
  d.Pr = 0.0;
  d.SystemMatrix->Zero();
  d.SystemMatrix->AddFluxMeanMapped(d.KVs, *d.LaplacianMatrix);
  ReaVec zero(n, 0.0);
  const ReaVec* const b[3] = {&zero, &zero, &zero};
  d.RecordBodyReactions(b);
  CalcNodalForces(WallForcesOf(d));
}

constexpr LinearField kPlaneFields[] = {
    {"shear u = (y, 0)", {{0, 1, 0}, {0, 0, 0}, {0, 0, 0}}},
    {"wall velocity along the wall, u = (0, x)", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
    {"rigid rotation u = (-y, x)", {{0, -1, 0}, {1, 0, 0}, {0, 0, 0}}},
    {"stretch u = (x, -y)", {{1, 0, 0}, {0, -1, 0}, {0, 0, 0}}},
    // div u = 1 over a wall at rest: the Laplacian's flux alone, nu G n; the
    // rows of nu (grad u)^T : grad v alone added nu (div u) n.
    {"compression u = (0, y)", {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
    {"sheared compression u = (0, x + y)", {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
};

// A floor y = 0 of four elements under a strip of fluid up to y = 1 (2D),
// density 2, nu = 0.5: at the floor's inner nodes, whose test functions
// reach no other boundary, t = -rho nu (G + G^T - (div u) I) (0, 1).
TEST(WallForcesView, ReactionIsTheTractionOfTheSymmetricGradient)
{
  const test::TriangleGrid grid(4, 2, 2.0, 1.0);
  for (const LinearField& field : kPlaneFields) {
    test::BodyDomain strip(grid.nodes,
                           test::FluidBlock(1, "Triangle", 3, grid.fluid) +
                               test::BodyBlock(2, "Name Floor None_Wall", "Linear", 2, grid.bottom),
                           {1, 2}, 2);
    strip.CalcNormals();
    strip->Dn = 2.0;
    RecordDiffusionReactions(strip, field, {0.5, {0.0, 0.0, 0.0}});
    ASSERT_TRUE(strip->TakesReaction(strip.Body(2))) << field.name;
    for (int column = 1; column < grid.nx; ++column) {
      const auto i = static_cast<std::uint32_t>(strip.Local(grid.Id(column, 0)));
      const double* g[2] = {field.g[0], field.g[1]};
      EXPECT_NEAR(strip->WorkX[i], -2.0 * 0.5 * (g[0][1] + g[1][0]), 1e-13) << field.name << ", node " << column;
      EXPECT_NEAR(strip->WorkY[i], -2.0 * 0.5 * (g[1][1] - g[0][0]), 1e-13) << field.name << ", node " << column;
    }
  }
}

// The unit cube of six tetrahedra, every face a wall and every node on it: a
// rigid rotation about (0.3, -0.5, 1) loads no node, with a uniform
// viscosity and with one that varies; the Laplacian's flux alone did, and
// with a varying viscosity so did its pair means beside the element means
// of the transposed rows.
TEST(WallForcesView, RigidRotationLoadsNoWallOfTetrahedra)
{
  for (const Viscosity& nu : {Viscosity{0.5, {0.0, 0.0, 0.0}}, Viscosity{0.5, {2.0, -1.0, 3.0}}}) {
    test::BodyDomain cube(test::kCubeNodes,
                          test::FluidBlock(1, "Tetrahedra", 4, test::kCubeTetrahedra) +
                              test::BodyBlock(2, "Name Walls None_Wall", "Triangle", 3, test::kCubeFaces),
                          {1, 2}, 3);
    cube.CalcNormals();
    cube->Dn = 1.0;
    const LinearField rotation{"rotation", {{0, -1, -0.5}, {1, 0, -0.3}, {0.5, 0.3, 0}}};
    RecordDiffusionReactions(cube, rotation, nu);
    ASSERT_TRUE(cube->TakesReaction(cube.Body(2)));
    for (int g = 1; g <= 8; ++g) {
      const auto i = static_cast<std::uint32_t>(cube.Local(g));
      EXPECT_NEAR(cube->WorkX[i], 0.0, 1e-13) << "slope " << nu.slope[0] << ", node " << g;
      EXPECT_NEAR(cube->WorkY[i], 0.0, 1e-13) << "slope " << nu.slope[0] << ", node " << g;
      EXPECT_NEAR(cube->WorkZ[i], 0.0, 1e-13) << "slope " << nu.slope[0] << ", node " << g;
    }
  }
}

}  // namespace
}  // namespace fluvane
