#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "strakon/solvers/models_testing.h"
#include "strakon/solvers/profileorder.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {
namespace {

struct Outcome {
  ReaVec u;
  double reaction[2];
  ReaVec product;
  ReaVec frequencies;
  std::vector<ReaVec> modes;
};

// Holds the corner (0, 0), loads the far corner, solves; the product of
// the assembled matrix and the natural modes come from a fresh matrix.
Outcome Solve(const Membrane& m, SkyMatriu::Ordering ordering, int64_t& given, int64_t& positions)
{
  const int32_t n = m.Equations();
  Outcome o;
  const int32_t held = m.Node(0, 0);
  const int32_t loaded = m.Node(m.nx - 1, m.ny - 1);
  SkyMatriu product(n, ordering);
  m.Assemble(product);
  ReaVec x(n);
  for (int32_t i = 0; i < n; ++i)
    x[i] = std::sin(0.3 * i);
  o.product = ReaVec(n);
  product.MultiplyVector(o.product, x);

  SkyMatriu s(n, ordering);
  m.Assemble(s);
  given = s.GivenPositions();
  positions = s.Positions();
  o.u = ReaVec(n);
  o.u = 0.0;
  o.u[2 * loaded - 2] = 1.0;
  o.u[2 * loaded - 1] = -0.5;
  s.EnterPrescribedValue(2 * held - 1, 0.0, o.u);
  s.EnterPrescribedValue(2 * held, 0.0, o.u);
  EXPECT_EQ(s.Solve(o.u, nullptr), 0);
  for (int d = 0; d < 2; ++d)
    o.reaction[d] = s.RowTimesVector(2 * held - 1 + d, o.u);

  SkyMatriu k(n, ordering);
  m.Assemble(k);
  ReaVec lumped(n);
  lumped = 1.0;
  k.FixDegree(2 * held - 1);
  k.FixDegree(2 * held);
  const int32_t p = 3;
  o.frequencies = ReaVec(p);
  o.modes.assign(p, ReaVec(n));
  k.EigenSolve(nullptr, lumped, o.frequencies, o.modes.data(), p, nullptr);
  return o;
}

// The reverse Cuthill-McKee order shrinks the profile of a scrambled
// numbering, and the solution, the reactions, the products and the natural
// modes, all in the given numbering, agree with the given order's to
// rounding.
TEST(ProfileReducingOrder, SameResultsInTheGivenNumberingWithASmallerProfile)
{
  const Membrane m;
  int64_t given = 0, positions = 0, reducedGiven = 0, reduced = 0;
  const Outcome a = Solve(m, SkyMatriu::Ordering::Given, given, positions);
  const Outcome b = Solve(m, SkyMatriu::Ordering::ProfileReducing, reducedGiven, reduced);
  EXPECT_EQ(given, positions);
  EXPECT_EQ(reducedGiven, given);
  EXPECT_LT(reduced, given / 3);
  const int32_t n = m.Equations();
  double scale = 0.0;
  for (int32_t i = 0; i < n; ++i)
    scale = std::max(scale, std::fabs(a.u[i]));
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NEAR(b.u[i], a.u[i], 1e-11 * scale) << i;
    EXPECT_NEAR(b.product[i], a.product[i], 1e-12 * (1.0 + std::fabs(a.product[i]))) << i;
  }
  for (int d = 0; d < 2; ++d)
    EXPECT_NEAR(b.reaction[d], a.reaction[d], 1e-10) << d;
  EXPECT_NEAR(a.reaction[0], -1.0, 1e-10);
  EXPECT_NEAR(a.reaction[1], 0.5, 1e-10);
  for (int32_t mode = 0; mode < 3; ++mode) {
    EXPECT_NEAR(b.frequencies[mode], a.frequencies[mode], 1e-9 * a.frequencies[mode]) << mode;
    for (int32_t i = 0; i < n; ++i)
      EXPECT_NEAR(b.modes[mode][i], a.modes[mode][i], 1e-6) << mode << " " << i;
  }
}

// A failed pivot names the degree in the given numbering.
TEST(ProfileReducingOrder, FailedPivotNamesTheGivenDegree)
{
  const Membrane m;
  for (SkyMatriu::Ordering ordering : {SkyMatriu::Ordering::Given, SkyMatriu::Ordering::ProfileReducing}) {
    SkyMatriu s(m.Equations() + 1, ordering);
    s.ConnectDegrees(m.Equations() + 1, m.Equations() + 1);
    m.Assemble(s);
    for (int32_t d = 1; d <= 2; ++d)
      s.FixDegree(2 * m.Node(0, 0) - 2 + d);
    ReaVec b(m.Equations() + 1);
    b = 1.0;
    EXPECT_EQ(s.Solve(b, nullptr), m.Equations() + 1);
  }
}

// The degrees of one node stay together and in their order; a numbering
// that is already banded is kept.
TEST(ProfileReducingOrder, NodesStayTogetherAndABandIsKept)
{
  CouplingPattern star(7);
  // Node {0, 1, 2} coupled to node {3, 4} and to the lone degree 6;
  // degree 5 coupled to nothing.
  for (int32_t a : {0, 1, 2, 3, 4})
    for (int32_t b : {0, 1, 2, 3, 4})
      star.Connect(a, b);
  for (int32_t a : {0, 1, 2})
    star.Connect(a, 6);
  const CouplingPattern::Ordering order = star.ReverseCuthillMcKee();
  EXPECT_EQ(order.position[1], order.position[0] + 1);
  EXPECT_EQ(order.position[2], order.position[0] + 2);
  EXPECT_EQ(order.position[4], order.position[3] + 1);
  std::vector<int32_t> sorted = order.position;
  std::sort(sorted.begin(), sorted.end());
  for (int32_t k = 0; k < 7; ++k)
    EXPECT_EQ(sorted[k], k);

  CouplingPattern chain(50);
  for (int32_t v = 0; v + 1 < 50; ++v)
    chain.Connect(v + 1, v);
  const CouplingPattern::Ordering banded = chain.ReverseCuthillMcKee();
  EXPECT_EQ(banded.givenProfile, 99);
  EXPECT_EQ(banded.profile, 99);
}

}  // namespace
}  // namespace strakon
