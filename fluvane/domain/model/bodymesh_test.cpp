/*
 * Builds small fluid domains from input text (a two-triangle strip, a ring, a wedge, a unit cube),
 * runs a body set's wall laws, normals, boundary operators and load integrals on them, and
 * compares the results with closed formulas or hand-worked numbers. Nodes are named by their
 * number in the text; Local turns that into the domain's own number, which indexes the nodal
 * vectors, and those count from 1. State passes through the shared domain and run: a test fills
 * the fields, calls the body or the domain, then reads the results back. Order matters, since
 * normals come before what depends on them, and PrepareBoundaries decides whether a profile law
 * reads the flow off the wall or at the wall node.
 */
#include "fluvane/domain/model/bodymesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/domain/model/walllaw.h"
#include "fluvane/functions/instruction.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/alloc.h"
#include "ground/base/error_testing.h"
#include "ground/linalg/matrix.h"

namespace fluvane {
namespace {

using test::BodyBlock;
using test::BodyDomain;
using test::FluidBlock;
using test::kCubeFaces;
using test::kCubeNodes;
using test::kCubeTetrahedra;

// A 100 x 1 strip of two triangles; its bottom edge (nodes 1, 2) is the body.
const char* const kStrip = "1 0 0 0\n2 100 0 0\n3 0 1 0\n4 100 1 0\n";

// Triangles 1 and 2 fill the strip and segment 3 joins nodes 1 and 2, so the body has a length of
// 100 and two nodes. Several expected values rest on that length: the Reynolds number of the ITTC
// law, the sum of the boundary matrix and the 50 that falls to each node.
struct StripBody : BodyDomain {
  explicit StripBody(const std::string& words)
      : BodyDomain(kStrip,
                   FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                       BodyBlock(2, "Name Hull " + words, "Linear", 2, "3 1 2\n"),
                   {1, 2}, 2)
  {}
  // Needs a body whose wall word creates a law, because the pointer is dereferenced as it is.
  WallLaw& Law() { return *Body(2).GiveWallLaw(); }
};

// The run's reference velocity, and its mean velocity along x.
void SetReference(RunState& run, double speed)
{
  run.referenceVelocity = speed;
  // Vectors of this library count from 1, so component 1 is x and the other two stay zero.
  run.meanVelocity = ReaVec(3, 0.0);
  run.meanVelocity[1] = speed;
}

// A strip body of the wall law's words under the reference speed.
struct ReferenceStrip : StripBody {
  // The speed enters run after the base class has read the sets, so a law can take it into account
  // when it solves but not while its card is being read.
  ReferenceStrip(const std::string& words, double speed) : StripBody(words) { SetReference(run, speed); }
};

TEST(WallLaws, ClosedForms)
{
  EXPECT_NEAR(ReichardtProfile(30.0), 13.758243, 1e-6);
  RunState run;
  SetReference(run, 3.0);
  // At the reference speed the damping has saturated at 1. At a thousandth of it, 0.003 against 3,
  // the expected factor is tanh(0.1)^2 = 0.0099337, so the argument of tanh is 100 times the speed
  // ratio.
  EXPECT_NEAR(WallDamping(3.0, run), 1.0, 1e-15);
  EXPECT_NEAR(WallDamping(0.003, run), std::pow(std::tanh(0.1), 2), 1e-15);
  EXPECT_NEAR(WallDamping(0.003, run), 0.0099337, 1e-7);
  {
    ReferenceStrip body("YplusWall Yplus 30", 3.0);
    // With y+ fixed the profile value is a constant and no iteration is needed: u* = U / u+ = 3 /
    // 13.758 = 0.218. A zero speed must give exactly 0.
    EXPECT_NEAR(body.Law().Solve(1e-6, 3.0), 3.0 / 13.758243, 1e-6);
    EXPECT_DOUBLE_EQ(body.Law().GiveYplus(), 30.0);
    EXPECT_EQ(body.Law().Solve(1e-6, 0.0), 0.0);
  }
  {
    ReferenceStrip body("Cw_U2Wall Cw 0.0025", 3.0);
    // The stress law gives u*^2 = Cw U^2, so u* = sqrt(0.0025) x 2 = 0.1.
    EXPECT_NEAR(body.Law().Solve(1e-6, 2.0), 0.1, 1e-15);
  }
  {
    // L = 100 along the mean flow, Re = 2e8: the ITTC-57 line.
    ReferenceStrip body("ITTC_Wall Cw 0.075 Yplus 50", 3.0);
    // Re = 2 x 100 / 1e-6 = 2e8 and log10(Re) - 2 = 6.301, so the line gives 0.075 / 39.70 =
    // 0.00189. The law sets u*^2 / U^2 equal to that whole value, without the factor 1/2 of a drag
    // coefficient, hence the division by U^2 = 4.
    const double u = body.Law().Solve(1e-6, 2.0);
    EXPECT_NEAR(u * u / 4.0, 0.075 / std::pow(std::log10(2e8) - 2.0, 2), 1e-12);
  }
}

TEST(WallLaws, IterativeLawsSolveTheirProfiles)
{
  {
    // Delta = k: U/u* = 8.4 before damping (damping 1 at U = Uref).
    ReferenceStrip body("RoughWall Delta 0.5 [m] Roughness 0.5 [m]", 1.0);
    body.Law().SetLimits(2.5, 1e-14);
    // U is 1, so the inverse of the result is U/u* itself; 8.4 corresponds to u* of about 0.119.
    EXPECT_NEAR(1.0 / body.Law().Solve(1e-6, 1.0), 8.4, 1e-3);
    EXPECT_DOUBLE_EQ(body.Law().GiveDelta(), 0.5);
  }
  {
    // A roughness far below the sublayer (k+ about 1e-3) is a smooth wall:
    // the log law U/u* = ln(y+) / 0.41 + 5.2 (it once gave U/u* near 40).
    ReferenceStrip body("RoughWall Delta 0.5 [m] Roughness 1e-9 [m]", 1.0);
    body.Law().SetLimits(2.5, 1e-14);
    const double u = body.Law().Solve(1e-6, 1.0);
    // The solution is checked by putting it back into the profile: y+ = 0.5 u* / 1e-6 depends on
    // the u* being sought, so there is no closed value to compare with. It comes out near u* =
    // 0.034.
    EXPECT_NEAR(1.0 / u, std::log(0.5 * u / 1e-6) / 0.41 + 5.2, 1e-3);
  }
  {
    ReferenceStrip body("DeltaWall Delta 0.01 [m]", 1.0);
    body.Law().SetLimits(2.5, 1e-14);
    const double u = body.Law().Solve(1e-5, 1.0);
    // Same check by substitution: y+ = u* x 0.01 / 1e-5 = 1000 u*, and u+(y+) times u* must return
    // the speed of 1 that was put in.
    EXPECT_NEAR(ReichardtProfile(u * 0.01 / 1e-5) * u, 1.0, 1e-3);
  }
  {
    ReferenceStrip body("Scho_Wall Yplus 50", 1.0);
    const double u = body.Law().Solve(1e-6, 1.0);
    // With U = 1 the coefficient is cf = 2 u*^2 / U^2, here with the factor 2 that the ITTC check
    // does not have. The residual of the implicit friction line at re = 5e7 must then vanish.
    const double cf = 2.0 * u * u;
    const double re = 1.0 * 50.0 / 1e-6;
    EXPECT_NEAR(0.41 * std::log(re * cf) + 0.41 - 1.0 / std::sqrt(cf), 0.0, 1e-3);
  }
}

// Cebeci & Bradshaw's shift joins the smooth wall (0 up to k+ = 3.6) to the
// fully rough one (ln(k+) / 0.41 + 5.2 - 8.4 from k+ = 90) without a step,
// growing with the roughness.
TEST(WallLaws, RoughnessShiftJoinsSmoothAndFullyRough)
{
  EXPECT_EQ(RoughnessShift(1.0), 0.0);
  EXPECT_EQ(RoughnessShift(3.0), 0.0);
  EXPECT_GT(RoughnessShift(4.0), 0.0);
  const double full = std::log(90.0) / 0.41 + 5.2 - 8.4;
  // Just under the upper joint the blended branch must already have the fully rough value, ln(90)
  // / 0.41 - 3.2 = 7.775; a step there would show as a difference above 1e-4.
  EXPECT_NEAR(RoughnessShift(89.999), full, 1e-4);
  EXPECT_DOUBLE_EQ(RoughnessShift(1000.0), std::log(1000.0) / 0.41 + 5.2 - 8.4);
  // Steps of 5 percent from 1 to 200 cross both joints, at 3.6 and at 90, so a fall at either one
  // would be caught. Equality is allowed because the shift is flat at 0 on the smooth side.
  for (double k = 1.0; k < 200.0; k *= 1.05)
    EXPECT_LE(RoughnessShift(k), RoughnessShift(k * 1.05)) << k;
}

TEST(WallLaws, BadDataStops)
{
  // The body is built inside the fatal check because bad card data stops the run in the
  // constructor, before there is an object to query. Exit code 1 and the report text are both
  // compared.
  const auto fails = [](const std::string& words, const std::string& text) {
    EXPECT_FATAL({ StripBody body(words); }, 1, test::FatalReport(text));
  };
  // The bounds themselves are tested: 30 fails for this law and 0 for the next two, since their
  // limits are exclusive. Cw may be 0, so its case needs a negative value.
  fails("ITTC_Wall Cw 0.075 Yplus 30", "ITTCWallLaw, body Hull: Yplus value out of range (y+ > 30 needed)");
  fails("Scho_Wall Yplus 0", "SchoenherrWallLaw, body Hull: Yplus value out of range (y+ > 0 needed)");
  fails("RoughWall Delta 0", "RoughWallLaw, body Hull: Delta value out of range (d > 0 needed)");
  fails("Cw_U2Wall Cw -1", "StressWallLaw, body Hull: Cw value out of range (Cw >= 0 needed)");
  fails("YplusWall Yplus 50 Roughness 0", "Hull Error: Wrong roughness data. It must be > 0.0.");
  fails("Name2 X", "BodyMesh: Wall type not defined");
  // An angle of 0.8 rad is refused here, while the wedge test further down passes 0.5 rad. The 4
  // rad of the next case is more than half a turn.
  fails("YplusWall Yplus 50 Sharp_Angle 0.8 [rad]", "Wrong Sharp Angle definition in Hull");
  fails("YplusWall Yplus 50 Line_Fix_Angle 4 [rad]", "Wrong Fix Line Angle definition in Hull");
  fails("YplusWall Yplus 50 Heat_Flux", "Old fashioned Fluvane format data file found");
  // The first limit, 1e-15, lies below the second, 1e-14, and the call stops. The iterative laws
  // above run with 2.5 and the same second value.
  EXPECT_FATAL(
      {
        StripBody body("RoughWall Delta 0.5 [m]");
        body.Law().SetLimits(1e-15, 1e-14);
      },
      1, test::FatalReport("Wrong Limits"));
  // A negative speed stops the run, unlike a zero speed in the fixed y+ law, which returns 0. The
  // expected text holds the single byte BF, so the message is matched in a one-byte encoding, not
  // as UTF-8.
  EXPECT_FATAL(
      {
        ReferenceStrip body("Scho_Wall Yplus 50", 1.0);
        body.Law().Solve(1e-6, -1.0);
      },
      1, test::FatalReport("SchoenherrWallLaw, body Hull: Wrong call to Solve(). \xBFProblem diverged?"));
}

TEST(BodySets, ClassificationByWallWord)
{
  struct Case {
    const char* words;
    WallType type;
    int wall, fixed, active, viscous;
  };
  // The four answers are not nested. A fixed-velocity wall is active and viscous yet IsWall is 0,
  // the inviscid wall is a wall without being viscous, and a flow boundary is active and nothing
  // else.
  const Case cases[] = {
      {"OutFBound", OutFBound, 0, 0, 0, 0},
      {"None_Wall", NoneWall, 0, 0, 0, 0},
      {"RoughWall Delta 0.1 [m]", RoughWall, 1, 0, 1, 1},
      {"YplusWall Yplus 50", YplusWall, 1, 0, 1, 1},
      {"DeltaWall Delta 0.1 [m]", DeltaWall, 1, 0, 1, 1},
      {"V_fixWall", VFixWall, 0, 1, 1, 1},
      {"InvisWall", InvisWall, 1, 0, 1, 0},
      {"Cw_U2Wall Cw 0.1", CwU2Wall, 1, 0, 1, 1},
      {"ITTC_Wall Cw 0.075 Yplus 50", ITTCWall, 1, 0, 1, 1},
      {"Scho_Wall Yplus 50", SchoWall, 1, 0, 1, 1},
      {"FlowBound Pressure 0 Flow 0 Flow_R 0", FlowBound, 0, 0, 1, 0},
      // The first word of the table order wins.
      {"RoughWall Delta 0.1 [m] YplusWall Yplus 50", YplusWall, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    StripBody body(c.words);
    const BodyMesh& b = body.Body(2);
    EXPECT_EQ(b.GiveWallType(), c.type) << c.words;
    EXPECT_EQ(b.IsWall(), c.wall) << c.words;
    EXPECT_EQ(b.IsVelocityFixed(), c.fixed) << c.words;
    EXPECT_EQ(b.IsActiveBoundary(), c.active) << c.words;
    EXPECT_EQ(b.IsViscousWall(), c.viscous) << c.words;
  }
  StripBody body("OutFBound");
  EXPECT_EQ(body.Body(2).GiveName(), "Hull");
  // Without the angle words the cosine keeps its initial -1, the cosine of a half turn, and the
  // fixed-line flag stays 0.
  EXPECT_EQ(body.Body(2).GiveSharpAngleCos(), -1.0);
  EXPECT_EQ(body.Body(2).GiveLineFixGiven(), 0);
  // The entries of the boundary matrix add up to the integral of 1 over the body, which is its
  // length of 100.
  EXPECT_NEAR(body.Body(2).GiveBoundaryMatrix()->SumValues(), 100.0, 1e-12);
}

TEST(BodySets, ElementOnANodeOutsideTheDomainDisappears)
{
  // Node 5 belongs to no fluid set: element 4 goes with it, element 3 stays.
  BodyDomain d(std::string(kStrip) + "5 200 0 0\n",
               FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                   BodyBlock(2, "Name Hull OutFBound", "Linear", 2, "3 1 2\n4 2 5\n"),
               {1}, 2);
  const BodyMesh& body = d.Body(2);
  EXPECT_EQ(body.GiveElements().Count(), 1);
  // Node 2 belongs to the removed element too, but it lies in the domain and element 3 still uses
  // it, so it has to stay.
  EXPECT_EQ(body.GiveNodes().Count(), 2);
  EXPECT_TRUE(body.GiveNodes().IsFree(5));
  EXPECT_FALSE(body.GiveNodes().IsFree(2));
}

TEST(BodySets, WallFrictionOfAFixedYplusWall)
{
  ReferenceStrip body("YplusWall Yplus 50", 2.0);
  FluidDomain& f = *body;
  f.Vx = 2.0;
  f.KVs = 1e-6;
  // A viscosity this small counts as none: the friction must come back as exactly 0, not as the
  // result of a division by 1e-15.
  f.KVs[static_cast<std::uint32_t>(body.Local(1))] = 1e-15;  // no friction there
  ReaVec wall(4, 0.0), friction(4, 0.0), tx(4, 0.0), ty(4, 0.0), tz(4, 0.0);
  ReaVec* const traction[3] = {&tx, &ty, &tz};
  // PrepareBoundaries has not run, so no node off the wall is known. The law then takes the wall
  // node's own speed, 2, with its fixed y+ of 50, which is why u* is 2 / u+(50) here and a solved
  // value in the next test.
  body.Body(2).CalcWallFriction(f.Vx, f.Vy, f.Vz, f.KVs, wall, friction, traction);
  const auto k = static_cast<std::uint32_t>(body.Local(2));
  const double u = 2.0 / ReichardtProfile(50.0);
  EXPECT_NEAR(friction[k], u * u / (2.0 + 1e-14), 1e-14);
  EXPECT_EQ(friction[static_cast<std::uint32_t>(body.Local(1))], 0.0);
}

// A fixed-y+ wall stands on the mesh's wall: its law reads the flow of the
// node off the wall nearest the normal (node 3 above node 1, not node 4 on
// the diagonal), along the wall, at that node's distance, and gives the
// momentum equation its shear as a traction along that flow, whatever the
// wall node's own speed.
TEST(BodySets, FixedYplusWallReadsTheFlowOffTheWall)
{
  ReferenceStrip body("YplusWall Yplus 50", 2.0);
  FluidDomain& f = *body;
  f.PrepareBoundaries();
  const auto wallNode = static_cast<std::uint32_t>(body.Local(1));
  const auto above = static_cast<std::uint32_t>(body.Local(3));
  // The slow 0.3 is a decoy: had the law read the wall node or node 4, the shear would come out
  // far below the one expected for a speed of 2.
  f.Vx = 0.3;  // the wall nodes and the diagonal's node 4
  f.Vy = 0.0;
  f.Vz = 0.0;
  f.Vx[above] = 2.0;
  f.Vy[above] = 0.7;  // across the wall: not read
  f.KVs = 1e-6;
  // Starting the coefficient at -1 shows that the 0 expected later was written and not left over.
  ReaVec wall(4, -1.0), friction(4, 0.0), tx(4, 0.0), ty(4, 0.0), tz(4, 0.0);
  ReaVec* const traction[3] = {&tx, &ty, &tz};
  body.Body(2).CalcWallFriction(f.Vx, f.Vy, f.Vz, f.KVs, wall, friction, traction);
  // U / u* = u+(y u* / nu) at y = 1, U = 2.
  const double shear = tx[wallNode];
  // The traction's length is u*^2 and it points along +x, so its x component alone gives u*.
  const double ustar = std::sqrt(shear);
  EXPECT_NEAR(2.0 / ustar / ReichardtProfile(ustar / 1e-6), 1.0, 1e-4);
  EXPECT_EQ(ty[wallNode], 0.0);
  EXPECT_EQ(wall[wallNode], 0.0);
  // The friction coefficient is the shear divided by the wall node's own speed of 0.3, although
  // the law solved for the speed 2 above it. Roughly, a shear of 0.004 gives a coefficient of
  // 0.013.
  EXPECT_NEAR(friction[wallNode] * 0.3, shear, 1e-12 * shear);
  // The wall nodes' distances stay the mesh's.
  ReaVec u(4, 0.1), nu(4, 1e-6), distance(4, -1.0);
  body.Body(2).SetWallDistance(distance, u, nu);
  EXPECT_EQ(distance[wallNode], -1.0);
}

// The momentum wall term of every law carries the law's own shear u*^2, on
// the boundaries a run prepares (normals, nodes off the wall): the profile
// laws read the flow off the wall and give u*^2 as a traction along it, with
// no coefficient on the wall node's velocity; the friction laws give the
// coefficient f = u*^2 / |u| on it. Either way f |u| is the shear, the
// square of the u* the law solved for (Cw U^2 = 0.01 for the stress law).
TEST(BodySets, MomentumWallTermIsTheLawsShear)
{
  const struct {
    const char* law;
    bool traction;
    double shear;  // 0: the law's own u*^2
  } cases[] = {{"YplusWall Yplus 50", true, 0.0},
               {"DeltaWall Delta 0.01 [m]", true, 0.0},
               {"RoughWall Delta 0.01 [m] Roughness 0.001 [m]", true, 0.0},
               {"ITTC_Wall Cw 0.075 Yplus 50", false, 0.0},
               {"Scho_Wall Yplus 50", false, 0.0},
               {"Cw_U2Wall Cw 0.0025", false, 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.law);
    ReferenceStrip body(c.law, 2.0);
    FluidDomain& f = *body;
    f.PrepareBoundaries();
    f.Vx = 2.0;
    f.Vy = 0.0;
    f.Vz = 0.0;
    f.KVs = 1e-6;
    ReaVec wall(4, -1.0), friction(4, 0.0), tx(4, 0.0), ty(4, 0.0), tz(4, 0.0);
    ReaVec* const traction[3] = {&tx, &ty, &tz};
    body.Body(2).CalcWallFriction(f.Vx, f.Vy, f.Vz, f.KVs, wall, friction, traction);
    const auto k = static_cast<std::uint32_t>(body.Local(2));
    // Both wall nodes see the same flow: the law's last u* is theirs.
    const double ustar = body.Law().GiveLastFrictionVelocity();
    const double shear = c.shear > 0.0 ? c.shear : ustar * ustar;
    // Guards the comparisons below, which would also hold if shear and friction were both zero.
    EXPECT_GT(shear, 1e-6);
    EXPECT_NEAR(friction[k] * 2.0, shear, 1e-12 * shear);
    EXPECT_EQ(ty[k], 0.0);
    if (c.traction) {
      EXPECT_EQ(wall[k], 0.0);
      EXPECT_NEAR(tx[k], shear, 1e-12 * shear);
    } else {
      // Compared exactly because the two vectors must hold the same coefficient, f = u*^2 / |u|,
      // with nothing added as a traction.
      EXPECT_EQ(wall[k], friction[k]);
      EXPECT_EQ(tx[k], 0.0);
    }
  }
}

TEST(BodySets, WallValuesAndBoundaryOperators)
{
  StripBody body("YplusWall Yplus 50");
  FluidDomain& f = *body;
  const auto one = static_cast<std::uint32_t>(body.Local(1));
  const auto two = static_cast<std::uint32_t>(body.Local(2));
  ReaVec u(4, 0.1), nu(4, 1e-6), distance(4, -1.0);
  StripBody ittc("ITTC_Wall Cw 0.075 Yplus 50");
  // The second strip has the same nodes and sets, so body.Local serves for its results too. Its
  // distance is y = y+ nu / u* = 50 x 1e-6 / 0.1 = 5e-4; node 3 is not on the body and keeps its
  // -1.
  ittc.Body(2).SetWallDistance(distance, u, nu);
  EXPECT_DOUBLE_EQ(distance[one], 50.0 * 1e-6 / (0.1 + 1e-14));
  EXPECT_EQ(distance[static_cast<std::uint32_t>(body.Local(3))], -1.0);
  ReaVec k(4, -1.0), epsilon(4, -1.0), empty;
  // Marks k as prescribed at node 2, so the wall value must not overwrite it there, while epsilon
  // is still set at that node. The empty vectors passed below belong to variables that are not in
  // use and must be skipped.
  f.FixedKE.Set(body.Local(2));
  body.Body(2).SetWallTurbulence(epsilon, k, empty, empty, empty, u, nu);
  // k = u*^2 / sqrt(0.09) = 0.01 / 0.3 = 0.0333, and epsilon = u*^4 / (nu y+ 0.41) = 1e-4 /
  // 2.05e-5 = 4.88. The added 1e-14 keeps both above zero.
  EXPECT_DOUBLE_EQ(k[one], 0.01 / std::sqrt(0.09) + 1e-14);
  EXPECT_EQ(k[two], -1.0);  // k prescribed there
  const double n = 1e-6 + 1e-14;
  EXPECT_DOUBLE_EQ(epsilon[two], 1e-4 / (n * 50.0 * 0.41) + 1e-14);
  // B: a length of 100 shared by the two nodes; smoothing keeps a constant.
  ReaVec ones(4, 1.0), y(4, 0.0), work(4, 0.0);
  body.Body(2).MultiplyBoundary(ones, y);
  EXPECT_NEAR(y[one], 50.0, 1e-12);
  EXPECT_NEAR(y[two], 50.0, 1e-12);
  ReaVec x(4, 3.0);
  body.Body(2).SmoothOnBoundary(x, work);
  EXPECT_NEAR(x[one], 3.0, 1e-14);
  ReaVec tau(4, 0.0), a(4, 2.0), b(4, 0.5);
  body.Body(2).CalcWallTau(tau, a, b, ones);
  EXPECT_EQ(tau[one], 2.0);
}

TEST(BodySets, HeatFluxAddsTheBoundaryProduct)
{
  // The set is written out by hand because the property functions have to stand between its header
  // line and its elements.
  const auto flux = [](const std::string& value) {
    return BodyDomain(kStrip,
                      FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 4 3\n") +
                          "Set 2 Type Body Name Hull OutFBound ElmType Linear NNode 2;\n"
                          "PhysicalPropertiesFunctions;\nFunction HeatFlux \"" +
                          value + "\" [Kg/s3];\nEndPhysicalPropertiesFunctions;\nElements\n3 1 2\nEnd Elements\n",
                      {1}, 2);
  };
  const auto rhs = [](BodyDomain& d) {
    // The result starts at 1, so the test can tell adding from overwriting: node 1 ends at 1 + 2 x
    // 50 = 101, and node 3, off the body, stays at 1.
    ReaVec work(4, 0.0), result(4, 1.0);
    d.Body(2).AddHeatFlux(work, result);
    return result;
  };
  BodyDomain two = flux("2");
  const ReaVec doubled = rhs(two);
  EXPECT_NEAR(doubled[static_cast<std::uint32_t>(two.Local(1))], 1.0 + 2.0 * 50.0, 1e-12);
  EXPECT_EQ(doubled[static_cast<std::uint32_t>(two.Local(3))], 1.0);
  BodyDomain tiny = flux("1e-15");
  // A flux of 1e-15 over a share of 50 would add 5e-14, which a double near 1 can still show.
  // Exact equality therefore means that so small a flux is skipped.
  EXPECT_EQ(rhs(tiny)[static_cast<std::uint32_t>(tiny.Local(1))], 1.0);
}

// A ring of 32 segments: inner nodes 1-32 on r = 1, outer 33-64 on r = 2,
// fluid between them; the inner circle, clockwise, is the body.
std::string RingNodes()
{
  std::ostringstream out;
  // Seventeen digits carry a double through text unchanged; the default six would spoil the 1e-12
  // tolerances on the normals.
  out.precision(17);
  for (int i = 0; i < 64; ++i) {
    // The remainder gives both circles the same angles, so node 33 lies straight outside node 1.
    const double t = 2.0 * M_PI * (i % 32) / 32.0;
    const double r = i < 32 ? 1.0 : 2.0;
    out << i + 1 << ' ' << r * std::cos(t) << ' ' << r * std::sin(t) << " 0\n";
  }
  return out.str();
}

std::string RingSets(const std::string& words)
{
  std::ostringstream fluid, body;
  for (int i = 1; i <= 32; ++i) {
    // Wraps 32 back to 1 to close the ring.
    const int next = i % 32 + 1;
    // Each gap between the circles is split into two counterclockwise triangles; for i = 1 they
    // are 1 33 2 and 2 33 34.
    fluid << 2 * i - 1 << ' ' << i << ' ' << i + 32 << ' ' << next << '\n';
    fluid << 2 * i << ' ' << next << ' ' << i + 32 << ' ' << next + 32 << '\n';
    // Running from next to i makes the circle clockwise, and that order sets the side of the
    // normal: it points left of the segment, here away from the centre. Numbers 101 to 132 keep
    // clear of the triangles' 1 to 64.
    body << 100 + i << ' ' << next << ' ' << i << '\n';
  }
  return FluidBlock(1, "Triangle", 3, fluid.str()) + BodyBlock(2, "Name Hull " + words, "Linear", 2, body.str());
}

TEST(Normals, CircleHoleGivesRadialNormalsIntoTheFluid)
{
  BodyDomain d(RingNodes(), RingSets("OutFBound"), {1, 2}, 2);
  d.CalcNormals();
  for (int g = 1; g <= 32; ++g) {
    const Node& node = *d.geometry.Get(g);
    const ReaVec& n = *d->NormalToSurface.Get(d.Local(g));
    // On a circle of radius 1 about the origin the outward unit normal equals the node's own
    // coordinates.
    EXPECT_NEAR(n[1], node[1], 1e-12) << g;
    EXPECT_NEAR(n[2], node[2], 1e-12) << g;
    EXPECT_EQ(n[3], 0.0);
  }
  EXPECT_TRUE(d->CornerNodes.IsEmpty());
  d->ClearBodyNormals();
  // Clearing sets the normal to zero but keeps its entry, so the node can still be looked up.
  EXPECT_EQ(d->NormalToSurface.Get(d.Local(5))->Norm(), 0.0);
}

TEST(Normals, SegmentsFoldingBackMarkASharpNode)
{
  // A thin wedge with its tip at node 2.
  BodyDomain d("1 0 0 0\n2 1 0 0\n3 0 -0.1 0\n",
               FluidBlock(1, "Triangle", 3, "1 1 3 2\n") +
                   BodyBlock(2, "Name Hull OutFBound Sharp_Angle 0.5 [rad]", "Linear", 2, "2 1 2\n3 2 3\n"),
               {1}, 2);
  d->CalcNormals2D();
  EXPECT_EQ(d->CornerNodes.Test(d.Local(2)), 1);
  EXPECT_EQ(d->CornerNodes.Test(d.Local(1)), 0);
  const ReaVec& n = *d->NormalToSurface.Get(d.Local(2));
  const double g = std::hypot(1.0, 0.1);
  // Segment 1-2 has the normal (0, 1). That of 2-3 points almost the opposite way and is turned to
  // the same side before it is added, giving (-0.1/g, 1 + 1/g), about (-0.0995, 1.995). The sum is
  // not scaled to unit length.
  EXPECT_NEAR(n[1], -0.1 / g, 1e-14);
  EXPECT_NEAR(n[2], 1.0 + 1.0 / g, 1e-14);
}

TEST(Normals, QuadrilateralFaceTakesItsFirstThreeNodes)
{
  BodyDomain d("1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0.5\n5 0 0 1\n",
               FluidBlock(1, "Tetrahedra", 4, "1 1 2 3 5\n2 1 3 4 5\n") +
                   BodyBlock(2, "Name Hull OutFBound", "Quadrilateral", 4, "3 1 2 3 4\n"),
               {1});
  d.CalcNormals();
  for (int g = 1; g <= 4; ++g) {
    // Node 4 is lifted to z = 0.5, out of the plane of the other three, yet it gets the same (0,
    // 0, 1) normal as they do.
    const ReaVec& n = *d->NormalToSurface.Get(d.Local(g));
    EXPECT_NEAR(n[1], 0.0, 1e-15);
    EXPECT_NEAR(n[2], 0.0, 1e-15);
    EXPECT_NEAR(n[3], 1.0, 1e-15);
  }
}

TEST(Normals, ZeroLengthSegmentStops)
{
  // Segment 3 joins nodes 2 and 3, which both lie at (1, 0), so it has no direction to take a
  // normal from.
  EXPECT_FATAL(
      {
        BodyDomain d("1 0 0 0\n2 1 0 0\n3 1 0 0\n4 0 1 0\n",
                     FluidBlock(1, "Triangle", 3, "1 1 2 4\n2 1 3 4\n") +
                         BodyBlock(2, "Name Hull OutFBound", "Linear", 2, "3 2 3\n"),
                     {1}, 2);
        d->CalcNormals2D();
      },
      1, test::FatalReport("Null normal vector found. Check normal orientation in Body Hull geometry."));
}

struct Cube : BodyDomain {
  explicit Cube(const std::string& words = "Name Hull OutFBound")
      : BodyDomain(kCubeNodes,
                   FluidBlock(1, "Tetrahedra", 4, kCubeTetrahedra) + BodyBlock(2, words, "Triangle", 3, kCubeFaces),
                   {1, 2})
  {
    domain->Dn = 1000.0;
    CalcNormals();
  }
  // As a member it is built after the base class has read the domain but before the constructor's
  // body runs, so the pool exists when CalcNormals is called.
  RunPool pool{1 << 20};
};

TEST(Forces, ConstantPressureOnClosedBodiesGivesNoForce)
{
  {
    BodyDomain d(RingNodes(), RingSets("OutFBound"), {1, 2}, 2);
    ReaVec p(64, 7.0), zero(64, 0.0);
    d.Body(2).IntegrateWallForces(d->Dn, p, zero, zero, zero, zero);
    // The tolerance scales with pressure times perimeter, 7 x 2 pi; the cube below uses its
    // surface of 6 in the same way.
    EXPECT_LT(d.Body(2).GivePressureForce().Norm(), 1e-12 * 7.0 * 2.0 * M_PI);
  }
  Cube cube;
  ReaVec p(8, 7.0), zero(8, 0.0), shear(8, 0.0);
  cube.Body(2).IntegrateWallForces(cube->Dn, p, zero, shear, shear, shear);
  EXPECT_LT(cube.Body(2).GivePressureForce().Norm(), 1e-12 * 7.0 * 6.0);
  EXPECT_EQ(cube.Body(2).GiveViscousForce().Norm(), 0.0);
}

// The cube under gravity -9.81 along z, pressure origin (0, 0, 1).
struct GravityCube : Cube {
  GravityCube()
  {
    run.gravity[3] = -9.81;
    run.pressureOrigin = ReaVec(3, 0.0);
    run.pressureOrigin[3] = 1.0;
    run.pressureOriginGiven = 1;
  }
};

TEST(Forces, SubmergedBoxCarriesItsBuoyancy)
{
  GravityCube cube;
  // Moving the bodies also integrates their loads, which fills the extra force and moment read
  // below.
  cube->MoveBodies();
  const BodyMesh& body = cube.Body(2);
  // Outward faces: the hydrostatic load rho V g, along g, no moment about
  // the centroid.
  const ReaVec& fh = body.GiveExtraForce();
  // The volume is 1, so the load is 1000 x 9.81 = 9810. It points down because it is the load of
  // the body on the fluid, the reverse of the lift on the body. Divided by 9.81 it gives the
  // displaced mass of 1000.
  EXPECT_NEAR(fh[3], -1000.0 * 9.81, 1e-12 * 9810.0);
  EXPECT_NEAR(std::hypot(fh[1], fh[2]), 0.0, 1e-12 * 9810.0);
  EXPECT_LT(body.GiveExtraMoment().Norm(), 1e-12 * 9810.0);
  EXPECT_NEAR(cube.Body(2).CalcDisplacedMass(), 1000.0, 1e-9);
}

TEST(Forces, NodeSharedByTwoBodiesCarriesTheDensityOnce)
{
  BodyDomain d(kCubeNodes,
               FluidBlock(1, "Tetrahedra", 4, kCubeTetrahedra) +
                   BodyBlock(2, "Name Bottom OutFBound", "Triangle", 3, "11 1 3 2\n12 1 4 3\n") +
                   BodyBlock(3, "Name Side OutFBound", "Triangle", 3, "15 1 2 6\n16 1 6 5\n"),
               {1, 2});
  // There is no Cube here to own a pool, so the allocator is set up by hand.
  AllocInit(1 << 20);
  d.CalcNormals();
  d->Dn = 1000.0;
  d->Pr = 3.0;
  d->CalcNodalForces();
  // Nodes 1 and 2 lie on the edge shared by both bodies. Density times pressure is 1000 x 3 =
  // 3000; multiplying again for the second body would give 3000000.
  EXPECT_EQ(d->Work1[static_cast<std::uint32_t>(d.Local(1))], 3000.0);
  EXPECT_EQ(d->Work1[static_cast<std::uint32_t>(d.Local(2))], 3000.0);
}

TEST(Forces, ForceRecordShowsTheNegatedLoads)
{
  Cube cube("Name Hull None_Wall");
  ReaVec p(8, 0.0), zero(8, 0.0);
  // Pressure at a single corner leaves the faces unbalanced, so the pressure force and moment are
  // not trivially zero.
  p[static_cast<std::uint32_t>(cube.Local(1))] = 12.0;
  ReaVec shear(8, 0.5);
  cube.Body(2).IntegrateWallForces(cube->Dn, p, zero, shear, zero, zero);
  std::ostringstream out;
  cube.Body(2).WriteForces(out);
  const std::string text = out.str();
  ASSERT_EQ(text.rfind("\"Hull\"\t", 0), 0u);
  // The quoted name and its tab take 7 characters; after them come twelve numbers, four vectors of
  // three.
  std::istringstream in(text.substr(7));
  std::vector<double> values;
  for (double v; in >> v;)
    values.push_back(v);
  ASSERT_EQ(values.size(), 12u);
  const ReaVec* loads[] = {&cube.Body(2).GivePressureForce(), &cube.Body(2).GivePressureMoment(),
                           &cube.Body(2).GiveViscousForce(), &cube.Body(2).GiveViscousMoment()};
  // The tolerance is relative and loose because the values have been through printed text with few
  // digits.
  for (int v = 0; v < 4; ++v)
    for (std::uint32_t c = 1; c <= 3; ++c)
      EXPECT_NEAR(values[static_cast<std::size_t>(3 * v) + c - 1], -(*loads[v])[c],
                  1e-5 * (1.0 + std::fabs((*loads[v])[c])));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 13);
  // The default cube is an outflow boundary, for which no record is written.
  Cube outflow;
  std::ostringstream none;
  outflow.Body(2).WriteForces(none);
  EXPECT_EQ(none.str(), "");
}

TEST(Forces, BodyForceInstructionsGiveTheNegatedLoads)
{
  Cube cube("Name Hull None_Wall");
  ReaVec p(8, 0.0), zero(8, 0.0), shear(8, 0.5);
  p[static_cast<std::uint32_t>(cube.Local(1))] = 12.0;
  cube.Body(2).IntegrateWallForces(cube->Dn, p, zero, shear, zero, zero);
  TotalDomain total(cube.domain.get(), nullptr, nullptr, nullptr, cube.run);
  total.InitData();
  // The order differs from that of the written record: both forces come first here, then both
  // moments. It has to follow the opcodes, which run without gaps from Pfx to Vmz, so k = 4 means
  // loads[1], component 2, the viscous force along y.
  const ReaVec* loads[] = {&cube.Body(2).GivePressureForce(), &cube.Body(2).GiveViscousForce(),
                           &cube.Body(2).GivePressureMoment(), &cube.Body(2).GiveViscousMoment()};
  for (int op = opcode::Pfx; op <= opcode::Vmz; ++op) {
    const int k = op - opcode::Pfx;
    // The body is found although its name is given in lower case; an unknown name stops the run.
    EXPECT_EQ(GlobalInfoFunction(BodyForceInstruction(op, "hull"), 0, 0, 0, 0, "F", cube.run),
              -(*loads[k / 3])[static_cast<std::uint32_t>(k % 3 + 1)])
        << op;
  }
  EXPECT_FATAL(GlobalInfoFunction(BodyForceInstruction(opcode::Pfx, "Keel"), 0, 0, 0, 0, "F", cube.run), 1,
               test::FatalReport("Function F error: Unknown body Keel.\n\tCheck spelling."));
}

TEST(Forces, NodalPressureIntegralAndItsCentre)
{
  GravityCube cube;
  // q = 1 at the bottom nodes: the bottom face carries (0, 0, -1), the
  // side faces cancel, and the gravity-weighted centre is the bottom's.
  ReaVec q(8, 0.0);
  for (int g : {1, 2, 3, 4})
    q[static_cast<std::uint32_t>(cube.Local(g))] = 1.0;
  cube.Body(2).IntegrateNodalPressure(cube->Dn, q);
  const BodyMesh& body = cube.Body(2);
  const double force[3] = {0.0, 0.0, -1.0}, centre[3] = {0.0, 0.0, -0.5};
  for (std::uint32_t c = 1; c <= 3; ++c) {
    EXPECT_NEAR(body.GiveWallForce()[c], force[c - 1], 1e-12) << c;
    EXPECT_NEAR(body.GiveWallPoint()[c], centre[c - 1], 1e-12) << c;
  }
}

TEST(WallForces, ViscousTractionOfALinearShearFlow)
{
  // u = (y, 0): grad u + grad u^T has 1 off the diagonal, so the traction
  // on the bottom wall (normal +y into the fluid) is (nu, 0).
  StripBody body("None_Wall");
  FluidDomain& f = *body;
  body.CalcNormals();
  for (int g = 1; g <= 4; ++g)
    f.Vx[static_cast<std::uint32_t>(body.Local(g))] = g <= 2 ? 0.0 : 1.0;
  f.KVs = 1e-3;
  // tz starts at 1 so that the 0 expected below proves it is written in a plane domain too.
  double tx = 0.0, ty = 0.0, tz = 1.0;
  f.GiveVelocityGradient(body.Local(2), tx, ty, tz);
  EXPECT_NEAR(tx, 1e-3, 1e-15);
  EXPECT_NEAR(ty, 0.0, 1e-15);
  EXPECT_EQ(tz, 0.0);
  const Matrix g = f.GiveVelocityGradientMatrix(body.Local(1));
  EXPECT_EQ(g.Rows(), 2);
  // Rows are velocity components and columns directions: entry (1, 2) is du/dy, which is 1 for a
  // speed going from 0 to 1 over a height of 1.
  EXPECT_NEAR(g(1, 2), 1.0, 1e-14);
  EXPECT_NEAR(g(1, 1), 0.0, 1e-14);
  EXPECT_NEAR(g(2, 1), 0.0, 1e-14);
}

TEST(WallForces, OutflowRemovesOnlyOutgoingVelocity)
{
  StripBody body("OutFBound");
  body.CalcNormals();  // normal (0, 1)
  FluidDomain& f = *body;
  const auto one = static_cast<std::uint32_t>(body.Local(1));
  const auto two = static_cast<std::uint32_t>(body.Local(2));
  f.Vx[one] = 1.0;
  f.Vy[one] = 2.0;
  f.Vx[two] = 1.0;
  f.Vy[two] = -2.0;
  // The component along the normal is taken out where it is positive, as the 2 at node 1, with the
  // tangential velocity kept. At node 2 it is negative and stays as it was.
  body.Body(2).ApplyOutflow(f.Vx, f.Vy, f.Vz);
  EXPECT_EQ(f.Vx[one], 1.0);
  EXPECT_EQ(f.Vy[one], 0.0);
  EXPECT_EQ(f.Vy[two], -2.0);
}

TEST(WallForces, FixedWallShearUnderMeshMotionUsesTheFluidVelocity)
{
  Cube cube("Name Hull YplusWall Yplus 50");
  FluidDomain& f = *cube;
  f.EquationFlags[12] = 1;
  f.Vx = 2.0;
  f.WallCoefficient = 0.01;
  cube.run.giveWallLawForces = 1;
  f.CalcNodalForces();
  // The shear is minus density times coefficient times fluid velocity, -1000 x 0.01 x 2 = -20. The
  // cube's surface is closed, so its eight nodes all lie on the body and carry the same value.
  for (int g = 1; g <= 8; ++g)
    EXPECT_DOUBLE_EQ(f.WorkX[static_cast<std::uint32_t>(cube.Local(g))], -20.0) << g;
}

}  // namespace
}  // namespace fluvane
