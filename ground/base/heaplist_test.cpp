/*
 * Checks the heap by a small hand-traced sequence, by its fatal reports, and by a long random run
 * against a multimap. The random run compares the top before each pop and the count after each
 * step, so a broken order shows up at the step where it first becomes visible.
 */
#include "ground/base/heaplist.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

TEST(HeapList, SmallHeapReusesTheLowestFreeSlot)
{
  double items[] = {5, 2, 8, 1};
  HeapList heap(3);
  heap.Append(&items[0], 5);
  heap.Append(&items[1], 2);
  heap.Append(&items[2], 8);
  EXPECT_EQ(heap.Count(), 3);
  EXPECT_EQ(heap.Top(), &items[1]);
  EXPECT_EQ(heap.TopKey(), 2);
  // Key 2 came second and sits in slot 1; it rose to the top of the heap without leaving its slot.
  EXPECT_EQ(heap.TopSlot(), 1);
  EXPECT_EQ(heap.LargestKey(), 8);
  EXPECT_EQ(heap.SmallestKey(), 2);
  heap.Pop();
  heap.Pop();
  // The two pops took key 2 from slot 1 and key 5 from slot 0.
  EXPECT_EQ(heap.Top(), &items[2]);
  EXPECT_EQ(heap.Count(), 1);
  heap.Append(&items[3], 1);  // slots 0 and 1 are free: slot 0 is taken
  EXPECT_EQ(heap.TopSlot(), 0);
  EXPECT_EQ(heap.Top(), &items[3]);
  EXPECT_EQ(heap.SmallestKey(), 1);
}

TEST(HeapList, FatalReports)
{
  EXPECT_FATAL({ HeapList heap(0); }, 1, test::FatalReport("Invalid HeapList size specification"));
  // The fourth append meets a count of 3 and is refused, though its key would be the smallest.
  EXPECT_FATAL(
      {
        static int item;
        HeapList heap(3);
        for (double key : {5.0, 2.0, 8.0, 1.0})
          heap.Append(&item, key);
      },
      1, test::FatalReport("Cannot append item in a full HeapList. Size = 3"));
  EXPECT_FATAL(
      {
        static int item;
        HeapList heap(2);
        heap.Append(&item, 1);
        heap.Pop();
        heap.Pop();
      },
      1, test::FatalReport("HeapList is empty"));
}

// Random appends and pops against a multimap of key -> item: every pop takes
// an item with the smallest key, and the item keeps its key.
TEST(HeapList, RandomOperationsMatchAMultimap)
{
  // The fixed seed makes a failing step repeatable.
  std::mt19937 gen(21);
  const int capacity = 64;
  std::vector<int> items(capacity * 4);
  HeapList heap(capacity);
  std::multimap<double, void*> model;
  for (int step = 0; step < 20000; ++step) {
    // An empty model forces an append and a full one forces a pop, so neither fatal report can be
    // triggered.
    const bool append = model.empty() || (model.size() < static_cast<size_t>(capacity) && gen() % 2 == 0);
    if (append) {
      void* item = &items[gen() % items.size()];
      const double key = static_cast<double>(gen() % 20);  // many equal keys
      heap.Append(item, key);
      model.emplace(key, item);
    } else {
      const double key = heap.TopKey();
      void* item = heap.Top();
      ASSERT_EQ(key, model.begin()->first);
      // Among equal keys the heap may pick another item than the multimap's first, so the item is
      // searched for in the whole range.
      auto range = model.equal_range(key);
      auto found = range.first;
      while (found != range.second && found->second != item)
        ++found;
      ASSERT_NE(found, range.second) << "popped item does not carry its key";
      // Erasing by iterator removes one entry; erasing by key would drop all its equals.
      model.erase(found);
      heap.Pop();
    }
    ASSERT_EQ(heap.Count(), static_cast<int>(model.size()));
  }
}

}  // namespace
}  // namespace fluvane
