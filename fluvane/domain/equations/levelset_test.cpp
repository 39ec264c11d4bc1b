/*
 * Checks the level-set operations on inputs whose exact result is known, such as signed distances
 * in y, constant fields and a fluid at rest. Most cases build a small triangulated channel, fill
 * nodal fields from functions of y and call the domain's methods, which pass a view of its
 * matrices and fields to the free functions. One case builds that view by hand on a three-node
 * chain, so the volume correction is tested without a domain. Fields are indexed by local node
 * number, so grid positions are converted through Local first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/equations/levelset.h"
#include "fluvane/domain/equations/nodechain_testing.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {
namespace {

// [0, 2] x [0, 1] in 16 x 8 squares cut into triangles, the lines along
// y = 0 and y = 1 two wall bodies.
struct Channel {
  // The squares have sides of 0.125, so the node rows lie at y = 0, 0.125, ..., 1, each with 17
  // nodes.
  static constexpr int nx = 16, ny = 8;
  static int Id(int i, int j) { return Grid().Id(i, j); }
  static const test::TriangleGrid& Grid()
  {
    static const test::TriangleGrid grid(nx, ny, 2.0, 1.0);
    return grid;
  }
  static std::string Sets()
  {
    return test::FluidBlock(1, "Triangle", 3, Grid().fluid) +
           test::BodyBlock(2, "Name Bottom InvisWall", "Linear", 2, Grid().bottom) +
           test::BodyBlock(3, "Name Top InvisWall", "Linear", 2, Grid().top);
  }

  Channel() : domain(Grid().nodes, Sets(), {1, 2, 4}, 2)
  {
    // The verbosity is changed only while the boundaries are prepared and then put back, so other
    // tests see the setting they started with.
    const int verbosity = Verbosity();
    SetVerbosity(2);
    domain->PrepareBoundaries();
    SetVerbosity(verbosity);
  }
  double Y(std::uint32_t local) { return (*domain->GiveNode(static_cast<int>(local), 0))[2]; }
  void Fill(ReaVec& v, double (*f)(double y))
  {
    for (std::uint32_t i = 1; i <= v.Length(); ++i)
      v[i] = f(Y(i));
  }

  test::BodyDomain domain;
};

TEST(LevelSet, SignedDistanceIsKeptByRedistancingAndBandIsRebuilt)
{
  Channel c;
  FluidDomain& d = *c.domain;
  // The gradient already has norm 1, so away from the held walls there is nothing to correct.
  c.Fill(d.Ps, [](double y) { return y - 0.5; });
  d.Ps_ = d.Ps;
  d.RedistancePseudoconcentration();
  int band = 0;
  for (std::uint32_t i = 1; i <= d.Ps.Length(); ++i) {
    EXPECT_NEAR(d.Ps[i], c.Y(i) - 0.5, 1e-12) << i;
    EXPECT_EQ(d.PsWork.Test(static_cast<int>(i)), std::abs(d.Ps[i]) < 0.1 ? 1 : 0) << i;
    band += d.PsWork.Test(static_cast<int>(i));
  }
  // The next rows have |psi| = 0.125, outside the band of 0.1, which leaves the 17 nodes of the
  // middle row.
  EXPECT_EQ(band, Channel::nx + 1);  // the row y = 0.5
  EXPECT_EQ(c.domain.run.psedLength, 0.1);
}

TEST(LevelSet, WallAndFixedNodesKeepTheirValues)
{
  Channel c;
  FluidDomain& d = *c.domain;
  // The slope 6 (y - 0.4) is not 1 in general, so the sweeps have to move free nodes.
  c.Fill(d.Ps, [](double y) { return 3.0 * (y - 0.4) * (y - 0.4); });
  d.Ps_ = d.Ps;
  const int fixed = Channel::Id(5, 4);
  d.FixedPs.Set(c.domain.Local(fixed));
  // Only the previous field gets the 7, so finding it in Ps shows that the reset reads Ps_ and not
  // the starting value.
  d.Ps_[static_cast<std::uint32_t>(c.domain.Local(fixed))] = 7.0;
  const ReaVec before = d.Ps;
  d.RedistancePseudoconcentration();
  int moved = 0;
  for (std::uint32_t i = 1; i <= d.Ps.Length(); ++i) {
    if (d.WallNodes.Test(static_cast<int>(i))) {
      EXPECT_EQ(d.Ps[i], before[i]) << i;
    }
    moved += d.Ps[i] != before[i];
  }
  EXPECT_GT(moved, 0);
  EXPECT_EQ(d.Ps[static_cast<std::uint32_t>(c.domain.Local(fixed))], 7.0);
}

TEST(LevelSet, VolumeCorrectionAtRestRestoresTheVolume)
{
  Channel c;
  FluidDomain& d = *c.domain;
  ReaVec previous(d.Ps.Length()), phi(d.Ps.Length());
  c.Fill(previous, [](double y) { return y; });
  phi = previous;
  // Raises six nodes of the row y = 0.5. The bounds of 10 and -10 are far away, so no correction
  // is clipped.
  for (int i = 3; i < 9; ++i)
    phi[static_cast<std::uint32_t>(c.domain.Local(Channel::Id(i, 4)))] += 0.05;
  const double tolerance = 1e-6;
  EXPECT_EQ(d.CorrectVolumeConservation(previous, phi, 10.0, -10.0, tolerance, 10), 0);
  const double w = ReaVec::Dot(d.LumpedMass, previous);
  EXPECT_NEAR(ReaVec::Dot(d.LumpedMass, phi), w, tolerance * w);

  // An inflow with no change of the field: nothing to distribute the
  // volume error over (no division by 0), the field is left alone.
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    d.Vx[i] = (*d.GiveNode(static_cast<int>(i), 0))[1];
  // The speed is 2 at x = 2 and 0 at x = 0, and the field y + 1 averages 1.5 over the height, so
  // the flux term is 0.1 x 2 x 1.5 = 0.3, far above the tolerance.
  d.DtTheta = 0.1;
  previous += 1.0;
  phi = previous;
  EXPECT_EQ(d.CorrectVolumeConservation(previous, phi, 10.0, -10.0, tolerance, 10), -1);
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    EXPECT_EQ(phi[i], previous[i]) << i;
}

// The volume correction on a view of its own, no domain: the three-node
// chain at rest. phi = previous + (0, 0.6, 0) carries the volume 0.6 too
// much; the correction moves each node by its share |phi (M |phi -
// previous|)| of it, so without bounds one round restores the volume, and
// with the lower bound 0.9 the ends stop there and the middle takes the
// rest.
TEST(LevelSet, VolumeCorrectionOnAThreeNodeView)
{
  test::NodeChain chain;
  const auto Values = test::NodeChain::Values;
  const ReaVec h = Values({1, 1, 1}), rest = Values({0, 0, 0}), none{};
  const Plex<Node> nodes(1, "Nodes");
  const IntVec numbers(3, 0);
  RunState run{};
  // Two dimensions keep the flux loop away from the third gradient, which is null in the view.
  run.spaceDimension = 2;
  const auto view = [&](const ReaVec& u) {
    return LevelSetView{3,
                        &chain.pattern,
                        nodes,
                        &numbers,
                        {&chain.convection, &chain.convection, nullptr},
                        &chain.mass,
                        &chain.laplacian,
                        chain.lumped,
                        chain.inverse,
                        h,
                        {&u, &u, &u},
                        0.5,
                        run};
  };
  const ReaVec previous = Values({1, 1, 1});
  const double tolerance = 1e-9, volume = ReaVec::Dot(chain.lumped, previous);
  for (double lower : {-10.0, 0.9}) {
    SCOPED_TRACE(testing::Message() << "lower " << lower);
    // The lumped volumes are 0.5, 1 and 0.5, and M spreads the change to (0.1, 0.4, 0.1). Times
    // phi the shares are 0.1, 0.64 and 0.1, so a = 0.6 / 0.84. One round gives about 0.857 at the
    // ends and 1.143 in the middle; a lower bound of 0.9 stops the ends and needs further rounds.
    ReaVec phi = Values({1, 1.6, 1});
    EXPECT_EQ(CorrectVolumeConservation(view(rest), previous, phi, 10.0, lower, tolerance, 100), 0);
    EXPECT_NEAR(ReaVec::Dot(chain.lumped, phi), volume, tolerance * volume);
    EXPECT_GE(phi[1], lower == 0.9 ? 0.9 : 0.0);
    EXPECT_DOUBLE_EQ(phi[1], phi[3]);
  }
  // The ends reach the bound, the middle node takes 2 - 0.9 = 1.1.
  ReaVec phi = Values({1, 1.6, 1});
  CorrectVolumeConservation(view(rest), previous, phi, 10.0, 0.9, tolerance, 100);
  EXPECT_EQ(phi[1], 0.9);
  EXPECT_NEAR(phi[2], 1.1, 1e-8);
  // Without a velocity there is no inflow to conserve against.
  EXPECT_EQ(CorrectVolumeConservation(view(none), previous, phi, 10.0, 0.9, tolerance, 100), -1);
}

TEST(LevelSet, ReinitialisationRestoresTheDistanceAwayFromTheFront)
{
  Channel c;
  FluidDomain& d = *c.domain;
  ReaVec phi(d.Ps.Length());
  // Rows 0.25 or more from the middle are stretched fivefold. The seeds are the row y = 0.375,
  // whose value -0.125 is already right, and the march rebuilds the others from it.
  c.Fill(phi, [](double y) { return std::abs(y - 0.5) > 0.2 ? 5.0 * (y - 0.5) : y - 0.5; });
  d.SolveReinitialisation(phi);
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    EXPECT_NEAR(phi[i], c.Y(i) - 0.5, 1e-12) << i;
}

TEST(LevelSet, CurvatureIsZeroWhereTheGradientVanishes)
{
  Channel c;
  FluidDomain& d = *c.domain;
  // Gradient sums of a constant are at most rounding noise below 1e-14, which the cutoff turns
  // into a zero normal, hence the exact comparison with 0.
  ReaVec phi(d.Ps.Length(), 2.0);
  EXPECT_EQ(d.CalcCurvature(phi), 1);
  ASSERT_EQ(d.Curvature.Length(), phi.Length());
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    EXPECT_EQ(d.Curvature[i], 0.0) << i;
}

TEST(LevelSet, TransportAtRestKeepsTheFields)
{
  Channel c;
  FluidDomain& d = *c.domain;
  AllocInit(1 << 20);
  d.ConvectionDiffusionSolver = std::make_unique<Solver>(Solver::BiConjugateGradient, 1e-12, 2000, "cd");
  d.Dt = d.DtTheta = 0.1;
  d.InvDt = d.InvDtTheta = 10.0;
  // The energy step multiplies by the convective matrix, so it must exist even at rest.
  d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
  c.Fill(d.Ps_, [](double y) { return y - 0.5; });
  // Starting from 0 shows that the result comes from the solve: without velocity the equation
  // reduces to M psi = M psi^n.
  d.Ps = 0.0;
  d.SolvePseudoconcentration();
  for (std::uint32_t i = 1; i <= d.Ps.Length(); ++i)
    EXPECT_NEAR(d.Ps[i], c.Y(i) - 0.5, 1e-9) << i;
  d.EN.Resize(d.Ps.Length(), 0.0);
  d.EN_.Resize(d.Ps.Length(), 0.0);
  d.FixedEN.Resize(d.Ps.Length());
  d.SolveEnergy();
  // A zero field stays zero in the solve, and the floor then lifts it to exactly 1e-14.
  for (std::uint32_t i = 1; i <= d.EN.Length(); ++i)
    EXPECT_EQ(d.EN[i], 1e-14) << i;
}

}  // namespace
}  // namespace fluvane
