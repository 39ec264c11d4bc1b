#pragma once

#include <cstdint>
#include <ostream>

#include "strakon/base/heap.h"
#include "strakon/base/intvec.h"

namespace strakon {

// Table of integer keys with one integer value each (the key's 1-based
// position when built from an IntVec), sorted on the first search.
class SortVec {
 public:
  explicit SortVec(uint32_t n = 0);
  SortVec(const SortVec& other);
  SortVec& operator=(const SortVec& other);
  SortVec& operator=(const IntVec& v);
  ~SortVec();

  uint32_t Count() const { return count_; }
  int32_t Key(uint32_t slot) const { return keys_[slot]; }
  int32_t Value(uint32_t slot) const { return values_[slot]; }
  int Sorted() const { return sorted_; }

  void Resize(uint32_t n);
  void Reset();
  void SetKeys(const IntVec& v);
  void Sort();
  // 0-based slot of the key in the sorted table, or -1.
  int32_t Find(int32_t k);
  // The value stored with the key; an absent key is fatal.
  int32_t Bsearch(int32_t k);
  // The value stored with the key, or -1.
  int32_t Search(int32_t k);

  friend std::ostream& operator<<(std::ostream& os, const SortVec& s);

 private:
  void Allocate(uint32_t n);
  void Free();

  uint32_t count_ = 0;
  HeapArray<int32_t> values_;
  HeapArray<int32_t> keys_;
  int32_t sorted_ = 0;
};

}  // namespace strakon
