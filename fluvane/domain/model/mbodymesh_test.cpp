/*
 * Drives a moving body through steps on a small cube of fluid and compares its motion with values
 * worked out by hand. The tests build a domain from input text, then set the run state directly
 * instead of running the solver. A step is AddCouplingFunctions followed by UpdateMotion, after
 * which increments and velocities can be read; StorePrevious closes it and makes its velocity the
 * start of the next.
 */
#include "fluvane/domain/model/mbodymesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using test::kCubeFaces;
using test::kCubeNodes;
using test::kCubeTetrahedra;

std::string MovingBlock(const std::string& words)
{
  return "Set 2 Type WBody Name Box InvisWall " + words +
         " ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\nElements\n" +
         kCubeFaces + "End Elements\n";
}

// The unit cube of fluid tetrahedra bounded by a moving body, under gravity
// (0, 0, -9.81), one iteration per step, theta dt = 0.1.
struct Falling : test::BodyDomain {
  explicit Falling(const std::string& words, std::initializer_list<int> flags = {12})
      : BodyDomain(kCubeNodes, test::FluidBlock(1, "Tetrahedra", 4, kCubeTetrahedra) + MovingBlock(words), flags)
  {
    run.gravity[3] = -9.81;
    // With one iteration at most the relaxation factor is 1, as RelaxationTable checks, so results
    // can be held against closed formulas.
    run.maxIterations = 1;
    run.iteration = 1;
    // Equal Dt and DtTheta mean that the increments already cover the whole step, with no
    // weighting to undo.
    domain->Dt = domain->DtTheta = 0.1;
  }
  MBodyMesh& Moving() { return static_cast<MBodyMesh&>(Body(2)); }
  void Step(int k)
  {
    run.step = k;
    Moving().AddCouplingFunctions();
    Moving().UpdateMotion();
  }
};

// Each step first changes the velocity and then moves the body with the new value. Step 1 gives a
// velocity of -0.981 and an increment of -0.0981; step 2 gives -1.962 and -0.1962.
TEST(MovingBody, FreeFallFollowsExplicitEuler)
{
  Falling body("Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] Displacement_OZ 1 DOZ \"0\" [m]");
  MBodyMesh& m = body.Moving();
  EXPECT_EQ(m.ClassName(), "MBodyMesh");
  EXPECT_TRUE(m.IsKindOf("MBodyMesh"));
  const double dt = 0.1;
  testing::internal::CaptureStdout();
  for (int k = 1; k <= 10; ++k) {
    body.Step(k);
    EXPECT_NEAR(m.GiveTranslationIncrement()[3], -9.81 * dt * dt * k, 1e-12) << k;
    EXPECT_EQ(m.GiveTranslationIncrement()[1], 0.0);
    EXPECT_NEAR(m.GiveTranslation()[3], -9.81 * dt * k, 1e-12) << k;
    // After StorePrevious the total is the sum of the increments so far, so at k = 2 it is -0.0981
    // - 0.1962 = -0.2943.
    m.StorePrevious();
    EXPECT_NEAR(m.GiveTotalTranslation()[3], -9.81 * dt * dt * k * (k + 1) / 2, 1e-12) << k;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Current Translation "), std::string::npos);
  EXPECT_NE(out.find("Current Rotation "), std::string::npos);

  std::ostringstream record;
  m.WriteMotion(record);
  EXPECT_EQ(record.str().substr(0, 6), "\"Box\"\t");
}

TEST(MovingBody, DryElementsLeaveTheSetAndTheirNodesMoveWithTheBody)
{
  // Node 9 lies outside the fluid: element 23 leaves the set, node 9 is
  // carried by the body's rigid motion.
  const std::string faces = std::string(kCubeFaces) + "23 1 2 9\n";
  test::BodyDomain body(std::string(kCubeNodes) + "9 0 -2 -0.5\n",
                        test::FluidBlock(1, "Tetrahedra", 4, kCubeTetrahedra) +
                            "Set 2 Type WBody Name Box InvisWall Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] "
                            "Displacement_OZ 2 DOZ \"t\" [m] ElmType Triangle NNode 3;\n"
                            "PhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\nElements\n" +
                            faces + "End Elements\n",
                        {12});
  auto& m = static_cast<MBodyMesh&>(body.Body(2));
  EXPECT_EQ(m.GiveElements().Count(), 12);
  EXPECT_EQ(m.GiveNodes().Count(), 8);
  int cursor = 0;
  Node* moved = m.NextMovedNode(cursor);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->number[0], 9);
  EXPECT_EQ(m.NextMovedNode(cursor), nullptr);
  RunState& run = body.run;
  run.maxIterations = run.iteration = run.step = 1;
  run.time = 1.0;
  run.timeIncrement = 0.5;
  body->Dt = body->DtTheta = 0.5;
  testing::internal::CaptureStdout();
  // The function t is sampled at time 1 here and at 1.5 below, so the increment is the change 0.5
  // and not the value 1.5.
  m.AddCouplingFunctions();
  run.time = 1.5;
  m.AddCouplingFunctions();
  m.UpdateMotion();
  testing::internal::GetCapturedStdout();
  m.MoveNodes();
  EXPECT_NEAR((*moved)[3], -0.5 + 0.5, 1e-12);  // the change of t over the step
  std::ostringstream mesh;
  m.WriteMesh(mesh, 0);
  // The dry element's line after the set's, before the end of the list.
  const std::string text = mesh.str();
  EXPECT_NE(text.find("   23               1              2              9\nend elements\n"), std::string::npos)
      << text;
}

// The first iteration's factor depends on the allowed number of iterations, the second's on the
// change q: it falls from 0.75 at q = 0.3 to 0.1 at q = 1 and is still 0.1 at 1.5.
TEST(MovingBody, RelaxationTable)
{
  EXPECT_EQ(MBodyMesh::RelaxationFactor(1, 3, 5.0), 1.0);
  EXPECT_DOUBLE_EQ(MBodyMesh::RelaxationFactor(4, 1, 0.0), 0.375);
  EXPECT_DOUBLE_EQ(MBodyMesh::RelaxationFactor(10, 1, 0.0), 0.2);
  EXPECT_NEAR(MBodyMesh::RelaxationFactor(4, 2, 0.5), 0.5643, 1e-12);
  EXPECT_DOUBLE_EQ(MBodyMesh::RelaxationFactor(4, 2, 0.3), 0.75);
  EXPECT_NEAR(MBodyMesh::RelaxationFactor(4, 2, 1.0), 0.1, 1e-12);
  EXPECT_DOUBLE_EQ(MBodyMesh::RelaxationFactor(4, 2, 1.5), 0.1);
}

TEST(MovingBody, ScaleIncrementsTurnsWeightedIntoEndOfStepValues)
{
  Falling body("Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] Displacement_OZ 1 DOZ \"0\" [m]");
  MBodyMesh& m = body.Moving();
  testing::internal::CaptureStdout();
  body.Step(1);
  m.StorePrevious();
  body.Step(2);
  testing::internal::GetCapturedStdout();
  const double v1 = -0.981, v2 = -1.962;
  // A factor of 0.5 treats the step as computed up to its midpoint. The increment doubles from
  // -0.1962 to -0.3924, and the velocity is extrapolated from the stored one: -0.981 + (-1.962 +
  // 0.981) / 0.5 = -2.943.
  m.ScaleIncrements(0.5);
  EXPECT_NEAR(m.GiveTranslationIncrement()[3], 2 * 0.1 * v2, 1e-12);
  EXPECT_NEAR(m.GiveTranslation()[3], 2 * v2 - v1, 1e-12);
  m.ScaleIncrements(1e-15);  // ignored
  EXPECT_NEAR(m.GiveTranslation()[3], 2 * v2 - v1, 1e-12);
}

TEST(MovingBody, SpringsAndMass)
{
  // Ten numbers in three dimensions: one spring, the last two ignored;
  // without "KD_Units" its stiffness is 0.
  Falling one("Mass 2 [Kg] Radii_of_Gyration 1 1 1 [m] Springs 5 6 1 2 3 4 5 6 7 8");
  // A spring takes eight numbers here, so entries 3 to 8 hold the values 1 to 6 and the trailing 7
  // and 8 cannot form a second one.
  ASSERT_EQ(one.Moving().GiveSprings().Count(), 1);
  const ReaVec& spring = *one.Moving().GiveSprings().Get(1);
  EXPECT_EQ(spring[1], 0.0);
  EXPECT_EQ(spring[3], 1.0);
  EXPECT_EQ(spring[8], 6.0);
  EXPECT_EQ(one.Moving().GiveMass(), 2.0);
  // The mass is not multiplied in: mass 2 with a radius of 1 gives 1, not 2.
  EXPECT_EQ(one.Moving().GiveInertia()(2, 2), 1.0);

  EXPECT_FATAL({ Falling body("Mass 0 [Kg] Radii_of_Gyration 1 1 1 [m]"); }, 1,
               test::FatalReport("Box Error: Wrong body mass data"));
  EXPECT_FATAL({ Falling body("Mass 1 [Kg] Radii_of_Gyration 1 0 1 [m]"); }, 1,
               test::FatalReport("Box Error: Wrong Radii_of_Gyration"));
  EXPECT_FATAL({ Falling body("Mass 1 [Kg] Radii_of_Gyration 1 1 [m]"); }, 1,
               test::FatalReport("Box Error: Radii_of_Gyration must have three components"));
  // Without mesh deformation the radii are not checked; a zero mass with
  // "Auto_Body_Mass" is accepted.
  Falling still("Mass 0 [Kg] Auto_Body_Mass Radii_of_Gyration 1 0 [m]", {1});
  EXPECT_EQ(still.Moving().GiveMass(), 0.0);
}

TEST(MovingBody, PrescribedRotationMovesTheNodesRigidly)
{
  ReaVec angle(3, 0.0);
  angle[1] = 0.3;
  angle[2] = -1.1;
  angle[3] = 2.0;
  // Three non-zero angles make all three factors of the product take part. Orthonormal columns and
  // a determinant of 1 show that it keeps lengths and does not mirror.
  const Matrix r = RotationMatrix(angle);
  for (int a = 1; a <= 3; ++a)
    for (int b = 1; b <= 3; ++b) {
      double dot = 0.0;
      for (int c = 1; c <= 3; ++c)
        dot += r(c, a) * r(c, b);
      EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-15) << a << b;
    }
  EXPECT_NEAR(r.Determinant(), 1.0, 1e-15);

  Falling body("Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] Rotation_OZ 2 ROZ \"0.5*t\" [rad]");
  MBodyMesh& m = body.Moving();
  RunState& run = body.run;
  run.time = 1.0;
  run.timeIncrement = 0.1;
  testing::internal::CaptureStdout();
  // The first step only gives the function its starting value 0.5; the second sees 0.55, a turn of
  // 0.05.
  body.Step(1);
  run.time = 1.1;
  body.Step(2);
  testing::internal::GetCapturedStdout();
  EXPECT_NEAR(m.GiveRotationIncrement()[3], 0.05, 1e-12);
  EXPECT_NEAR(m.GiveRotation()[3], 0.5, 1e-12);  // the change over theta dt
  FluidDomain& f = *body;
  ReaVec dx(8, 0.0), dy(8, 0.0), dz(8, 0.0);
  // The displacements are only computed, not applied, so the nodes below still hold their old
  // coordinates and the new position is their sum.
  m.GiveNodeDisplacements(dx, dy, dz);
  for (int a = 1; a <= 8; ++a)
    for (int b = a + 1; b <= 8; ++b) {
      const Node& p = *f.GiveNode(a, 0);
      const Node& q = *f.GiveNode(b, 0);
      const auto i = static_cast<std::uint32_t>(a), j = static_cast<std::uint32_t>(b);
      const double before = std::sqrt(SquaredNodeDistance(p, q));
      const double after =
          std::hypot(p[1] + dx[i] - q[1] - dx[j], p[2] + dy[i] - q[2] - dy[j], p[3] + dz[i] - q[3] - dz[j]);
      EXPECT_NEAR(after, before, 1e-12) << a << ' ' << b;
    }
}

}  // namespace
}  // namespace fluvane
