/*
 * Checks the search and sort templates in two ways: cases worked out by hand, and random arrays
 * compared with the standard library's own search and sort. The random generators have fixed
 * seeds, so a failure repeats with the same data. Sort tests that carry arrays store in them
 * something tied to the key's starting slot or value, which shows whether the carried entries
 * moved together with their keys.
 */
#include "ground/base/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace fluvane {
namespace {

// The range first..last includes both ends, last = first - 1 makes it empty, and expected is a
// slot of array or -1.
struct SearchCase {
  std::vector<int> array;
  int key, first, last, expected;
};

TEST(BinarySearchInt, HandCases)
{
  // Key 5 in 0..3 starts with lo = -1 and hi = 4: mid 1 holds 3, so lo = 1, then mid 2 holds 5 and
  // is returned. Key 4 goes the same way until 5 sets hi = 2, next to lo, and the result is -1.
  const SearchCase cases[] = {
      {{1, 3, 5, 7}, 5, 0, 3, 2},    {{1, 3, 5, 7}, 4, 0, 3, -1}, {{1, 3, 5, 7}, 1, 0, 3, 0},
      {{1, 3, 5, 7}, 7, 0, 3, 3},    {{1, 3, 5, 7}, 8, 0, 3, -1}, {{1, 3, 5, 7}, 0, 0, 3, -1},
      {{1, 3, 5, 7}, 5, 0, -1, -1},   // empty range
      {{1, 3, 5, 7}, 3, 1, 1, 1},     // one element, found
      {{1, 3, 5, 7}, 5, 1, 1, -1},    // one element, absent
      {{9, 1, 3, 5, 7}, 7, 1, 4, 4},  // 1-based use of slots 1..4
      {{1, 3, 5, 7}, 1, 1, 3, -1},    // outside the range searched
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinarySearchInt(c.key, c.array.data(), c.first, c.last), c.expected)
        << "key " << c.key << " in " << c.first << ".." << c.last;
  }
}

TEST(BinarySearchInt, AgreesWithLowerBoundOnRandomArrays)
{
  std::mt19937 gen(7);
  for (int trial = 0; trial < 300; ++trial) {
    // A length of 0 is possible and searches the empty range 0..-1.
    const int n = static_cast<int>(gen() % 40);
    std::vector<int> a(n);
    for (auto& v : a)
      v = static_cast<int>(gen() % 30);
    std::sort(a.begin(), a.end());
    // Array values lie in 0..29, so -1, 30 and 31 are absent in every trial and probe both ends.
    for (int key = -1; key <= 31; ++key) {
      const int p = BinarySearchInt(key, a, 0, n - 1);
      const bool present = std::binary_search(a.begin(), a.end(), key);
      if (present) {
        ASSERT_GE(p, 0);
        ASSERT_LT(p, n);
        // Repeated keys let the search stop anywhere in a run, so the key at the slot is compared,
        // not the slot itself.
        EXPECT_EQ(a[p], key);
      } else {
        EXPECT_EQ(p, -1);
      }
    }
  }
}

TEST(QuickSort, HandCases)
{
  int keys[] = {3, 1, 2};
  double values[] = {30, 10, 20};
  QuickSortIntWithValues(keys, values, 0, 3);
  EXPECT_EQ(std::vector<int>(keys, keys + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{10, 20, 30}));

  // Three keys are only insertion-sorted behind the sentinel exchange, so
  // equal keys come out in a known order: (2, 1, 2) -> slots 1, 0, 2.
  int repeated[] = {2, 1, 2};
  int carried[] = {10, 20, 30};
  QuickSortIntWithValues(repeated, carried, 0, 3);
  EXPECT_EQ(std::vector<int>(repeated, repeated + 3), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(std::vector<int>(carried, carried + 3), (std::vector<int>{20, 10, 30}));

  // Counts of 0 and 1 touch nothing; a 1-based range leaves slot 0 alone.
  int untouched[] = {5, 4};
  QuickSortInt(untouched, 0, 0);
  QuickSortInt(untouched, 1, 1);
  EXPECT_EQ(untouched[0], 5);
  EXPECT_EQ(untouched[1], 4);

  // Four keys is the largest count that skips partitioning. The smallest key, 1, is exchanged into
  // slot 1 and stops the insertion there, so 99 in slot 0 is neither read nor moved.
  int oneBased[] = {99, 4, 3, 2, 1};
  QuickSortInt(oneBased, 1, 4);
  EXPECT_EQ(std::vector<int>(oneBased, oneBased + 5), (std::vector<int>{99, 1, 2, 3, 4}));
}

// Sorts random keys with carried values and checks the result against
// std::sort of the (key, value) pairs: same key order, same multiset of pairs,
// slots outside the range untouched.
template <class Key>
void CheckAgainstPairs(std::mt19937& gen, int count, int keyRange)
{
  const int first = static_cast<int>(gen() % 3);
  // Two slots follow the range, and up to two precede it, to reveal writes outside it.
  const int size = first + count + 2;
  std::vector<Key> keys(size);
  std::vector<double> values(size);
  for (int p = 0; p < size; ++p) {
    keys[p] = static_cast<Key>(gen() % keyRange);
    // Each value is its key's starting slot, hence unique, so a value parted from its key changes
    // the set of pairs.
    values[p] = p;
  }
  std::vector<std::pair<Key, double>> expected;
  for (int p = first; p < first + count; ++p)
    expected.emplace_back(keys[p], values[p]);
  const auto before = keys;

  if constexpr (std::is_integral_v<Key>) {
    QuickSortIntWithValues(keys.data(), values.data(), first, count);
  } else {
    QuickSortReal(keys.data(), values.data(), first, count);
  }

  std::vector<std::pair<Key, double>> got;
  for (int p = first; p < first + count; ++p)
    got.emplace_back(keys[p], values[p]);
  // Key order has to be checked before got is itself sorted below. A failed ASSERT leaves only
  // this helper, and the caller's loops go on.
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto& a, auto& b) { return a.first < b.first; }))
      << "count " << count;
  // Equal keys may come out in any order, so both sides are brought to (key, value) order before
  // comparing.
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got, expected) << "count " << count;
  for (int p = 0; p < first; ++p)
    ASSERT_EQ(keys[p], before[p]);
  for (int p = first + count; p < size; ++p)
    ASSERT_EQ(keys[p], before[p]);
}

TEST(QuickSort, RandomKeysWithValuesMatchSortedPairs)
{
  std::mt19937 gen(11);
  // These counts cross the step from 4 to 5 keys, where partitioning begins.
  for (int count = 0; count <= 64; ++count) {
    for (int trial = 0; trial < 20; ++trial) {
      // The added 1 keeps the modulus in the helper above zero when count is 0.
      CheckAgainstPairs<int>(gen, count, 1 + count / 2);  // many repeats
      CheckAgainstPairs<int>(gen, count, 1000000);
      CheckAgainstPairs<double>(gen, count, 1 + count / 3);
    }
  }
  for (int count : {500, 4097, 20000}) {
    CheckAgainstPairs<int>(gen, count, 7);
    CheckAgainstPairs<int>(gen, count, 1 << 30);
    CheckAgainstPairs<double>(gen, count, 50);
  }
}

TEST(QuickSort, OrderedAndConstantInputs)
{
  const int n = 1000;
  std::vector<int> ascending(n), descending(n), constant(n, 4), organ(n);
  for (int p = 0; p < n; ++p) {
    ascending[p] = p;
    descending[p] = n - p;
    // Rises from 0 to 499, then falls from 500 to 1, so most keys occur twice.
    organ[p] = p < n / 2 ? p : n - p;
  }
  for (auto* v : {&ascending, &descending, &constant, &organ}) {
    std::vector<int> expected = *v;
    std::sort(expected.begin(), expected.end());
    QuickSortInt(*v, 0, n);
    EXPECT_EQ(*v, expected);
  }
}

TEST(QuickSort, CarriesSeveralArrays)
{
  std::vector<int> keys = {5, 3, 9, 1, 7, 2, 8, 6, 4, 0};
  std::vector<int> twice(keys.size()), order(keys.size());
  for (size_t p = 0; p < keys.size(); ++p) {
    twice[p] = 2 * keys[p];
    order[p] = static_cast<int>(p);
  }
  QuickSortCarrying(keys, 0, 10, twice, order);
  // Entry p is the slot where key p started: key 0 stood in slot 9, key 1 in slot 3. The keys are
  // distinct, so only one answer is possible.
  const std::vector<int> expectedOrder = {9, 3, 5, 1, 8, 0, 7, 4, 6, 2};
  for (int p = 0; p < 10; ++p) {
    EXPECT_EQ(keys[p], p);
    EXPECT_EQ(twice[p], 2 * p);
    EXPECT_EQ(order[p], expectedOrder[p]);
  }
}

TEST(QuickSort, ReaVecPairSortsWholeLength)
{
  ReaVec keys(5);
  ReaVec values(5);
  const double k[] = {0.5, -1.0, 3.0, 0.5, -2.0};
  for (int i = 1; i <= 5; ++i) {
    keys[i] = k[i - 1];
    values[i] = 10.0 * i;
  }
  SortReaVecWithValues(keys, values);
  const double sortedKeys[] = {-2.0, -1.0, 0.5, 0.5, 3.0};
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(keys[i], sortedKeys[i - 1]);
  EXPECT_EQ(values[1], 50.0);
  EXPECT_EQ(values[2], 20.0);
  // Key 0.5 started in slots 1 and 4 with values 10 and 40, whose order is undefined, so only
  // their sum is checked.
  EXPECT_EQ(values[3] + values[4], 10.0 + 40.0);
  EXPECT_EQ(values[5], 30.0);
}

}  // namespace
}  // namespace fluvane
