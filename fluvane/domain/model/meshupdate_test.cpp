/*
 * Checks that a moving mesh gets the right displacement and that the nodes then follow it. Plate
 * builds a small triangulated strip whose displacement functions are read from expressions. Its
 * tests call SolveMeshDeformation, which fills the Mx, My and Mz vectors, and then UpdateMesh,
 * which shifts the node coordinates, so a coordinate to compare against must be read before the
 * update. The run state's step number and UpdateMeshEvery decide which steps move the mesh. The
 * last test uses a cube with a body instead, where the motion comes from gravity rather than from
 * an expression.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/mbodymesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/mesh/distancefield.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// [0, 2] x [0, 1] in 8 x 4 squares cut into triangles (nodes row by row
// from 1), with a wall body along y = 0 when asked; mesh deformation of the
// given type, the displacement functions given as expressions.
struct Plate {
  static constexpr int nx = 8, ny = 4;
  // Built at the first call and constant afterwards, so every Plate starts from one grid
  // description.
  static const test::TriangleGrid& Grid()
  {
    static const test::TriangleGrid grid(nx, ny, 2.0, 1.0);
    return grid;
  }
  static std::string Sets(bool wall)
  {
    return test::FluidBlock(1, "Triangle", 3, Grid().fluid) +
           (wall ? test::BodyBlock(2, "Name Floor InvisWall", "Linear", 2, Grid().bottom) : "");
  }

  // Step and period start at 1, so a test may call SolveMeshDeformation directly without going
  // through Step. Boundaries are prepared only when there is a wall body.
  Plate(int type, const std::string& fx, const std::string& fy = "0", bool wall = false)
      : domain(Grid().nodes, Sets(wall), {1, 12}, 2)
  {
    RunState& run = domain.run;
    run.step = 1;
    run.timeIncrement = 1.0;
    FluidDomain& d = *domain;
    d.MeshDeformationType = type;
    d.UpdateMeshEvery = 1;
    d.InvDtTheta = 1.0;
    if (wall) {
      const test::VerbosityScope quiet(2);
      d.PrepareBoundaries();
    }
    Input input(test::WriteScratch("functions.dat", "MeshDeformationX \"" + fx + "\" [m] MeshDeformationY \"" + fy +
                                                        "\" [m] MeshDeformationZ \"0\" [m];\n"));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    // The append order is the component order: X first, then Y, then Z.
    for (const char* word : {"MeshDeformationX", "MeshDeformationY", "MeshDeformationZ"})
      d.MeshDeformationFunctions.Append(GiveFluidFunction(input, word, &d, magnitude::Length, nullptr, nullptr));
  }
  int Local(int i, int j) { return domain.Local(Grid().Id(i, j)); }
  const Node& At(int i, int j) { return *domain->GiveNode(Local(i, j), 0); }
  // One step: the displacement, then the update.
  void Step(int k, double theta)
  {
    // The step number has to be set before the solve, because the update period is judged from it.
    domain.run.step = k;
    domain->SolveMeshDeformation(0);
    domain->UpdateMesh(theta);
  }

  test::BodyDomain domain;
};

TEST(MeshMotion, OneFixedFieldNodeCarriesItsDisplacementEverywhere)
{
  Plate plate(2, "1");
  FluidDomain& d = *plate.domain;
  // A single marked node is enough: with nothing fixed at zero, the value 1 must reach all the
  // other nodes unchanged.
  d.MeshFixField.Set(plate.Local(3, 2));
  testing::internal::CaptureStdout();
  d.SolveMeshDeformation(0);
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(d.NodeCount); ++i) {
    EXPECT_NEAR(d.Mx[i], 1.0, 1e-12) << i;
    EXPECT_EQ(d.My[i], 0.0) << i;
  }
  // Copied as a number before the update, since the node itself is moved.
  const double x = plate.At(8, 4)[1];
  d.UpdateMesh(1.0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Mesh deformation performed succesfully\n"), std::string::npos);
  EXPECT_NEAR(plate.At(8, 4)[1], x + 1.0, 1e-12);
  EXPECT_NEAR(d.Mx_[1], 1.0, 1e-12);
}

TEST(MeshMotion, FixedNullNodeStopsThePropagatedDisplacement)
{
  // Seed at column 0 of the bottom row, fixed node at column 4: the front
  // reaches the fixed node at distance 1 (4 layers of 0.25); column 2 is at
  // w = 1/2 before smoothing.
  Plate plate(2, "1");
  FluidDomain& d = *plate.domain;
  for (int j = 0; j <= Plate::ny; ++j)
    d.MeshFixField.Set(plate.Local(0, j));
  // The null nodes form a full column and so cut the plate in two; nothing may leak to columns 5
  // to 8. Columns 1 to 3 are not checked, as smoothing alters their values.
  for (int j = 0; j <= Plate::ny; ++j)
    d.MeshFixNull.Set(plate.Local(4, j));
  d.SolveMeshDeformation(0);
  for (int j = 0; j <= Plate::ny; ++j) {
    EXPECT_NEAR(d.Mx[static_cast<std::uint32_t>(plate.Local(0, j))], 1.0, 1e-12);
    EXPECT_EQ(d.Mx[static_cast<std::uint32_t>(plate.Local(4, j))], 0.0);
    for (int i = 5; i <= Plate::nx; ++i)
      EXPECT_NEAR(d.Mx[static_cast<std::uint32_t>(plate.Local(i, j))], 0.0, 1e-12) << i << ' ' << j;
  }
}

TEST(MeshMotion, UpdatePeriodAndCrankNicolsonFactor)
{
  Plate plate(1, "0.1");
  FluidDomain& d = *plate.domain;
  d.UpdateMeshEvery = 3;
  const double x0 = plate.At(1, 1)[1];
  testing::internal::CaptureStdout();
  for (int k = 1; k <= 9; ++k) {
    plate.Step(k, 1.0);
    // Integer division counts the completed periods: 0 for steps 1 and 2, 1 for steps 3 to 5, 2
    // for steps 6 to 8 and 3 at step 9.
    const int moves = k / 3;
    EXPECT_NEAR(plate.At(1, 1)[1], x0 + 0.1 * moves, 1e-12) << k;
    // A step between two updates must leave a zero displacement, not the one of the last update.
    if (k % 3 != 0) {
      EXPECT_EQ(d.Mx[1], 0.0) << k;
    }
  }
  d.UpdateMeshEvery = 1;
  plate.Step(10, 0.5);
  testing::internal::GetCapturedStdout();
  // Nine steps with period 3 gave 3 x 0.1 = 0.3. The step with theta 0.5 adds 0.1 / 0.5 = 0.2, so
  // the accumulated displacement Mx_ is 0.5.
  EXPECT_NEAR(plate.At(1, 1)[1], x0 + 0.3 + 0.2, 1e-12);
  EXPECT_NEAR(d.Mx_[1], 0.5, 1e-12);
}

TEST(MeshMotion, UnknownTypeStops)
{
  EXPECT_FATAL(
      {
        Plate plate(-1, "0");
        plate.domain->SolveMeshDeformation(0);
      },
      1, test::FatalReport("Wrong mesh deformation algorithm type selected"));
}

TEST(MeshMotion, NonUniformMotionRenewsTheWallDistance)
{
  // Both expressions vanish at y = 0, so the wall stays in place while the nodes above it move by
  // different amounts: the corner (2, 1) moves by (0.4, 0.1).
  Plate plate(1, "0.2*x*y", "0.1*y*y", true);
  FluidDomain& d = *plate.domain;
  d.Ds.Resize(static_cast<std::uint32_t>(d.NodeCount), 0.0);
  d.CalcDistanceField();
  const ReaVec before = d.Ds;
  testing::internal::CaptureStdout();
  plate.Step(1, 1.0);
  testing::internal::GetCapturedStdout();
  // The reference distances are computed from the nodes after their move; Ds must match them
  // without a further call from the test.
  ReaVec fresh(before.Length(), 0.0);
  Plex<Mesh> walls(5, "Walls");
  walls.Append(&plate.domain.Body(2));
  DistanceField(d.Nodes, walls, *d.Structure, *d.LocalToGlobal, fresh, 1);
  int changed = 0;
  for (std::uint32_t i = 1; i <= fresh.Length(); ++i) {
    EXPECT_NEAR(d.Ds[i], fresh[i], 1e-14) << i;
    changed += std::abs(before[i] - fresh[i]) > 1e-6;
  }
  // Without this check the test would also pass on a mesh whose wall distances never changed.
  EXPECT_GT(changed, 0);
}

TEST(MeshMotion, OneTranslatingBodyMovesEveryNodeWithoutReassembly)
{
  const std::string words =
      "Name Box InvisWall Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] Displacement_OZ 1 DOZ \"0\" [m]";
  test::BodyDomain cube(test::kCubeNodes,
                        test::FluidBlock(1, "Tetrahedra", 4, test::kCubeTetrahedra) + "Set 2 Type WBody " + words +
                            " ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
                            "EndPhysicalPropertiesFunctions;\nElements\n" +
                            test::kCubeFaces + "End Elements\n",
                        {12});
  FluidDomain& d = *cube;
  RunState& run = cube.run;
  run.gravity[3] = -9.81;
  run.maxIterations = 1;
  run.iteration = 1;
  run.step = 1;
  d.MeshDeformationType = 3;
  // DtTheta and InvDtTheta are set by hand and must stay reciprocal.
  d.DtTheta = 0.1;
  d.InvDtTheta = 10.0;
  auto& body = static_cast<MBodyMesh&>(cube.Body(2));
  testing::internal::CaptureStdout();
  body.AddCouplingFunctions();
  d.MoveBodies();
  d.SolveMeshDeformation(0);
  // Cleared just before the update, so that any assembly done by it would show as a nonzero entry
  // below.
  d.MassMatrix->Zero();
  const double z = (*d.GiveNode(1, 0))[3];
  d.UpdateMesh(1.0);
  testing::internal::GetCapturedStdout();
  // From rest, gravity gives a speed of -9.81 x 0.1 in one step and a displacement of that times
  // 0.1, which is -0.0981 for all eight nodes.
  for (std::uint32_t i = 1; i <= 8; ++i)
    EXPECT_NEAR(d.Mz[i], -9.81 * 0.01, 1e-12) << i;
  EXPECT_NEAR((*d.GiveNode(1, 0))[3], z - 0.0981, 1e-12);
  for (int k = 0; k < d.MassMatrix->StoredCount(); ++k)
    EXPECT_EQ(d.MassMatrix->StoredValues()[k], 0.0);
}

}  // namespace
}  // namespace fluvane
