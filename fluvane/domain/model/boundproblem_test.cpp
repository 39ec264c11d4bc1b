/*
 * Checks the surface problem on a flat plate, the bottom face of a meshed cube, and then drives
 * the domain's shape optimisation on the same box. PlateBox writes the mesh as input text and
 * translates grid positions (i, j, k) into node numbers. The first test follows the full order of
 * calls, from the boundary through source and solve to the scattered vector. The others step the
 * run state by hand and look at the printed output, the mesh movement and the fatal error.
 */
#include "fluvane/domain/model/boundproblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// The unit cube in 4^3 cubes of tetrahedra; a body set of the triangles of
// its bottom face z = 0 (and of its top face z = 1 when asked: a second,
// detached piece).
struct PlateBox {
  static constexpr int n = 4;
  // Numbers run along i first, then j, then k: the plate's centre (2, 2, 0) is 1 + 2 + 5 * 2 = 13.
  static int Id(int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); }
  static std::string Faces(bool top)
  {
    std::ostringstream out;
    int e = 0;
    for (int k = 0; k <= (top ? n : 0); k += n)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          // Both triangles share the diagonal from (i, j) to (i + 1, j + 1), as the tetrahedra of
          // CubeGrid do, so each is a face of one of them. Their node order turns the normal
          // towards -z, which is out of the cube at the bottom.
          out << ++e << ' ' << Id(i, j, k) << ' ' << Id(i + 1, j + 1, k) << ' ' << Id(i + 1, j, k) << '\n';
          out << ++e << ' ' << Id(i, j, k) << ' ' << Id(i, j + 1, k) << ' ' << Id(i + 1, j + 1, k) << '\n';
        }
    return out.str();
  }
  static std::string Sets(bool top)
  {
    const test::CubeGrid grid(n, true);
    // The 9 skips the word and its line break, leaving the bare element lines for the fluid block.
    const size_t from = grid.sets.find("Elements\n") + 9;
    const std::string tetrahedra = grid.sets.substr(from, grid.sets.find("End Elements") - from);
    return test::FluidBlock(1, "Tetrahedra", 4, tetrahedra) +
           test::BodyBlock(2, "Name Plate InvisWall", "Triangle", 3, Faces(top));
  }
  explicit PlateBox(bool top = false, std::initializer_list<int> flags = {14})
      : domain(test::CubeGrid(n, true).nodes, Sets(top), flags)
  {
    AllocInit(1 << 20);
    domain.CalcNormals();
  }
  BodyMesh& Plate() { return domain.Body(2); }
  // Value of the bump at a geometry node through a scattered vector.
  double At(const ReaVec& q, int i, int j, int k) { return q[static_cast<std::uint32_t>(domain.Local(Id(i, j, k)))]; }

  test::BodyDomain domain;
};

TEST(BoundProblem, BumpIsZeroOnTheEdgesPositiveAndScaledToTheAmplitude)
{
  PlateBox box(true);
  BodyMesh& plate = box.Plate();
  const double amplitude = 0.025 * plate.GiveExtent();
  BoundProblem bump(1, &plate, 1, amplitude, "New Shape");
  EXPECT_EQ(bump.GiveName(), "New Shape_1");
  EXPECT_TRUE(bump.IsKindOf("boundproblem"));
  bump.FindBoundary();
  const int focus = box.domain.Local(PlateBox::Id(2, 2, 0));
  bump.SetFrontSource(focus);
  // The focus has r = 0: its source is its nodal area.
  const int local = bump.GiveLocal(focus);
  EXPECT_DOUBLE_EQ(bump.GiveRightHandSide()[static_cast<std::uint32_t>(local)],
                   bump.GiveNodalArea()[static_cast<std::uint32_t>(local)]);
  bump.SolveScaled();
  // The fill of -1 cannot come from the solution, so it shows which nodes ScatterValues left
  // untouched.
  ReaVec q(static_cast<std::uint32_t>(box.domain->NodeCount), -1.0);
  bump.ScatterValues(q);
  double largest = 0.0;
  for (int j = 0; j <= PlateBox::n; ++j)
    for (int i = 0; i <= PlateBox::n; ++i) {
      const double v = box.At(q, i, j, 0);
      const bool edge = i == 0 || j == 0 || i == PlateBox::n || j == PlateBox::n;
      if (edge) {
        EXPECT_EQ(v, 0.0) << i << ' ' << j;
      }
      EXPECT_GE(v, 0.0);
      largest = std::max(largest, v);
      // The front from the focus cannot cross to the top face, so its source is 0; with its edges
      // held at 0 the solution is 0 there too. Its nodes belong to the set, so they are written
      // and no longer hold -1.
      EXPECT_EQ(box.At(q, i, j, PlateBox::n), 0.0) << "detached piece " << i << ' ' << j;
    }
  EXPECT_NEAR(largest, amplitude, 1e-15);
  EXPECT_EQ(box.At(q, 2, 2, 0), largest);
  EXPECT_EQ(box.At(q, 2, 2, 2), -1.0);  // not on the plate: untouched
}

TEST(ShapeOptimisation, ChangesTheShapeAtTheOptimisationPeriod)
{
  PlateBox box;
  FluidDomain& d = *box.domain;
  RunState& run = box.domain.run;
  // The interval is 1 + 10 = 11, so the steps 1 to 22 hold two multiples of it, 11 and 22, in line
  // with the two focus lines expected below. Step 10 comes before the first, when nothing may have
  // moved yet.
  run.shapeOptimisationInterval = 1 + static_cast<int>(0.1 * 100);
  // A fixed seed makes the choice of the focus repeatable, which the check of the first pick
  // needs.
  ProgramRandom().Seed(1);
  testing::internal::CaptureStdout();
  const double z = (*d.GiveNode(box.domain.Local(PlateBox::Id(2, 2, 0)), 0))[3];
  for (int k = 1; k <= 22; ++k) {
    run.step = k;
    d.SolveShapeOptimisation();
    if (k == 10) {
      EXPECT_EQ(d.Mx_.MaxAbs() + d.My_.MaxAbs() + d.Mz_.MaxAbs(), 0.0);
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  size_t focus = 0, at = 0;
  while ((at = out.find("Focus inode = ", at)) != std::string::npos) {
    ++focus;
    // Steps past the start of this match, or find would return it again without end.
    ++at;
  }
  EXPECT_EQ(focus, 2u);
  // The first pick: k = floor(41 (25 - 1) / 32767) = 0, the first node of the plate.
  const int first = box.Plate().GiveNodes().Get(box.Plate().GiveNodes().First())->number[0];
  EXPECT_NE(out.find("=============================\nFocus inode = " + std::to_string(first) + "\n"),
            std::string::npos);
  EXPECT_NE(out.find("Body Mesh deformation performed succesfully\n"), std::string::npos);
  EXPECT_GT(d.Mz_.MaxAbs(), 0.0);
  EXPECT_EQ(z, 0.0);
}

TEST(ShapeOptimisation, RefusesAMovingMesh)
{
  // The box of the previous test runs with flag 14 alone; here 12 is set as well, and the call has
  // to end in the fatal error.
  EXPECT_FATAL(
      {
        PlateBox box(false, {12, 14});
        box.domain->SolveShapeOptimisation();
      },
      1, test::FatalReport("Cannot run optimisation process with MOVANT problem."));
}

}  // namespace
}  // namespace fluvane
