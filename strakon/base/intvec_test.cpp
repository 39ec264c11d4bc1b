/*
 * Tests the integer vector, its temporary form and SortVec on vectors small enough to work out by
 * hand. Make and Values convert from and to std::vector, so that results compare as whole lists.
 * The first test runs statements that must end the program, and the others follow values, buffers
 * and sorted state through a sequence of calls, where later lines depend on what earlier ones left
 * behind.
 */
#include "strakon/base/intvec.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/sortvec.h"

namespace strakon {
namespace {

IntVec Make(std::vector<int32_t> values)
{
  // The constructor leaves the elements unset, so the loop has to write each of them.
  IntVec v(static_cast<uint32_t>(values.size()));
  for (uint32_t i = 1; i <= v.Length(); i++)
    v(i) = values[i - 1];
  return v;
}

std::vector<int32_t> Values(const IntVec& v)
{
  // An empty vector is kept apart because it has no first element for At(1) to point to.
  return v.Length() ? std::vector<int32_t>(v.At(1), v.At(1) + v.Length()) : std::vector<int32_t>{};
}

// Serves both as the folding step and as the comparison for Merge, where a negative result puts a
// first.
int32_t Diff(int32_t a, int32_t b)
{
  return a - b;
}
int32_t Twice(int32_t a)
{
  return 2 * a;
}

TEST(IntVec, FatalChecksWriteTheirMessageAndExit2)
{
  // Each case pairs a statement with the exact text it must write.
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] {
         IntVec v;
         v = 3;
       },
       "Can't fill with 3 a zero length vector."},
      {[] {
         IntVecT t(0);
         t = 3;
       },
       "Can't fill with 3 a zero lenght vector."},
      {[] {
         // Three elements from the fourth are indexes 3 to 5 counted from 0, one past the last
         // index 4.
         Make({1, 2, 3, 4, 5}).FillRange(9, 4, 3);
       },
       "Index 5 out of range."},
      {[] {
         // 0 - 1 wraps to 4294967295, and a count of 1 leaves the last index there.
         Make({1, 2}).SubVector(0, 1);
       },
       "Index 4294967295 out of range."},
      {[] {
         Make({1, 2}) + Make({1, 2, 3});
       },
       "Different lenght vectors 2 != 3"},
      {[] { IntVec::Dot(Make({1}), Make({})); }, "Different lenght vectors 1 != 0"},
      {[] {
         Make({1, 2}) / 0;
       },
       "Division by zero."},
      {[] {
         IntVec v = Make({1});
         v /= 0;
       },
       "Division by zero."},
      // A zero element of the divisor is refused like a zero scalar.
      {[] {
         Make({4, 6}) / Make({2, 0});
       },
       "Division by zero."},
      {[] {
         // Bsearch treats a missing key as fatal, while Search further down answers -1.
         SortVec s;
         s = Make({30, 10, 20});
         s.Bsearch(15);
       },
       "SortVec::Bsearch Element 15 not found"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

TEST(IntVec, ArithmeticWrapsAndAdoptsResults)
{
  IntVec a = Make({1, -2, 7}), b = Make({3, 4, 2});
  EXPECT_EQ(Values(a + b), (std::vector<int32_t>{4, 2, 9}));
  EXPECT_EQ(Values(a - b), (std::vector<int32_t>{-2, -6, 5}));
  EXPECT_EQ(Values(a * b), (std::vector<int32_t>{3, -8, 14}));
  // Division truncates toward zero: 1 / 3 and -2 / 4 are both 0, and 7 / 2 is 3.
  EXPECT_EQ(Values(a / b), (std::vector<int32_t>{0, 0, 3}));
  EXPECT_EQ(Values(a + 1), (std::vector<int32_t>{2, -1, 8}));
  EXPECT_EQ(Values(a - 1), (std::vector<int32_t>{0, -3, 6}));
  EXPECT_EQ(Values(a * 2), (std::vector<int32_t>{2, -4, 14}));
  EXPECT_EQ(Values(a / 2), (std::vector<int32_t>{0, -1, 3}));
  EXPECT_EQ(Values(-a), (std::vector<int32_t>{-1, 2, -7}));
  IntVecT t = a + b;
  // The address is kept to show that the move hands over the buffer instead of copying it.
  const int32_t* buffer = t.At0(0);
  IntVec adopted(std::move(t));
  EXPECT_EQ(adopted.At0(0), buffer);
  EXPECT_EQ(t.Length(), 0u);
  // The sum {4, 2, 9} grows by b to {7, 6, 11} and is then negated, all on the overloads for
  // temporaries.
  IntVec chained = -((a + b) += b);
  EXPECT_EQ(Values(chained), (std::vector<int32_t>{-7, -6, -11}));

  IntVec c = a;
  c += b;
  c -= b;
  c *= b;
  // The division restores a exactly because {3, -8, 14} are multiples of b that did not wrap.
  c /= b;
  EXPECT_EQ(c == a, 1);
  c += 2;
  c -= 2;
  c *= 3;
  c /= 3;
  EXPECT_EQ(c == a, 1);
  EXPECT_EQ(Make({1, 2}) == Make({1, 2, 3}), 0);
  EXPECT_EQ(IntVec::Dot(a, b), 3 - 8 + 14);
  EXPECT_EQ(Make({INT_MAX, 1}).Sum(), INT_MIN);
  EXPECT_EQ(Values(Make({INT_MAX}) + 1), (std::vector<int32_t>{INT_MIN}));
  // 1 + 4 + 49.
  EXPECT_EQ(a.SumSquares(), 54);
}

TEST(IntVec, SizeRangesAndQueries)
{
  IntVec v = Make({1, 2, 3});
  v.Resize(5, 7);
  EXPECT_EQ(Values(v), (std::vector<int32_t>{1, 2, 3, 7, 7}));
  v.Resize(0, 0);
  EXPECT_EQ(v.Length(), 0u);
  // The old length is 0, so all four elements take the fill value.
  v.Resize(4, 2);
  EXPECT_EQ(Values(v), (std::vector<int32_t>{2, 2, 2, 2}));
  IntVec w = Make({0, 0, 0, 0, 0});
  // A count of 0 fills from the second element to the end.
  w.FillRange(9, 2, 0);
  EXPECT_EQ(Values(w), (std::vector<int32_t>{0, 9, 9, 9, 9}));
  EXPECT_EQ(Values(w.SubVector(1, 2)), (std::vector<int32_t>{0, 9}));

  IntVec q = Make({3, 7, 7, 1});
  // The first of the two sevens counts.
  EXPECT_EQ(q.MaxPosition(), 2u);
  EXPECT_EQ(q.MinPosition(), 4u);
  EXPECT_EQ(q.Max(), 7);
  EXPECT_EQ(q.Min(), 1);
  EXPECT_EQ(q.Find(7), 2u);
  EXPECT_EQ(q.Find(8), 0u);
  EXPECT_EQ(IntVec().MinPosition(), 0u);
  EXPECT_EQ(IntVec().AllEqual(4), 1);
  // 20 - 3 - 7 - 7 - 1.
  EXPECT_EQ(q.Fold(Diff, 20), 2);
  // The binary searches below depend on this order.
  q.Sort();
  EXPECT_EQ(Values(q), (std::vector<int32_t>{1, 3, 7, 7}));
  EXPECT_EQ(q.Bsearch(3), 1);
  EXPECT_EQ(q.Bsearch(4), -1);
  EXPECT_EQ(IntVec().Bsearch(4), -1);
  q.Reverse();
  EXPECT_EQ(Values(q), (std::vector<int32_t>{7, 7, 3, 1}));
  EXPECT_EQ(Values(IntVec::Reversed(q)), (std::vector<int32_t>{1, 3, 7, 7}));
  // Two ones compare equal and both stay in the result.
  EXPECT_EQ(Values(IntVec::Merge(Make({1, 4}), Make({1, 2}), Diff)), (std::vector<int32_t>{1, 1, 2, 4}));
  EXPECT_EQ(Values(IntVec::Concatenate(Make({1}), Make({2}))), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(IntVec::Zip(Diff, Make({1, 2}), Make({1, 2, 3})).Length(), 2u);
  EXPECT_EQ(Values(IntVec::Map(Twice, Make({1, 2}))), (std::vector<int32_t>{2, 4}));

  std::ostringstream os;
  os << Make({1, -20, 300});
  EXPECT_EQ(os.str(), "    1  -20  300");
  std::ostringstream empty;
  empty << IntVec();
  EXPECT_EQ(empty.str(), "\n\t(Zero size vector)\n");
}

TEST(SortVec, AnswersPositionsOfKeys)
{
  SortVec s;
  s = Make({30, 10, 20});
  EXPECT_EQ(s.Sorted(), 1);
  // The answer is the place of the key in the assigned order, not in the sorted one: 10 was given
  // second.
  EXPECT_EQ(s.Bsearch(10), 2);
  EXPECT_EQ(s.Bsearch(30), 1);
  EXPECT_EQ(s.Search(15), -1);
  // 20 stands third among the keys, so this 1 is not its position.
  EXPECT_EQ(s.Find(20), 1);

  SortVec copy(s);
  EXPECT_EQ(copy.Bsearch(20), 3);
  std::ostringstream os;
  os << copy;
  // Printed by ascending key, each with its original position.
  EXPECT_EQ(os.str(), "A(2)=       10  A(3)=       20  A(1)=       30  ");

  SortVec lazy(3);
  EXPECT_EQ(lazy.Sorted(), 0);
  lazy.SetKeys(Make({5, 4, 6}));
  EXPECT_EQ(lazy.Search(6), 3);
  // Sorted turned from 0 to 1 once the keys were set and searched.
  EXPECT_EQ(lazy.Sorted(), 1);
  lazy.Resize(2);
  // Resizing ends the sorted state.
  EXPECT_EQ(lazy.Sorted(), 0);
  EXPECT_EQ(lazy.Key(1), 0);
  EXPECT_EQ(lazy.Value(1), 2);

  std::ostringstream empty;
  empty << SortVec();
  EXPECT_EQ(empty.str(), "\n\t(Zero size vector)\n");
}

}  // namespace
}  // namespace strakon
