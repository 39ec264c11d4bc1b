// Plex lookups and walks, the quicksort with carried values and the heap,
// each beside a standard-library peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <queue>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ground/base/heaplist.h"
#include "ground/base/plex.h"
#include "ground/base/sort.h"

namespace {

using fluvane::Plex;

// Node numbers 1001.. in the order a mesh file might give them.
std::vector<int> Indices(int n, bool scattered)
{
  std::vector<int> indices(static_cast<size_t>(n));
  std::iota(indices.begin(), indices.end(), 1001);
  // The generator's fixed seed makes every call with the same n return the same permutation, so
  // Plex and the unordered map are queried in an identical order.
  if (scattered)
    std::shuffle(indices.begin(), indices.end(), std::mt19937(1));
  return indices;
}

void BM_PlexGet(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const auto indices = Indices(n, state.range(1) != 0);
  // The containers are given addresses of these elements, so the vector gets its full size first
  // and must not be resized while they are in use.
  std::vector<int> items(static_cast<size_t>(n));
  Plex<int> plex(100, "Nodes");
  // Insertion is ascending whatever the lookup order: keys 1001 to 1000 + n, exactly the set in
  // indices, so the timed loop looks up only numbers that were put in.
  for (int k = 0; k < n; ++k)
    plex.Put(1001 + k, &items[static_cast<size_t>(k)]);
  for (auto _ : state) {
    for (int i : indices)
      benchmark::DoNotOptimize(plex.Get(i));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// The second argument picks the lookup order: 0 ascending, 1 shuffled.
BENCHMARK(BM_PlexGet)->Args({100000, 0})->Args({100000, 1});

void BM_UnorderedMapGet(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const auto indices = Indices(n, state.range(1) != 0);
  std::vector<int> items(static_cast<size_t>(n));
  std::unordered_map<int, int*> map;
  for (int k = 0; k < n; ++k)
    map[1001 + k] = &items[static_cast<size_t>(k)];
  for (auto _ : state) {
    // The result of find is dereferenced without a test against end(), which holds only while
    // indices and the inserted keys cover the same range.
    for (int i : indices)
      benchmark::DoNotOptimize(map.find(i)->second);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UnorderedMapGet)->Args({100000, 0})->Args({100000, 1});

void BM_PlexNext(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<int> items(static_cast<size_t>(n));
  Plex<int> plex(100, "Nodes");
  // Every second number is left out: for n = 100000 the keys are 1001, 1003, ... 200999, so the
  // walk meets gaps.
  for (int k = 0; k < n; ++k)
    plex.Put(1001 + 2 * k, &items[static_cast<size_t>(k)]);
  for (auto _ : state) {
    // Each pass needs a fresh cursor at 0 to walk the whole container again; a null from Next ends
    // it.
    int cursor = 0;
    while (int* item = plex.Next(cursor))
      benchmark::DoNotOptimize(item);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlexNext)->Arg(100000);

void BM_QuickSortIntWithValues(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::mt19937 gen(2);
  std::vector<int> keys0(static_cast<size_t>(n));
  for (auto& k : keys0)
    k = static_cast<int>(gen() % 1000000);
  // Each value starts equal to its key; integers below 1000000 convert to double exactly.
  std::vector<double> values0(keys0.begin(), keys0.end());
  for (auto _ : state) {
    state.PauseTiming();
    // Sorting works in place, so each iteration needs a fresh unsorted copy, or later ones would
    // time input already in order. The copying stays off the clock.
    auto keys = keys0;
    auto values = values0;
    state.ResumeTiming();
    fluvane::QuickSortIntWithValues(keys.data(), values.data(), 0, n);
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_QuickSortIntWithValues)->Arg(30)->Arg(100000);

void BM_StdSortPairs(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  // Same seed and same modulus as in the quicksort benchmark, so both sort the same key sequence.
  std::mt19937 gen(2);
  std::vector<std::pair<int, double>> pairs0(static_cast<size_t>(n));
  for (auto& p : pairs0) {
    p.first = static_cast<int>(gen() % 1000000);
    p.second = p.first;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto pairs = pairs0;
    state.ResumeTiming();
    // Comparing first alone keeps the carried value out of the ordering; the default pair
    // comparison would also look at second on equal keys.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(pairs.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdSortPairs)->Arg(30)->Arg(100000);

void BM_HeapList(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::mt19937 gen(3);
  std::vector<double> keys(static_cast<size_t>(n));
  for (auto& k : keys)
    k = static_cast<double>(gen());
  fluvane::HeapList heap(n);
  for (auto _ : state) {
    for (double& k : keys)
      heap.Append(&k, k);
    // Draining to zero leaves the heap empty for the next iteration, which appends all n keys to
    // the same object.
    while (heap.Count() != 0) {
      benchmark::DoNotOptimize(heap.Top());
      heap.Pop();
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HeapList)->Arg(100000);

void BM_StdPriorityQueue(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::mt19937 gen(3);
  std::vector<double> keys(static_cast<size_t>(n));
  for (auto& k : keys)
    k = static_cast<double>(gen());
  using Entry = std::pair<double, double*>;
  for (auto _ : state) {
    // std::greater puts the smallest key on top, with equal keys ordered by address. The queue is
    // built anew in each iteration, so the growth of its vector is timed too.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (double& k : keys)
      queue.emplace(k, &k);
    while (!queue.empty()) {
      benchmark::DoNotOptimize(queue.top().second);
      queue.pop();
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdPriorityQueue)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
