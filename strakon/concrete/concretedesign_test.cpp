/*
 * Checks how a design reads its flat array of load-case results: linear interpolation along the
 * bar, envelopes over the load cases, bar-wide extremes and the main shear. Bar builds the input
 * with components that are simple functions of one moment, so an expected number also shows which
 * component was read. Changing mainAxis on the same data shows which components trade roles. The
 * last test copies bar layouts between two sections and needs no design.
 */
#include "strakon/concrete/concretedesign.h"

#include <gtest/gtest.h>

#include <memory>

namespace strakon {
namespace {

// A bar of length 6 with three result points (x = 0, 3, 6) and the given
// main moments (component 5) per ULS load case and point; N = 100 * moment,
// Y' shear = moment + 1.
std::unique_ptr<ConcreteDesign> Bar(const std::vector<std::vector<double>>& moments)
{
  auto d = std::make_unique<ConcreteDesign>();
  d->length = 6.0;
  d->resultPoints = static_cast<int>(moments[0].size());
  d->ultimateCount = static_cast<int>(moments.size());
  // Values lie by load case, then point, then component; load case 1, point 2 of three starts at
  // (1 * 3 + 2) * 6 = 30. Components not filled below stay 0.
  d->ultimateResults.assign(moments.size() * d->resultPoints * 6, 0.0);
  for (std::size_t k = 0; k < moments.size(); ++k) {
    for (int p = 0; p < d->resultPoints; ++p) {
      double* r = &d->ultimateResults[(k * d->resultPoints + p) * 6];
      r[5] = moments[k][p];
      r[0] = 100.0 * moments[k][p];
      r[1] = moments[k][p] + 1.0;
      r[4] = -moments[k][p];
    }
  }
  return d;
}

TEST(ConcreteDesign, InterpolationAlongTheBar)
{
  const auto d = Bar({{1.0, 2.0, 4.0}});
  // The points lie 3 m apart, so x = 4.5 is halfway between 2 and 4 and gives 3.
  const struct {
    double x, value;
  } cases[] = {{0.0, 1.0}, {3.0, 2.0}, {6.0, 4.0}, {1.5, 1.5}, {4.5, 3.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(d->ValueAt(d->ultimateResults, 0, c.x, 5), c.value, 1e-12) << c.x;
  // A single result point has no interval to interpolate in; its value holds for the whole bar.
  const auto single = Bar({{7.0}});
  for (double x : {0.0, 2.0, 6.0})
    EXPECT_EQ(single->ValueAt(single->ultimateResults, 0, x, 5), 7.0);
}

TEST(ConcreteDesign, Envelopes)
{
  auto d = Bar({{10.0, 10.0, 10.0}, {-15.0, -15.0, -15.0}});
  // Each pair is {minimum, maximum} over the load cases.
  double n[2] = {0, 0}, m[2] = {0, 0}, s[2] = {0, 0};
  d->GiveUltimateEnvelopeAt(3.0, n, m, s);
  EXPECT_DOUBLE_EQ(m[0], -15.0);
  EXPECT_DOUBLE_EQ(m[1], 10.0);
  EXPECT_DOUBLE_EQ(n[0], -1500.0);
  EXPECT_DOUBLE_EQ(s[0], -10.0);  // component 4 with mainAxis 0
  EXPECT_DOUBLE_EQ(s[1], 15.0);
  double n2[2] = {5, 5}, m2[2] = {5, 5};
  // Bar fills no service results, so the call reports -1 and must leave the caller's 5 in place.
  EXPECT_EQ(d->GiveServiceEnvelopeAt(3.0, n2, m2, nullptr), -1);
  EXPECT_EQ(m2[1], 5.0);
  // The extremes are signed values of largest magnitude: -15 wins over 10 for the main moment.
  double axial, main, secondary;
  d->GiveUltimateExtremes(axial, main, secondary);
  EXPECT_DOUBLE_EQ(main, -15.0);
  EXPECT_DOUBLE_EQ(axial, -1500.0);
  EXPECT_DOUBLE_EQ(secondary, 15.0);
  d->mainAxis = 1;
  d->GiveUltimateEnvelopeAt(3.0, n, m, s);
  EXPECT_DOUBLE_EQ(m[0], -10.0);  // component 4 is now the main moment
  EXPECT_DOUBLE_EQ(s[1], 10.0);
}

TEST(ConcreteDesign, BarScanKeepsTheFirstOfEqualMagnitudes)
{
  double axial, main, secondary;
  // At x = 0 the envelope is {-15, 15}. The tie goes to the minimum, although +15 belongs to the
  // earlier load case.
  Bar({{15.0, 0.0, 0.0}, {-15.0, 0.0, 0.0}})->GiveUltimateExtremes(axial, main, secondary);
  EXPECT_DOUBLE_EQ(main, -15.0);
  Bar({{15.0, 0.0, 0.0}, {0.0, 0.0, 0.0}})->GiveUltimateExtremes(axial, main, secondary);
  EXPECT_DOUBLE_EQ(main, 15.0);  // the maximum replaces the first minimum
}

TEST(ConcreteDesign, MainShear)
{
  // With shear = moment + 1 the cases hold 2, 3, 5 and 0, -8, -3. The value of larger magnitude is
  // returned with its sign, hence -8 at x = 3.
  auto d = Bar({{1.0, 2.0, 4.0}, {-1.0, -9.0, -4.0}});
  double shear = 0.0;
  d->GiveShearAt(6.0, shear);
  EXPECT_DOUBLE_EQ(shear, 5.0);  // +5 against -3
  // Beyond the bar's length of 6 the end value is expected.
  d->GiveShearAt(9.0, shear);
  EXPECT_DOUBLE_EQ(shear, 5.0);
  d->GiveShearAt(3.0, shear);
  EXPECT_DOUBLE_EQ(shear, -8.0);
  d->mainAxis = 1;  // component 2, all zero
  d->GiveShearAt(3.0, shear);
  EXPECT_DOUBLE_EQ(shear, 0.0);
}

TEST(ConcreteSection, CopyLayoutFromTheGoverningSection)
{
  ConcreteSection governing, receiving;
  governing.top = {2, {16, 12}, {2, 3}};
  governing.bottom = {1, {20}, {2}};
  // No continuing bars are set yet, so the full layouts are copied.
  ConcreteSection::CopyLayoutFrom(receiving, governing);
  EXPECT_EQ(receiving.carriedTop.count, 2);
  EXPECT_EQ(receiving.carriedTop.bars[1], 3);
  EXPECT_EQ(receiving.carriedBottom.diameter[0], 20);
  // One group in continuingTop switches both faces to the continuing layouts; the bottom then ends
  // empty instead of falling back to the 20 mm bar.
  governing.continuingTop = {1, {10}, {2}};
  governing.continuingBottom = {0, {}, {}};
  ConcreteSection::CopyLayoutFrom(receiving, governing);
  EXPECT_EQ(receiving.carriedTop.count, 1);
  EXPECT_EQ(receiving.carriedTop.diameter[0], 10);
  EXPECT_EQ(receiving.carriedBottom.count, 0);
}

}  // namespace
}  // namespace strakon
