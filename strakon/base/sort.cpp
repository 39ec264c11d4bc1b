/*
 * Gives the containers and plain arrays one set of sorts and searches. The container forms pass
 * their data pointer and 0-based bounds on to the array forms or directly to the templates of the
 * ground library. Searches take an inclusive upper slot, while sorts take a number of elements.
 * Binary searches rely on ascending input and do not check it.
 */
#include "strakon/base/sort.h"

#include "ground/base/sort.h"
#include "strakon/base/messages.h"

namespace strakon {

namespace {

// Returns the first match. With hi below lo the loop does not run, so an empty range gives -1.
template <typename T>
int LinearSearch(T x, const T* a, int lo, int hi)
{
  for (int i = lo; i <= hi; i++)
    if (a[i] == x)
      return i;
  return -1;
}

int Count(const IntVec& v)
{
  return static_cast<int>(v.Length());
}

// The carried values must reach as far as the keys.
void CheckCarried(int64_t keys, int64_t values)
{
  if (values < keys)
    FatalMessage("Different lenght vectors ", keys, " != ", values);
}

}  // namespace

int CompareInt(const void* a, const void* b)
{
  const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
  // Comparing avoids the overflow that x - y would have for the smallest int32_t and 1.
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CompareReal(const void* a, const void* b)
{
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  // A NaN on either side fails both tests and gives -1.
  return x > y ? 1 : (x == y ? 0 : -1);
}

int BinarySearchReal(double x, const double* a, int lo, int hi)
{
  return fluvane::BinarySearchInt(x, a, lo, hi);
}

int LinearSearchReal(double x, const double* a, int lo, int hi)
{
  return LinearSearch(x, a, lo, hi);
}

int LinearSearchInt(int32_t x, const int32_t* a, int lo, int hi)
{
  return LinearSearch(x, a, lo, hi);
}

int QuickSortReals(double* a, int first, int count)
{
  fluvane::QuickSortCarrying(a, first, count);
  return 1;
}

int QuickSortIntWithInts(int32_t* keys, int32_t* values, int first, int count)
{
  fluvane::QuickSortIntWithValues(keys, values, first, count);
  return 1;
}

int BinarySearchReaVec3(const ReaVec3& v, double x)
{
  // An empty vector gives the bounds 0 and -1, an empty range.
  return BinarySearchReal(x, v.Data(), 0, v.Count() - 1);
}

int LinearSearchReaVec3(const ReaVec3& v, double x)
{
  return LinearSearchReal(x, v.Data(), 0, v.Count() - 1);
}

void SortReaVec3(ReaVec3& v)
{
  QuickSortReals(v.Data(), 0, v.Count());
}

int BinarySearchIntVec(const IntVec& v, int32_t x)
{
  // Length is tested first so that no address of a first element is asked of an empty vector.
  return v.Length() ? fluvane::BinarySearchInt(x, v.At0(0), 0, Count(v) - 1) : -1;
}

int LinearSearchIntVec(const IntVec& v, int32_t x)
{
  return v.Length() ? LinearSearchInt(x, v.At0(0), 0, Count(v) - 1) : -1;
}

void SortIntVec(IntVec& v)
{
  if (v.Length())
    fluvane::QuickSortInt(v.At0(0), 0, Count(v));
}

void SortIntVecWithReals(IntVec& keys, ReaVec& values)
{
  // The check comes before the sort, so the keys are still unchanged when it fails. Values beyond
  // the keys stay in place.
  CheckCarried(keys.Length(), values.Length());
  if (keys.Length())
    fluvane::QuickSortIntWithValues(keys.At0(0), values.Data(), 0, Count(keys));
}

void SortIntVecWithInts(IntVec& keys, IntVec& values)
{
  CheckCarried(keys.Length(), values.Length());
  if (keys.Length())
    QuickSortIntWithInts(keys.At0(0), values.At0(0), 0, Count(keys));
}

}  // namespace strakon
