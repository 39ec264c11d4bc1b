/*
 * Exercises Plex and OwningPlex through fixed cases and a long random run compared with std::map.
 * Forward and Backward turn the cursor walks into index lists, so one comparison checks order,
 * completeness and the cursor's return to 0. The fixed cases pin down when chunks are made and
 * released, how First(), Last() and Count() follow stores and removals, and which message a bad
 * call reports. Counted keeps a tally of live objects, which shows what OwningPlex deletes.
 */
#include "ground/base/plex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "ground/base/error_testing.h"
#include "ground/base/owningplex.h"

namespace fluvane {
namespace {

// Forward and backward walks, as index lists.
std::vector<int> Forward(const Plex<int>& plex)
{
  std::vector<int> seen;
  int cursor = 0;
  while (plex.Next(cursor))
    seen.push_back(cursor);
  EXPECT_EQ(cursor, 0);
  return seen;
}

std::vector<int> Backward(const Plex<int>& plex)
{
  // Started on the last item, as no cursor lies above an item at INT_MAX.
  std::vector<int> seen;
  int cursor = plex.Last();
  // An empty Plex has Last() 0: nothing is recorded here, and Prev from 0 ends at once.
  if (cursor)
    seen.push_back(cursor);
  while (plex.Prev(cursor))
    seen.push_back(cursor);
  EXPECT_EQ(cursor, 0);
  return seen;
}

TEST(Plex, SparseIndicesMakeOnlyTheChunksUsed)
{
  int p = 5;
  int q = 250;
  Plex<int> plex(100, "Nodes");
  plex.Put(5, &p);
  plex.Put(250, &q);
  EXPECT_EQ(plex.First(), 5);
  EXPECT_EQ(plex.Last(), 250);
  EXPECT_EQ(plex.Count(), 2);
  EXPECT_EQ(plex.ChunkCount(), 2);  // 1-100 and 201-300, not 101-200
  int cursor = 0;
  EXPECT_EQ(plex.Next(cursor), &p);
  EXPECT_EQ(cursor, 5);
  EXPECT_EQ(plex.Next(cursor), &q);
  EXPECT_EQ(cursor, 250);
  EXPECT_EQ(plex.Next(cursor), nullptr);
  EXPECT_EQ(cursor, 0);
  // 1000 lies above Last(), so Prev starts on item 250 itself instead of stepping below it.
  cursor = 1000;
  EXPECT_EQ(plex.Prev(cursor), &q);
  EXPECT_EQ(cursor, 250);
  EXPECT_EQ(plex.Prev(cursor), &p);
  EXPECT_EQ(cursor, 5);
  EXPECT_EQ(plex.Prev(cursor), nullptr);
  EXPECT_EQ(cursor, 0);
  // 100 is an empty slot inside the range; 251 and 0 lie outside First()..Last() and are answered
  // without looking at a slot.
  EXPECT_EQ(plex.IsFree(100), 1);
  EXPECT_EQ(plex.IsFree(5), 0);
  EXPECT_EQ(plex.IsFree(251), 1);
  EXPECT_EQ(plex.IsFree(0), 1);
}

TEST(Plex, StoringBelowTheHeadKeepsTheRingAscending)
{
  // 201 comes first, so 5 then needs a chunk below it. With 100 slots a chunk the five items share
  // 1-100, 201-300, 401-500 and 1001-1100, hence four chunks.
  std::vector<int> items = {201, 5, 1001, 450, 2};
  Plex<int> plex(100, "Meshes");
  for (int& item : items)
    plex.Put(item, &item);
  EXPECT_EQ(Forward(plex), (std::vector<int>{2, 5, 201, 450, 1001}));
  EXPECT_EQ(Backward(plex), (std::vector<int>{1001, 450, 201, 5, 2}));
  EXPECT_EQ(plex.ChunkCount(), 4);
}

TEST(Plex, RemovingTheOnlyItemEmptiesAndTheNextPutStartsAnew)
{
  int a = 120;
  int b = 7;
  int c = 10;
  Plex<int> plex(10, "Functions");
  plex.Put(7, &b);
  plex.Put(120, &a);
  plex.Remove(7);
  EXPECT_EQ(plex.First(), 120);
  EXPECT_EQ(plex.Last(), 120);
  plex.Remove(120);
  EXPECT_EQ(plex.First(), 0);
  EXPECT_EQ(plex.Last(), 0);
  EXPECT_EQ(plex.Count(), 0);
  EXPECT_EQ(plex.ChunkCount(), 2);  // Remove releases no chunk
  // First() is 0 by now, so this Put clears the ring down to its head and moves the head to 10
  // before storing.
  plex.Put(10, &c);
  EXPECT_EQ(plex.ChunkCount(), 1);
  EXPECT_EQ(plex.First(), 10);
  EXPECT_EQ(plex.Get(10), &c);
  EXPECT_EQ(Forward(plex), std::vector<int>{10});
}

TEST(Plex, NullStoreCountsDownOnlyAnOccupiedSlot)
{
  int a = 1;
  int b = 9;
  Plex<int> plex(4, "Sets");
  plex.Put(1, &a);
  plex.Put(9, &b);
  plex.Put(5, nullptr);  // empty slot inside the range
  EXPECT_EQ(plex.Count(), 2);
  // Put first stretches Last() to 20, then Vacate walks it back to the nearest occupied slot, 9.
  plex.Put(20, nullptr);  // beyond the range: last stays on the last item
  EXPECT_EQ(plex.Last(), 9);
  EXPECT_EQ(plex.Count(), 2);
  plex.Remove(3);  // empty slot inside the range
  EXPECT_EQ(plex.Count(), 2);
  plex.Put(9, nullptr);
  EXPECT_EQ(plex.Count(), 1);
  EXPECT_EQ(plex.Last(), 1);
  plex.Put(1, nullptr);
  EXPECT_EQ(plex.Count(), 0);
  EXPECT_EQ(plex.First(), 0);
  EXPECT_EQ(plex.ChunkCount(), 1);  // emptied by a null store: cleared
  Plex<int> fresh(4);
  // An empty Plex briefly takes 3 as both ends; vacating that slot brings First() back to 0.
  fresh.Put(3, nullptr);
  EXPECT_EQ(fresh.Count(), 0);
  EXPECT_EQ(fresh.First(), 0);
}

TEST(Plex, AppendFollowsTheLastIndex)
{
  std::vector<int> items(5);
  Plex<int> plex(2);
  plex.Put(3, &items[0]);
  plex.Append(&items[1]);
  plex.Append(&items[2]);
  EXPECT_EQ(plex.Get(4), &items[1]);
  EXPECT_EQ(plex.Get(5), &items[2]);
  EXPECT_EQ(plex.Count(), 3);
  Plex<int> empty(2);
  // Last() is 0 when empty, so the first Append lands on index 1.
  empty.Append(&items[3]);
  EXPECT_EQ(empty.First(), 1);
}

TEST(Plex, FatalReports)
{
  static int a = 1;
  static int b = 2;
  EXPECT_FATAL({ Plex<int> plex(0, "Nodes"); }, 1, test::FatalReport("Invalid ructor specification in Plex Nodes"));
  EXPECT_FATAL({ Plex<int> plex(-3); }, 1, test::FatalReport("Invalid ructor specification in Plex"));
  EXPECT_FATAL(Plex<int>(10, "Nodes").Put(0, &a), 1, test::FatalReport("Invalid Plex Nodes index 0"));
  EXPECT_FATAL(Plex<int>(10, "Nodes").Put(-4, &a), 1, test::FatalReport("Invalid Plex Nodes index -4"));
  EXPECT_FATAL(Plex<int>(10).Get(1), 1, test::FatalReport("Invalid Plex Type index 1"));
  EXPECT_FATAL(Plex<int>(10).Remove(1), 1, test::FatalReport("Invalid Plex Type index 1"));
  // 15 lies inside 3..30 but holds nothing, so it gets the missing-item report; 31 in the next
  // case is past Last() and gets the range report.
  EXPECT_FATAL(
      {
        Plex<int> plex(10, "Elements");
        plex.Put(3, &a);
        plex.Put(30, &b);
        plex.Get(15);
      },
      1, test::FatalReport("Do not exist index 15 in Plex Elements"));
  EXPECT_FATAL(
      {
        Plex<int> plex(10, "Elements");
        plex.Put(3, &a);
        plex.Put(30, &b);
        plex.Get(31);
      },
      1, test::FatalReport("Invalid Plex Elements index 31"));
  // The report uses the name held when the failure happens, so it must show the one set between
  // the two stores.
  EXPECT_FATAL(
      {
        Plex<int> plex(10, "Elements");
        plex.Put(3, &a);
        plex.SetName("Bodies");
        plex.Put(3, &b);
      },
      1, test::FatalReport("Repeated index 3 in Plex Bodies"));
  // INT_MAX + 1 = 2147483648 narrows to -2147483648, which Put refuses as below 1.
  EXPECT_FATAL(
      {
        Plex<int> plex(10, "Nodes");
        plex.Put(INT_MAX, &a);
        plex.Append(&b);
      },
      1, test::FatalReport("Invalid Plex Nodes index -2147483648"));
}

// Random stores, removals, lookups and walks against std::map.
// Items that count the live ones.
struct Counted {
  Counted() { ++live; }
  // Virtual because OwningPlex<Counted> deletes a CountedPair through a Counted pointer.
  virtual ~Counted() { --live; }
  static inline int live = 0;
};
struct CountedPair : Counted {
  int second = 2;
};

TEST(OwningPlex, TakesOverWhatItStoresAndDeletesARefusedItem)
{
  {
    OwningPlex<Counted> plex(2, "Owned");
    // Put returns the pointer type it was given, so second stays reachable although the container
    // stores a Counted pointer.
    CountedPair* pair = plex.Put(3, std::make_unique<CountedPair>());
    EXPECT_EQ(plex.Get(3), pair);
    EXPECT_EQ(pair->second, 2);
    Counted* appended = plex.Append(std::make_unique<Counted>());
    EXPECT_EQ(plex.Get(4), appended);
    // Slot 3 is taken, so the report comes before release() and the unique_ptr still owns the
    // newcomer; the two stored items stay the only live ones.
    EXPECT_FATAL(plex.Put(3, std::make_unique<Counted>()), 1, test::FatalReport("Repeated index 3 in Plex Owned"));
    EXPECT_EQ(Counted::live, 2);
    EXPECT_EQ(plex.Count(), 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Plex, RandomOperationsMatchAMap)
{
  // The fixed seed makes a failing run repeatable. The four bases each open a window of 50
  // indices, so operations often meet the same slots while long gaps separate the windows.
  std::mt19937 gen(3);
  std::vector<int> pool(4000);
  for (int chunkSize : {1, 3, 7, 100}) {
    Plex<int> plex(chunkSize, "Random");
    std::map<int, int*> model;
    auto randomIndex = [&] {
      // Indices near INT_MAX only with chunks big enough to keep the
      // chunk directory small.
      const int bases[] = {1, 1000, 100000, chunkSize > 1 ? INT_MAX - 60 : 5000000};
      return bases[gen() % 4] + static_cast<int>(gen() % 50);
    };
    for (int step = 0; step < 6000; ++step) {
      const int op = static_cast<int>(gen() % 10);
      const int i = randomIndex();
      if (op < 5) {
        // Storing an item on an occupied slot is fatal, so the model is asked first.
        if (!model.count(i)) {
          int* item = &pool[gen() % pool.size()];
          plex.Put(i, item);
          model[i] = item;
        }
      } else if (op == 5) {
        plex.Put(i, nullptr);
        model.erase(i);
      } else if (op == 6 && !model.empty() && i >= plex.First() && i <= plex.Last()) {
        // Remove is fatal outside First()..Last() but accepts an empty slot there, so the guard
        // tests only the range; erasing an absent key changes nothing.
        plex.Remove(i);
        model.erase(i);
      } else if (op == 7 && model.count(i)) {
        ASSERT_EQ(plex.Get(i), model[i]);
      } else if (op == 8 && !model.empty() && model.rbegin()->first < INT_MAX) {
        // The guard leaves room for one more index, as appending past INT_MAX is fatal.
        int* item = &pool[gen() % pool.size()];
        plex.Append(item);
        model[model.rbegin()->first + 1] = item;
      } else if (op == 9 && gen() % 50 == 0) {
        plex.Clear();
        model.clear();
        ASSERT_EQ(plex.ChunkCount(), 1);
      }
      ASSERT_EQ(plex.IsFree(i), model.count(i) ? 0 : 1);
      ASSERT_EQ(plex.Count(), static_cast<int>(model.size()));
      ASSERT_EQ(plex.First(), model.empty() ? 0 : model.begin()->first);
      ASSERT_EQ(plex.Last(), model.empty() ? 0 : model.rbegin()->first);
      // Full walks visit every item, so they run only on steps divisible by 97.
      if (step % 97 == 0) {
        std::vector<int> keys;
        for (const auto& entry : model)
          keys.push_back(entry.first);
        ASSERT_EQ(Forward(plex), keys);
        std::reverse(keys.begin(), keys.end());
        ASSERT_EQ(Backward(plex), keys);
        int cursor = 0;
        // The lists above compare indices only; this walk also compares the stored pointers.
        for (const auto& entry : model)
          ASSERT_EQ(plex.Next(cursor), entry.second);
      }
    }
  }
}

TEST(Plex, WalksResumeFromAnyCursor)
{
  std::vector<int> items(30);
  Plex<int> plex(4);
  for (int i : {2, 3, 9, 17, 18, 26})
    plex.Put(i, &items[i]);
  // Cursors need not sit on an item. Chunks of four leave 13-16 unmade, so 13 points into a
  // missing chunk and 10 at an empty slot; both go on to 17 and back to 9.
  const struct {
    int cursor, next, prev;
  } cases[] = {
      {-5, 2, 0},  {0, 2, 0},    {2, 3, 0},    {4, 9, 3},   {10, 17, 9},
      {13, 17, 9}, {18, 26, 17}, {25, 26, 18}, {26, 0, 18}, {40, 0, 26},
  };
  for (const auto& c : cases) {
    int cursor = c.cursor;
    plex.Next(cursor);
    EXPECT_EQ(cursor, c.next) << "Next from " << c.cursor;
    cursor = c.cursor;
    plex.Prev(cursor);
    EXPECT_EQ(cursor, c.prev) << "Prev from " << c.cursor;
  }
}

}  // namespace
}  // namespace fluvane
