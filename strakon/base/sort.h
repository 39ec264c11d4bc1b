#pragma once

#include <cstdint>

#include "strakon/base/intvec.h"
#include "strakon/base/reavec.h"
#include "strakon/base/reavec3.h"

namespace strakon {

// Three-way comparisons for a standard array sort.
int CompareInt(const void* a, const void* b);
int CompareReal(const void* a, const void* b);

// Searches over the slots lo..hi of an array; -1 when nothing is found.
int BinarySearchReal(double x, const double* a, int lo, int hi);
int LinearSearchReal(double x, const double* a, int lo, int hi);
int LinearSearchInt(int32_t x, const int32_t* a, int lo, int hi);

// Ascending sorts of the slots first..first+count-1; both return 1.
int QuickSortReals(double* a, int first, int count);
int QuickSortIntWithInts(int32_t* keys, int32_t* values, int first, int count);

// Container forms: 0-based positions, -1 when absent.
int BinarySearchReaVec3(const ReaVec3& v, double x);
int LinearSearchReaVec3(const ReaVec3& v, double x);
void SortReaVec3(ReaVec3& v);
int BinarySearchIntVec(const IntVec& v, int32_t x);
int LinearSearchIntVec(const IntVec& v, int32_t x);
void SortIntVec(IntVec& v);
// Sorts the keys carrying the values, which hold at least as many elements.
void SortIntVecWithReals(IntVec& keys, ReaVec& values);
void SortIntVecWithInts(IntVec& keys, IntVec& values);

}  // namespace strakon
