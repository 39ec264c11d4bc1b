#pragma once

#include <cstdint>
#include <tuple>
#include <utility>

#include "ground/base/reavec.h"

namespace fluvane {

// Sorting and searching over plain arrays. Every routine takes its arrays as
// anything indexable with [] (raw pointers, std::vector, ...) and works on
// the slots the caller names, so 0-based and 1-based storage both serve.

// Halving search for key among array[first..last] (ascending). Returns the
// slot of an equal element, or -1. With repeated keys the slot returned is
// the first equal element met, not necessarily the first of the run.
template <class Key, class Array>
int BinarySearchInt(const Key& key, const Array& array, int first, int last)
{
  int lo = first - 1;
  int hi = last + 1;
  while (lo + 1 != hi) {
    const int mid = static_cast<int>((static_cast<int64_t>(lo) + hi) / 2);
    if (key < array[mid]) {
      hi = mid;
    } else if (key == array[mid]) {
      return mid;
    } else {
      lo = mid;
    }
  }
  return -1;
}

namespace detail {

// Exchanges slots a and b of the keys and of every carried array.
template <class Keys, class... Carried>
inline void SortExchange(Keys& keys, int a, int b, Carried&... carried)
{
  using std::swap;
  swap(keys[a], keys[b]);
  (swap(carried[a], carried[b]), ...);
}

// Partitions keys[lo..hi] around the median of its first, middle and last
// keys; on return lo..j holds keys not above the pivot, i..hi keys not below.
template <class Keys, class... Carried>
inline void SortPartition(Keys& keys, int lo, int hi, int& i, int& j, Carried&... carried)
{
  const int mid = lo + (hi - lo) / 2;
  if (keys[mid] < keys[lo])
    SortExchange(keys, lo, mid, carried...);
  if (keys[hi] < keys[mid]) {
    SortExchange(keys, mid, hi, carried...);
    if (keys[mid] < keys[lo])
      SortExchange(keys, lo, mid, carried...);
  }
  const auto pivot = keys[mid];
  i = lo + 1;
  j = hi - 1;
  do {
    while (keys[i] < pivot)
      ++i;
    while (pivot < keys[j])
      --j;
    if (i <= j) {
      if (i < j)
        SortExchange(keys, i, j, carried...);
      ++i;
      --j;
    }
  } while (i <= j);
}

// Straight insertion over keys[first..last] behind a sentinel: the smallest
// of the first five keys, which the partitioning left as the smallest of all.
template <class Keys, class... Carried>
inline void SortInsertion(Keys& keys, int first, int last, Carried&... carried)
{
  if (last <= first)
    return;
  const int probeEnd = last < first + 4 ? last : first + 4;
  int smallest = first;
  for (int p = first + 1; p <= probeEnd; ++p) {
    if (keys[p] < keys[smallest])
      smallest = p;
  }
  if (smallest != first)
    SortExchange(keys, first, smallest, carried...);
  for (int p = first + 2; p <= last; ++p) {
    auto key = std::move(keys[p]);
    auto values = std::make_tuple(std::move(carried[p])...);
    int hole = p;
    while (key < keys[hole - 1]) {
      keys[hole] = std::move(keys[hole - 1]);
      ((carried[hole] = std::move(carried[hole - 1])), ...);
      --hole;
    }
    keys[hole] = std::move(key);
    std::apply([&](auto&... v) { ((carried[hole] = std::move(v)), ...); }, values);
  }
}

}  // namespace detail

// Quicksort of keys[first..first+count-1] ascending, applying every exchange
// and move of a key to the same slot of each carried array. A range of more
// than four keys is partitioned without recursion (larger part stacked,
// smaller part first) until every part holds at most five keys; one final
// insertion pass orders those. The order of equal keys is not defined.
template <class Keys, class... Carried>
void QuickSortCarrying(Keys&& keys, int first, int count, Carried&&... carried)
{
  constexpr int kShort = 5;  // parts of at most this many keys are left
  const int last = first + count - 1;
  if (count > 4) {
    std::pair<int, int> stack[64];
    int depth = 0;
    int lo = first;
    int hi = last;
    for (;;) {
      int i = 0;
      int j = 0;
      detail::SortPartition(keys, lo, hi, i, j, carried...);
      const bool leftShort = j - lo < kShort;
      const bool rightShort = hi - i < kShort;
      if (leftShort && rightShort) {
        if (depth == 0)
          break;
        --depth;
        lo = stack[depth].first;
        hi = stack[depth].second;
      } else if (leftShort) {
        lo = i;
      } else if (rightShort) {
        hi = j;
      } else if (j - lo > hi - i) {
        stack[depth++] = {lo, j};
        lo = i;
      } else {
        stack[depth++] = {i, hi};
        hi = j;
      }
    }
  }
  detail::SortInsertion(keys, first, last, carried...);
}

// Integer keys alone.
template <class Keys>
void QuickSortInt(Keys&& keys, int first, int count)
{
  QuickSortCarrying(keys, first, count);
}

// Integer keys carrying one array of values.
template <class Keys, class Values>
void QuickSortIntWithValues(Keys&& keys, Values&& values, int first, int count)
{
  QuickSortCarrying(keys, first, count, values);
}

// Real keys carrying one array of values.
template <class Keys, class Values>
void QuickSortReal(Keys&& keys, Values&& values, int first, int count)
{
  QuickSortCarrying(keys, first, count, values);
}

// Sorts two real vectors by the first (1-based, over its whole length); the
// values vector is at least as long.
inline void SortReaVecWithValues(ReaVec& keys, ReaVec& values)
{
  QuickSortReal(keys, values, 1, static_cast<int>(keys.Length()));
}

}  // namespace fluvane
