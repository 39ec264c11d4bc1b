/*
 * Tests VoidPlex and IntPlex, maps from 1-based indices to values where null or 0 means a free
 * slot. One part drives each map and a std::map with the same random operations and compares them;
 * the rest pins down single cases: fatal messages, chunk ranges, the bounds after freeing, the
 * largest index and references into slots. The helpers turn a map into a list of index and value
 * pairs, so both sides compare as plain vectors.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <sstream>
#include <utility>
#include <vector>

#include "ground/base/random.h"
#include "strakon/base/fatal_testing.h"
#include "strakon/base/intplex.h"
#include "strakon/base/voidplex.h"

namespace strakon {
namespace {

// Turns a number into a pointer that is only stored and compared, never dereferenced; P(0) is
// null, the free value.
void* P(intptr_t v)
{
  return reinterpret_cast<void*>(v);
}

// Walks the map from cursor 0 and records the index that Next leaves in the cursor with each
// value. The cursor must be back at 0 at the end, so that the same variable can start another
// walk.
template <typename Plex>
std::vector<std::pair<int32_t, intptr_t>> Forward(Plex& p)
{
  std::vector<std::pair<int32_t, intptr_t>> out;
  int32_t cursor = 0;
  for (auto v = p.Next(cursor); v; v = p.Next(cursor))
    out.emplace_back(cursor, (intptr_t)v);
  EXPECT_EQ(cursor, 0);
  return out;
}

// Inserts at the front, so the backward walk comes out in ascending order and compares directly
// with Entries. The cursor has to start above the highest index: an entry at INT32_MAX itself
// would be skipped.
std::vector<std::pair<int32_t, intptr_t>> Backward(IntPlex& p)
{
  std::vector<std::pair<int32_t, intptr_t>> out;
  int32_t cursor = INT32_MAX;
  for (int32_t v = p.Previous(cursor); v; v = p.Previous(cursor))
    out.insert(out.begin(), {cursor, v});
  return out;
}

std::vector<std::pair<int32_t, intptr_t>> Entries(const std::map<int32_t, intptr_t>& m)
{
  return {m.begin(), m.end()};
}

std::vector<std::pair<int32_t, int32_t>> Chunks(const VoidPlex& p)
{
  std::vector<std::pair<int32_t, int32_t>> out;
  p.ForEachChunk([&out](int32_t first, int32_t last) { out.emplace_back(first, last); });
  return out;
}

// The index Add must choose: for entries at 1, 2 and 4 it is 3.
int32_t FirstFree(const std::map<int32_t, intptr_t>& m)
{
  int32_t i = 1;
  while (m.count(i))
    i++;
  return i;
}

// Applies one random operation to the map and to a std::map model.
template <typename Plex>
void RandomStep(Plex& p, std::map<int32_t, intptr_t>& model, fluvane::Random& r, int32_t range)
{
  const int32_t i = 1 + r.Next() % range;
  // A quarter of the values are 0, so that stores also free slots.
  const intptr_t v = r.Next() % 4 == 0 ? 0 : 1 + r.Next() % 50;
  const int op = r.Next() % 100;
  if (op < 50) {
    if constexpr (std::is_same_v<Plex, VoidPlex>) {
      // VoidPlex treats a second Put on an occupied index as fatal, so an entry there has to go
      // through Replace. Storing null is allowed either way and frees the slot.
      if (v != 0 && model.count(i))
        p.Replace(i, P(v));
      else
        p.Put(i, P(v));
    } else {
      p.Put(i, static_cast<int32_t>(v));
    }
    if (v)
      model[i] = v;
    else
      model.erase(i);
  } else if (op < 65) {
    if constexpr (std::is_same_v<Plex, IntPlex>) {
      // Ranges from -25 to 25, so a sum can reach 0, which the model must treat as a free index.
      const int32_t a = static_cast<int32_t>(v) - 25;
      p.Accumulate(i, a);
      intptr_t sum = (model.count(i) ? model[i] : 0) + a;
      if (sum)
        model[i] = sum;
      else
        model.erase(i);
    } else {
      EXPECT_EQ(p.IsFree(i), model.count(i) ? 0 : 1);
    }
  } else if (op < 85) {
    EXPECT_EQ((intptr_t)p.Get(i), model.count(i) ? model[i] : 0) << "index " << i;
  } else if (op < 93) {
    if (v) {
      int32_t expected = FirstFree(model);
      if constexpr (std::is_same_v<Plex, VoidPlex>) {
        EXPECT_EQ(p.Add(P(v)), expected);
      } else {
        EXPECT_EQ(p.Add(static_cast<int32_t>(v)), expected);
      }
      model[expected] = v;
    }
  } else if (op < 98) {
    p.Trim();
  } else if (op < 99) {
    if constexpr (std::is_same_v<Plex, VoidPlex>) {
      p.Squeeze();
      std::map<int32_t, intptr_t> squeezed;
      // Squeezing keeps the lowest index and closes the gaps behind it: 3, 7, 9 become 3, 4, 5.
      int32_t next = model.empty() ? 0 : model.begin()->first;
      for (auto& [k, value] : model)
        squeezed[next++] = value;
      model = squeezed;
    }
  } else {
    p.Clear();
    model.clear();
  }
}

// Runs 3000 steps from a fixed seed, so a failure repeats. Lowest is compared after every step,
// while the full contents, which cost a walk over the map, are compared every 50 steps.
template <typename Plex>
void CheckAgainstModel(int32_t chunkSize, uint32_t seed)
{
  fluvane::Random r(seed);
  Plex p(chunkSize);
  std::map<int32_t, intptr_t> model;
  for (int step = 0; step < 3000; step++) {
    RandomStep(p, model, r, 400);
    ASSERT_EQ(p.Lowest(), model.empty() ? 0 : model.begin()->first) << "step " << step;
    // Highest is only an upper bound: freeing the last entry may leave it above the last one still
    // occupied.
    ASSERT_GE(p.Highest(), model.empty() ? 0 : model.rbegin()->first);
    if (step % 50 == 0) {
      ASSERT_EQ(Forward(p), Entries(model)) << "step " << step;
      if constexpr (std::is_same_v<Plex, IntPlex>) {
        ASSERT_EQ(Backward(p), Entries(model)) << "step " << step;
      }
    }
  }
  // The last step is 2999, not a multiple of 50, so the final state needs its own comparison.
  EXPECT_EQ(Forward(p), Entries(model));
}

TEST(IndexMaps, MatchAMapModelUnderRandomOperations)
{
  // With size 1 each index has its own chunk, while with size 100 indices 1 to 400 share four.
  for (int32_t chunkSize : {1, 7, 100}) {
    CheckAgainstModel<VoidPlex>(chunkSize, 11 + chunkSize);
    CheckAgainstModel<IntPlex>(chunkSize, 29 + chunkSize);
  }
}

TEST(IndexMaps, FatalChecks)
{
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { VoidPlex p(0); }, "Invalid constructor specification"},
      {[] { IntPlex p(-3); }, "Invalid constructor specification"},
      {[] {
         // An empty map has the range 0 to 0, so index 0 passes the range test of Get and is
         // refused only by Locate.
         VoidPlex p(10);
         p.Get(0);
       },
       "Invalid void index -2- 0"},
      {[] {
         IntPlex p(10);
         p.Get(0);
       },
       "Invalid Int index(2) 0"},
      {[] {
         VoidPlex p(10);
         // The range is now 3 to 3; operator[] does not widen it, so 4 is refused.
         p.Put(3, P(1));
         p[4];
       },
       "Invalid void index -2- 4"},
      {[] {
         IntPlex p(10);
         p.Put(3, 1);
         p[2];
       },
       "Invalid Int index(2) 2"},
      {[] {
         VoidPlex p(10);
         p.Put(0, P(1));
       },
       "Invalid void index 0"},
      {[] {
         VoidPlex p(10);
         p.Replace(-1, P(1));
       },
       "Invalid void index -1"},
      {[] {
         IntPlex p(10);
         p.Put(-2, 1);
       },
       "Invalid Int index(1) -2"},
      {[] {
         IntPlex p(10);
         p.Accumulate(0, 1);
       },
       "Invalid Int index(1) 0"},
      {[] {
         IntPlex p(10);
         p.AccumulateRef(0, 1);
       },
       "Invalid Int index(5) 0"},
      {[] {
         VoidPlex p(10);
         p.Put(7, P(1));
         p.Put(7, P(2));
       },
       "Repeated index 7 in VoidPlex"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

TEST(IndexMaps, AnOwningMapTakesOverWhatItStoresAndDeletesARefusedEntry)
{
  struct Counted {
    explicit Counted(int& live) : live_(live) { ++live_; }
    ~Counted() { --live_; }
    int& live_;
  };
  // Declared outside the map's scope because the destructors of the stored objects still write to
  // it when the map goes.
  int live = 0;
  {
    OwningTypedPlex<Counted> map(4);
    Counted* first = map.Put(7, std::make_unique<Counted>(live));
    EXPECT_EQ(map.Get(7), first);
    EXPECT_FATAL(map.Put(7, std::make_unique<Counted>(live)), 2, FatalOutput("Repeated index 7 in VoidPlex"));
    EXPECT_EQ(live, 1);
  }
  EXPECT_EQ(live, 0);
}

TEST(IndexMaps, ChunksFormASortedRing)
{
  VoidPlex p(100);
  // Index 5 lies outside the empty range, so Get answers without making a chunk.
  EXPECT_EQ(p.Get(5), nullptr);
  EXPECT_EQ(Chunks(p).size(), 1u);
  p.Put(250, P(1));
  p.Put(50, P(2));
  p.Put(150, P(3));
  EXPECT_EQ(Chunks(p), (std::vector<std::pair<int32_t, int32_t>>{{1, 100}, {101, 200}, {201, 300}}));

  VoidPlex gaps(10);
  gaps.Put(5, P(1));
  gaps.Put(45, P(2));
  // Index 25 lies between 5 and 45, so Get looks for its chunk and creates 21 to 30; 11 to 20 and
  // 31 to 40 stay missing.
  EXPECT_EQ(gaps.Get(25), nullptr);
  EXPECT_EQ(Chunks(gaps), (std::vector<std::pair<int32_t, int32_t>>{{1, 10}, {21, 30}, {41, 50}}));

  // Emptying leaves a single chunk, which moves to the next index stored.
  p.Put(250, nullptr);
  // This was the lowest entry, so the lowest index moves on to 150; freeing that one too finds no
  // successor and empties the map.
  p.Put(50, nullptr);
  p.Put(150, nullptr);
  EXPECT_EQ(p.Lowest(), 0);
  EXPECT_EQ(p.Highest(), 0);
  EXPECT_EQ(Chunks(p).size(), 1u);
  p.Put(1234, P(4));
  EXPECT_EQ(Chunks(p), (std::vector<std::pair<int32_t, int32_t>>{{1201, 1300}}));
}

TEST(IndexMaps, FreeingTheEndsAndAdding)
{
  VoidPlex v(10);
  IntPlex n(10);
  for (int32_t i : {4, 6, 8}) {
    v.Put(i, P(i));
    n.Put(i, i);
  }
  v.Put(4, nullptr);
  n.Put(4, 0);
  EXPECT_EQ(v.Lowest(), 6);
  EXPECT_EQ(n.Lowest(), 6);
  v.Put(8, nullptr);
  n.Put(8, 0);
  // VoidPlex leaves the bound at the freed index, while IntPlex steps down by one, without
  // searching on to the entry at 6.
  EXPECT_EQ(v.Highest(), 8);
  EXPECT_EQ(n.Highest(), 7);
  EXPECT_EQ(v.Add(P(1)), 1);
  // The entries left are 1, just added, and 6.
  EXPECT_EQ(v.Count(), 2);

  VoidPlex full(10);
  for (int32_t i = 1; i <= 3; i++)
    full.Put(i, P(i));
  EXPECT_EQ(full.Add(P(9)), 4);
  EXPECT_EQ(VoidPlex(10).Add(P(9)), 1);

  VoidPlex sparse(4);
  for (int32_t i : {3, 7, 9})
    sparse.Put(i, P(i));
  sparse.Squeeze();
  EXPECT_EQ(Forward(sparse), (std::vector<std::pair<int32_t, intptr_t>>{{3, 3}, {4, 7}, {5, 9}}));
  // Squeeze moves the entries but leaves the bound at 9; Trim then lowers it to the last occupied
  // index.
  EXPECT_EQ(sparse.Highest(), 9);
  sparse.Trim();
  EXPECT_EQ(sparse.Highest(), 5);

  VoidPlex target(10);
  target.Put(2, P(20));
  // Append puts each value after the current highest index, so the values land at 3, 4 and 5
  // because target ends at 2, whatever their indices in sparse.
  target.Append(sparse);
  EXPECT_EQ(Forward(target), (std::vector<std::pair<int32_t, intptr_t>>{{2, 20}, {3, 3}, {4, 7}, {5, 9}}));
}

TEST(IndexMaps, TheLastChunkEndsAtTheLargestIndex)
{
  IntPlex p(100);
  p.Put(INT32_MAX, 5);
  p.Put(INT32_MAX - 150, 7);
  EXPECT_EQ(p.Get(INT32_MAX), 5);
  EXPECT_EQ(Forward(p), (std::vector<std::pair<int32_t, intptr_t>>{{INT32_MAX - 150, 7}, {INT32_MAX, 5}}));
  // Starting at the top index steps to the entry before it, so the value 5 stored there is not
  // returned.
  int32_t cursor = INT32_MAX;
  EXPECT_EQ(p.Previous(cursor), 7);
  EXPECT_EQ(cursor, INT32_MAX - 150);
  VoidPlex v(100);
  v.Put(INT32_MAX, P(3));
  // A full chunk from 2147483601 would end at 2147483700, beyond int32_t, so this one is cut to 47
  // slots.
  EXPECT_EQ(Chunks(v), (std::vector<std::pair<int32_t, int32_t>>{{2147483601, INT32_MAX}}));
  EXPECT_EQ(Forward(v), (std::vector<std::pair<int32_t, intptr_t>>{{INT32_MAX, 3}}));
}

TEST(IndexMaps, AZeroLeftByAccumulateRefHidesNothing)
{
  IntPlex p(4);
  // Leaves index 3 inside the range with value 0. Walks must pass over it without stopping, since
  // a free result also marks their end.
  int32_t& first = p.AccumulateRef(3, 0);
  p.Put(9, 4);
  p.Put(14, 6);
  EXPECT_EQ(Forward(p), (std::vector<std::pair<int32_t, intptr_t>>{{9, 4}, {14, 6}}));
  EXPECT_EQ(Backward(p), (std::vector<std::pair<int32_t, intptr_t>>{{9, 4}, {14, 6}}));
  // Writes through the reference, unseen by the map. This works because 9 and 14 went into other
  // chunks and index 3 never left the range.
  first = 17;
  EXPECT_EQ(p.Get(3), 17);
  EXPECT_EQ(Forward(p), (std::vector<std::pair<int32_t, intptr_t>>{{3, 17}, {9, 4}, {14, 6}}));
  p.AccumulateRef(3, -17);
  p.Put(9, 0);
  p.Put(14, 0);
  EXPECT_EQ(Forward(p).size(), 0u);

  std::ostringstream os;
  IntPlex q(5);
  // Eleven entries show the line break after the tenth.
  for (int32_t i = 1; i <= 11; i++)
    q.Put(i, 10 * i);
  os << q;
  EXPECT_EQ(os.str(),
            "P(1)=10  P(2)=20  P(3)=30  P(4)=40  P(5)=50  P(6)=60  P(7)=70  P(8)=80  P(9)=90  P(10)=100  \n"
            "P(11)=110  \n");
}

}  // namespace
}  // namespace strakon
