/*
 * Checks the heap vector of doubles, from its fatal checks to its text form. Inputs come from
 * brace lists and results go back to standard vectors, so expected values can be written out and
 * compared exactly. Unlike the three-slot vector, arithmetic here insists on equal lengths.
 * Results of arithmetic are held in a separate result type whose buffer a vector takes over, which
 * the tests follow by comparing data pointers. Positions in searches and ranges are 1-based, while
 * operator[] is 0-based.
 */
#include "strakon/base/reavec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

// An empty list skips the loop and gives a zero length vector.
ReaVec Make(std::vector<double> values)
{
  ReaVec v(static_cast<int32_t>(values.size()));
  for (size_t i = 0; i < values.size(); i++)
    v[static_cast<int32_t>(i)] = values[i];
  return v;
}

// An empty vector may have null data; null plus 0 still forms a valid empty range.
std::vector<double> Values(const ReaVec& v)
{
  return std::vector<double>(v.Data(), v.Data() + v.Length());
}

int Sign(double a, double b)
{
  return a < b ? -1 : (a > b ? 1 : 0);
}
double Add(double a, double b)
{
  return a + b;
}
double Square(double a)
{
  return a * a;
}

TEST(ReaVec, FatalChecksWriteTheirMessageAndExit2)
{
  // Each case pairs an action with the message it must leave. The message is also streamed into
  // the assertion, so a failure tells which case broke.
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { ReaVec v(-1); }, "Can't create a vector of size -1"},
      {[] {
         ReaVec v(0);
         v = 2.5;
       },
       "Can't fill with 2.5 a zero length vector."},
      {[] {
         ReaVec x = Make({1, 2, 3}) + Make({1, 2, 3, 4});
       },
       "Different lenght vectors 3 != 4"},
      {[] {
         ReaVec a = Make({1, 2});
         a -= Make({1});
       },
       "Different lenght vectors 2 != 1"},
      {[] {
         ReaVec::Dot(Make({1}), Make({1, 2}));
       },
       "Different lenght vectors 1 != 2"},
      {[] {
         ReaVec a = Make({1, 2});
         a /= 0.0;
       },
       "Division by zero."},
      {[] {
         // Five elements from position 2 would end at position 6, and the message gives the
         // 0-based index of that last element, 5.
         Make({1, 2, 3, 4}).FillRange(9, 2, 5);
       },
       "Index 5 out of range."},
      {[] {
         // Two elements from position 4 need index 4, one past the end.
         Make({1, 2, 3, 4}).SubVector(4, 2);
       },
       "Index 4 out of range."},
      // Starts before the first element are refused as well.
      {[] {
         // The range covers indices -1 and 0; the message names its last index, 0.
         Make({1, 2, 3, 4}).FillRange(9, 0, 2);
       },
       "Index 0 out of range."},
      {[] {
         // A start of -5 counts back from the end of four elements to index 4 - 5 = -1.
         Make({1, 2, 3, 4}).SubVector(-5, 1);
       },
       "Index -1 out of range."},
      {[] {
         VectorProd(Make({1, 2, 3, 4}), Make({1, 2, 3}));
       },
       "VectorProd can only be made in 2D or 3D\n"},
      {[] {
         // The length must be set before reading: the stream holds a number, but the vector is
         // still empty and Read does not size it.
         std::istringstream in("1");
         ReaVec v;
         v.Read(in);
       },
       "\t(Zero size vector)\n"},
      {[] {
         ReaVec v(2);
         v.Resize(-1, 0.0);
       },
       "Not space available on heap"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

TEST(ReaVec, ResultsAreAdoptedWithoutCopying)
{
  ReaVec a = Make({1, 2, 3}), b = Make({10, 20, 30});
  ReaVecT t = a + b;
  // The pointer has to be taken before the move, because t holds null afterwards.
  const double* buffer = t.Data();
  ReaVec x(std::move(t));
  EXPECT_EQ(t.Length(), 0);
  EXPECT_EQ(t.Data(), nullptr);
  EXPECT_EQ(x.Data(), buffer);
  EXPECT_EQ(Values(x), (std::vector<double>{11, 22, 33}));

  ReaVecT u = a * 2.0;
  buffer = u.Data();
  // Here x already owns a buffer, and assignment must replace it with that of u.
  x = std::move(u);
  EXPECT_EQ(x.Data(), buffer);

  // A chain works in the first result's buffer, and negation needs none.
  ReaVec chained = -((a + b) -= a);
  // The first element goes 1 + 10 = 11, then 11 - 1 = 10, then -10.
  EXPECT_EQ(Values(chained), (std::vector<double>{-10, -20, -30}));
}

TEST(ReaVec, ArithmeticMatchesElementByElement)
{
  // The elements of b are powers of two up to sign, so the quotients are exact and can be compared
  // without a tolerance.
  ReaVec a = Make({1, -2, 4}), b = Make({2, 4, -8});
  EXPECT_EQ(Values(a + b), (std::vector<double>{3, 2, -4}));
  EXPECT_EQ(Values(a - b), (std::vector<double>{-1, -6, 12}));
  EXPECT_EQ(Values(a * b), (std::vector<double>{2, -8, -32}));
  EXPECT_EQ(Values(a / b), (std::vector<double>{0.5, -0.5, -0.5}));
  EXPECT_EQ(Values(a + 1.0), (std::vector<double>{2, -1, 5}));
  EXPECT_EQ(Values(a - 1.0), (std::vector<double>{0, -3, 3}));
  EXPECT_EQ(Values(3.0 * a), (std::vector<double>{3, -6, 12}));
  EXPECT_EQ(Values(a / 2.0), (std::vector<double>{0.5, -1, 2}));
  EXPECT_EQ(Values(a.Negate()), (std::vector<double>{-1, 2, -4}));
  // Only the in-place scalar division tests for zero.
  ReaVec q = a / 0.0;
  // The dividend must be nonzero for infinity; 0 / 0 would give NaN.
  EXPECT_TRUE(std::isinf(q[0]));
  EXPECT_TRUE(std::isinf((a / Make({0, 1, 1}))[0]));

  // Adding b and removing a leaves b, and multiplying by a and dividing by b leads back to a. For
  // the first element: 1, 3, 2, 2, 1.
  ReaVec c = a;
  c += b;
  c -= a;
  c *= a;
  c /= b;
  EXPECT_EQ(c == a, 1);
  // The net effect is a - 1, since the doubling and halving cancel.
  c += 1.0;
  c -= 2.0;
  c *= 2.0;
  c /= 2.0;
  EXPECT_EQ(Values(c), (std::vector<double>{0, -3, 3}));
  EXPECT_DOUBLE_EQ(ReaVec::Dot(a, b), 2 - 8 - 32);
  EXPECT_DOUBLE_EQ(a.SquaredNorm(), 21);
  EXPECT_DOUBLE_EQ(a.Norm(), std::sqrt(21.0));
  EXPECT_DOUBLE_EQ(a.Sum(), 3);
}

TEST(ReaVec, ReductionsAndSearches)
{
  // The all-negative row would catch a maximum that starts from 0. Rows with ties expect the
  // position of the first one, and the empty row expects 0 throughout.
  struct Case {
    std::vector<double> v;
    double max, min;
    int32_t maxPos, minPos;
  } cases[] = {
      {{-3, -1, -2}, -1, -3, 2, 1},
      {{2, 1, 1}, 2, 1, 1, 2},
      {{5, 5}, 5, 5, 1, 1},
      {{}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ReaVec v = Make(c.v);
    EXPECT_EQ(v.Max(), c.max);
    EXPECT_EQ(v.Min(), c.min);
    EXPECT_EQ(v.MaxPosition(), c.maxPos);
    EXPECT_EQ(v.MinPosition(), c.minPos);
  }
  ReaVec v = Make({4, 7, 7});
  // Find gives the first match, 1-based, so 0 is free to mean absent.
  EXPECT_EQ(v.Find(7), 2);
  EXPECT_EQ(v.Find(1), 0);
  EXPECT_EQ(v.AllEqual(7), 0);
  EXPECT_EQ(ReaVec(0).AllEqual(7), 1);
  // Comparing vectors of different lengths gives 0 and is not fatal, unlike arithmetic on them.
  EXPECT_EQ(Make({1, 2}) == Make({1, 2, 3}), 0);
  EXPECT_EQ(Make({1, 2}) == Make({1, 2}), 1);
}

TEST(ReaVec, ResizeKeepsLeadingElements)
{
  ReaVec v = Make({1, 2, 3});
  v.Resize(5, 7);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3, 7, 7}));
  // Resizing to the present length must keep the buffer and ignore the fill value.
  const double* buffer = v.Data();
  v.Resize(5, 0);
  EXPECT_EQ(v.Data(), buffer);
  v.Resize(2, 0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2}));
  v.Resize(0, 0);
  EXPECT_EQ(v.Length(), 0);
  // Length zero releases the buffer, so the next Resize starts from null data and fills both
  // elements.
  EXPECT_EQ(v.Data(), nullptr);
  v.Resize(2, 4);
  EXPECT_EQ(Values(v), (std::vector<double>{4, 4}));
}

TEST(ReaVec, RangesAndOrder)
{
  ReaVec v = Make({1, 2, 3, 4});
  // Start -1 is the last element, and a number of 0 means up to the end.
  v.FillRange(9, -1, 0);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3, 9}));
  v.FillRange(0, 2, 2);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 0, 0, 9}));
  // Position 3 to the end gives {0, 9}; start -2 with one element gives the third element alone.
  EXPECT_EQ(Values(v.SubVector(3, 0)), (std::vector<double>{0, 9}));
  EXPECT_EQ(Values(v.SubVector(-2, 1)), (std::vector<double>{0}));
  EXPECT_EQ(Values(ReaVec::Concatenate(Make({1}), Make({2, 3}))), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(v.Reversed()), (std::vector<double>{9, 0, 0, 1}));
  // Reversed left v untouched, so reversing in place must give the same result.
  v.Reverse();
  EXPECT_EQ(Values(v), (std::vector<double>{9, 0, 0, 1}));

  // Both inputs are already ascending; equal elements are all kept, so 1 appears twice.
  ReaVec merged = ReaVec::Merge(Make({1, 3}), Make({1, 2}), Sign);
  EXPECT_EQ(Values(merged), (std::vector<double>{1, 1, 2, 3}));
  // Zip runs over the left length and accepts a longer right operand.
  EXPECT_EQ(ReaVec::Zip(Add, Make({1, 2}), Make({1, 2, 3, 4, 5})).Length(), 2);
  EXPECT_EQ(Values(Make({1, 2}).Map(Square)), (std::vector<double>{1, 4}));
  EXPECT_EQ(Make({1, 2, 3}).Fold(Add, 10), 16);
  // A static can be used inside the lambda without a capture. It is set to 0 separately because
  // its initialization happens once, even if the test is repeated.
  static double seen;
  seen = 0;
  // Shifting by a decimal digit records the order: 1, then 1 * 10 + 2 = 12; the reverse order
  // would give 21.
  Make({1, 2}).ForEach([](double x) { seen = seen * 10 + x; });
  EXPECT_EQ(seen, 12);
}

TEST(ReaVec, CrossProductOfPlaneAndSpaceVectors)
{
  EXPECT_EQ(Values(VectorProd(Make({1, 0}), Make({0, 1}))), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(Values(VectorProd(Make({1, 2, 3}), Make({4, 5, 6}))), (std::vector<double>{-3, 6, -3}));
}

TEST(ReaVec, PrintAndReadRoundTrip)
{
  std::ostringstream os;
  os << ReaVec(0);
  EXPECT_EQ(os.str(), "\n\t(Zero size vector)\n");
  std::ostringstream os2;
  os2 << Make({1, -2.5});
  EXPECT_EQ(os2.str(), "   1.000000e+00  -2.500000e+00");
  std::istringstream in(os2.str());
  ReaVec back(2);
  in >> back;
  EXPECT_EQ(Values(back), (std::vector<double>{1, -2.5}));
}

}  // namespace
}  // namespace strakon
