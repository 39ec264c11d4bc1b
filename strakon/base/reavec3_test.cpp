/*
 * Checks a vector with three inline slots and a variable count of components. Each test builds
 * small values by hand, runs an operation and compares the counted components with results worked
 * out on paper. The cases centre on the count: the left operand sets how far an operation runs,
 * and slots past the count stay in storage and can still be read. Operations that would leave the
 * slots or the count must end in a fatal message, and the last test carries values to the heap
 * vector and through text.
 */
#include "strakon/base/reavec3.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/reavec.h"

namespace strakon {
namespace {

// Copies just the counted components, so a stored third slot does not show for a vector of count
// 2.
std::vector<double> Values(const ReaVec3& v)
{
  return std::vector<double>(v.Data(), v.Data() + v.Count());
}

int Sign(double a, double b)
{
  return a < b ? -1 : (a > b ? 1 : 0);
}
double Mul(double a, double b)
{
  return a * b;
}

TEST(ReaVec3, OperandsRunOverTheLeftCount)
{
  ReaVec3 a(1, 2), b(10, 20, 30);
  ReaVec3 ab = a + b;
  EXPECT_EQ(Values(ab), (std::vector<double>{11, 22}));
  a[2] = 5;  // beyond the count, but read when a stands on the right
  // With b on the left three slots of a are read, so the last sum is 30 + 5 = 35.
  EXPECT_EQ(Values(b + a), (std::vector<double>{11, 22, 35}));
  EXPECT_EQ(Values(b - a), (std::vector<double>{9, 18, 25}));
  EXPECT_EQ(Values(b * a), (std::vector<double>{10, 40, 150}));
  EXPECT_EQ(Values(b / a), (std::vector<double>{10, 10, 6}));
  EXPECT_EQ(Values(b + 1.0), (std::vector<double>{11, 21, 31}));
  EXPECT_EQ(Values(b - 1.0), (std::vector<double>{9, 19, 29}));
  EXPECT_EQ(Values(b * 0.5), (std::vector<double>{5, 10, 15}));
  EXPECT_EQ(Values(b / 10.0), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(-a), (std::vector<double>{-1, -2}));
  // The nonzero third slot of a matters in this chain: c has count 3, and multiplying and dividing
  // by 0 would leave NaN instead of 30.
  ReaVec3 c = b;
  c += a;
  c -= a;
  c *= a;
  c /= a;
  EXPECT_EQ(c == b, 1);
  c += 1.0;
  c -= 1.0;
  c *= 2.0;
  c /= 2.0;
  EXPECT_EQ(c == b, 1);
  EXPECT_EQ(a == ReaVec3(1, 2, 7), 0);
  EXPECT_DOUBLE_EQ(ReaVec3::Dot(a, b), 50);
  // The left count of 2 leaves out the third slots: (1 - 10)^2 + (2 - 20)^2 = 81 + 324.
  EXPECT_DOUBLE_EQ(ReaVec3::SquaredDistance(a, b), 81 + 324);
  EXPECT_DOUBLE_EQ(ReaVec3(3, 4).Norm(), 5);
  EXPECT_EQ(ReaVec3().Norm(), 0);
}

TEST(ReaVec3, CrossProductCountsAMissingZAsZero)
{
  ReaVec3 p = VectorProd(ReaVec3(1, 0), ReaVec3(0, 1));
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(Values(p), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(Values(VectorProd(ReaVec3(1, 2, 3), ReaVec3(4, 5, 6))), (std::vector<double>{-3, 6, -3}));
}

TEST(ReaVec3, ResizeReductionsAndRanges)
{
  ReaVec3 v(1, 2);
  v.Resize(3, 0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 0}));
  // Shrinking and growing again must give the reopened slot the new fill 5, not the 0 it held
  // before.
  v.Resize(2, 9);
  v.Resize(3, 5);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 5}));
  EXPECT_EQ(ReaVec3().Max(), 0);
  EXPECT_EQ(ReaVec3().MaxPosition(), 0);
  // Positions are 1-based and the first of equal components wins; 0 is kept for the empty vector.
  EXPECT_EQ(ReaVec3(4, 4, 1).MaxPosition(), 1);
  EXPECT_EQ(ReaVec3(4, 1, 1).MinPosition(), 2);
  EXPECT_EQ(ReaVec3(4, 1, 1).Min(), 1);
  EXPECT_EQ(ReaVec3(4, 1, 1).Sum(), 6);
  EXPECT_EQ(ReaVec3(4, 1, 1).Find(1), 2);
  EXPECT_EQ(ReaVec3().AllEqual(3), 1);
  // The arguments are a start and a number of components. A negative start counts from the end,
  // and a number of 0 runs to the end, so (-1, 0) yields the last component.
  EXPECT_EQ(Values(ReaVec3(1, 2, 3).SubVector(-1, 0)), (std::vector<double>{3}));
  v.FillRange(8, 2, 0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 8, 8}));
  EXPECT_EQ(Values(ReaVec3::Concatenate(ReaVec3(1, 2), v.SubVector(3, 1))), (std::vector<double>{1, 2, 8}));
  EXPECT_EQ(Values(ReaVec3(1, 2, 3).Reversed()), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(Values(ReaVec3::Merge(ReaVec3(1, 3).SubVector(1, 1), ReaVec3(0, 2), Sign)), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ReaVec3::Zip(Mul, ReaVec3(1, 2), ReaVec3(1, 2, 3)).Count(), 2);
  EXPECT_EQ(ReaVec3(1, 2, 3).Fold(Mul, 1), 6);
}

TEST(ReaVec3, WritesOutsideTheThreeSlotsAreFatal)
{
  // The FillRange case starts at position 2 and covers two components. Index 2 exists in storage,
  // yet it is refused because the count is 2.
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { ReaVec3::Concatenate(ReaVec3(1, 2), ReaVec3(3, 4)); }, "ReaVec3 can't hold 4 components"},
      {[] { ReaVec3::Merge(ReaVec3(1, 2, 3), ReaVec3(3, 4), Sign); }, "ReaVec3 can't hold 5 components"},
      {[] { ReaVec3(1, 2).Resize(4, 0); }, "ReaVec3 can't hold 4 components"},
      {[] { ReaVec3(1, 2).FillRange(0, 2, 2); }, "Index 2 out of range."},
      {[] { ReaVec3(1, 2, 3).SubVector(0, 1); }, "Index -1 out of range."},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

TEST(ReaVec3, ConvertsToHeapVectorAndPrintsReads)
{
  ReaVec h(ReaVec3(1, 2, 3));
  EXPECT_EQ(h.Length(), 3);
  EXPECT_EQ(h[2], 3);
  h = ReaVec3(4, 5);
  EXPECT_EQ(h.Length(), 2);
  EXPECT_EQ(h[1], 5);

  std::ostringstream os;
  os << ReaVec3();
  EXPECT_EQ(os.str(), "\n\t(Zero size vector)\n");
  std::ostringstream os2;
  os2 << ReaVec3(0.5, 2);
  EXPECT_EQ(os2.str(), "   5.000000e-01   2.000000e+00");
  ReaVec3 back(0, 0);
  // The padding of each 15-character column is what separates the numbers when they are read back.
  std::istringstream in(os2.str());
  in >> back;
  EXPECT_EQ(Values(back), (std::vector<double>{0.5, 2}));
}

}  // namespace
}  // namespace strakon
