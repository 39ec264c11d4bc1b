/*
 * Compares the sorts and searches with their standard library counterparts on random data, then
 * pins small cases whose results can be worked out by hand. The random test sorts first and then
 * searches the same arrays, since the binary search needs ascending data. The remaining tests
 * cover the container forms and the refusal of carried values that are too short.
 */
#include "strakon/base/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ground/base/random.h"
#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

IntVec MakeInts(std::vector<int32_t> values)
{
  IntVec v(static_cast<uint32_t>(values.size()));
  std::copy(values.begin(), values.end(), v.At0(0));
  return v;
}

// The range starts at the address of the first element, and the callers pass vectors that are not
// empty.
std::vector<int32_t> Ints(const IntVec& v)
{
  return std::vector<int32_t>(v.At0(0), v.At0(0) + v.Length());
}

TEST(Sorting, SortsMatchStdSortAndKeepPairs)
{
  fluvane::Random random;
  for (int n : {0, 1, 2, 4, 5, 6, 17, 100, 1000}) {
    // The range of 3 forces many equal keys in the longer arrays, while 1000 leaves them mostly
    // spread out.
    for (int range : {3, 1000}) {
      std::vector<int32_t> keys(n), values(n);
      std::vector<double> reals(n);
      std::vector<std::pair<int32_t, int32_t>> pairs;
      for (int i = 0; i < n; i++) {
        keys[i] = random.Next() % range - range / 2;
        // The value is the original index, so every pair is unique and a key parted from its value
        // is noticed.
        values[i] = i;
        // Halving a small integer is exact in a double, so the probes below can be matched with
        // ==.
        reals[i] = keys[i] * 0.5;
        pairs.emplace_back(keys[i], i);
      }
      std::vector<double> sortedReals = reals;
      std::sort(sortedReals.begin(), sortedReals.end());
      EXPECT_EQ(QuickSortReals(reals.data(), 0, n), 1);
      EXPECT_EQ(reals, sortedReals);

      EXPECT_EQ(QuickSortIntWithInts(keys.data(), values.data(), 0, n), 1);
      std::vector<std::pair<int32_t, int32_t>> after;
      for (int i = 0; i < n; i++)
        after.emplace_back(keys[i], values[i]);
      EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
      // Order among equal keys is left open. Sorting both lists of pairs removes that difference
      // and checks only that no pair was lost or split.
      std::sort(pairs.begin(), pairs.end());
      std::sort(after.begin(), after.end());
      EXPECT_EQ(after, pairs) << "n = " << n;

      // The step is 20 for range 1000; for range 3 the division gives 0, and max keeps the loop
      // moving by 1.
      for (int probe = -range; probe <= range; probe += std::max(1, range / 50)) {
        int slot = BinarySearchReal(probe * 0.5, reals.data(), 0, n - 1);
        bool present = std::binary_search(sortedReals.begin(), sortedReals.end(), probe * 0.5);
        EXPECT_EQ(slot >= 0, present);
        // With duplicates the binary search may land on any equal slot, so only the value found
        // there is checked.
        if (slot >= 0) {
          EXPECT_EQ(reals[slot], probe * 0.5);
        }
        int linear = LinearSearchInt(probe, keys.data(), 0, n - 1);
        // The linear search must return the first equal slot. The keys are sorted by now, so
        // lower_bound finds that same slot.
        auto first = std::lower_bound(keys.begin(), keys.end(), probe);
        EXPECT_EQ(linear, first != keys.end() && *first == probe ? int(first - keys.begin()) : -1);
      }
    }
  }
}

TEST(Sorting, HandComputedCases)
{
  double three[] = {3, 1, 2};
  QuickSortReals(three, 0, 3);
  EXPECT_EQ(std::vector<double>(three, three + 3), (std::vector<double>{1, 2, 3}));
  std::vector<double> descending(1000);
  for (int i = 0; i < 1000; i++)
    descending[i] = 1000 - i;
  QuickSortReals(descending.data(), 0, 1000);
  EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end()));
  // A count of 1 must leave the second slot alone, although 5 and 4 are out of order.
  double one[] = {5, 4};
  EXPECT_EQ(QuickSortReals(one, 0, 1), 1);
  EXPECT_EQ(one[1], 4);

  int32_t keys[] = {2, 1, 2}, values[] = {10, 20, 30};
  QuickSortIntWithInts(keys, values, 0, 3);
  EXPECT_EQ(std::vector<int32_t>(keys, keys + 3), (std::vector<int32_t>{1, 2, 2}));
  // The value 20 follows key 1 to the front; 10 and 30 stay with the two keys of 2.
  EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{20, 10, 30}));

  const double ascending[] = {1, 3, 5, 7};
  EXPECT_EQ(BinarySearchReal(5, ascending, 0, 3), 2);
  EXPECT_EQ(BinarySearchReal(4, ascending, 0, 3), -1);
  // An upper slot below the lower one is an empty range, so 1 and 7 are not found although the
  // array holds them.
  EXPECT_EQ(BinarySearchReal(1, ascending, 0, -1), -1);
  EXPECT_EQ(LinearSearchReal(7, ascending, 2, 1), -1);

  const int32_t a = 1, b = 2;
  const double x = 1, nan = std::nan("");
  EXPECT_EQ(CompareInt(&a, &b), -1);
  EXPECT_EQ(CompareInt(&b, &a), 1);
  EXPECT_EQ(CompareReal(&x, &x), 0);
  EXPECT_EQ(CompareReal(&x, &nan), -1);
  int32_t forQsort[] = {3, -1, 2};
  std::qsort(forQsort, 3, sizeof(int32_t), CompareInt);
  EXPECT_EQ(forQsort[0], -1);
}

TEST(Sorting, ContainerForms)
{
  // Slots are 0-based here, so the first of the two 2s is at 1, where the member Find of the
  // vector would give 2.
  EXPECT_EQ(LinearSearchReaVec3(ReaVec3(1, 2, 2), 2), 1);
  EXPECT_EQ(BinarySearchReaVec3(ReaVec3(), 2), -1);
  ReaVec3 v(3, 1, 2);
  SortReaVec3(v);
  EXPECT_EQ(v == ReaVec3(1, 2, 3), 1);
  EXPECT_EQ(BinarySearchReaVec3(v, 3), 2);

  IntVec ints = MakeInts({5, 3, 9, 1});
  EXPECT_EQ(LinearSearchIntVec(ints, 9), 2);
  SortIntVec(ints);
  EXPECT_EQ(Ints(ints), (std::vector<int32_t>{1, 3, 5, 9}));
  EXPECT_EQ(BinarySearchIntVec(ints, 5), 2);
  EXPECT_EQ(BinarySearchIntVec(IntVec(), 5), -1);

  // The fourth value has no key and must keep its place at the end.
  IntVec keys = MakeInts({3, 1, 2}), carried = MakeInts({30, 10, 20, 99});
  SortIntVecWithInts(keys, carried);
  EXPECT_EQ(Ints(carried), (std::vector<int32_t>{10, 20, 30, 99}));
  IntVec keys2 = MakeInts({3, 1, 2});
  ReaVec reals(3);
  reals[0] = 0.3, reals[1] = 0.1, reals[2] = 0.2;
  SortIntVecWithReals(keys2, reals);
  EXPECT_EQ(reals[0], 0.1);
  EXPECT_EQ(reals[2], 0.3);
}

TEST(Sorting, CarriedValuesShorterThanTheKeysAreFatal)
{
  // Three keys against two and one carried values: the message gives the key count first.
  IntVec keys = MakeInts({3, 1, 2}), ints = MakeInts({1, 2});
  ReaVec reals(1);
  EXPECT_FATAL(SortIntVecWithInts(keys, ints), 2, FatalOutput("Different lenght vectors 3 != 2"));
  EXPECT_FATAL(SortIntVecWithReals(keys, reals), 2, FatalOutput("Different lenght vectors 3 != 1"));
}

}  // namespace
}  // namespace strakon
