#pragma once

#include <cstdint>
#include <ostream>

#include "strakon/base/plexchunks.h"

namespace strakon {

struct IntPlexTexts {
  static constexpr const char* Put = "Invalid Int index(1) ";
  static constexpr const char* Lookup = "Invalid Int index(2) ";
  static constexpr const char* Reference = "Invalid Int index(5) ";
};

// Map from 1-based user numbers to integers (0 is a free slot), in chunks
// created where numbers are used.
class IntPlex : public PlexChunks<int32_t, IntPlexTexts> {
 public:
  explicit IntPlex(int32_t chunkSize) : PlexChunks(chunkSize) {}

  void Put(int32_t i, int32_t v);
  // Adds a to the value at i; a sum of 0 frees the slot as Put does.
  void Accumulate(int32_t i, int32_t a);
  // Adds a to the value at i and returns the slot, which the caller may
  // write; no upkeep, so a 0 may stay at the lowest index.
  int32_t& AccumulateRef(int32_t i, int32_t a);
  // Backward iterator: start with a cursor above highest, stop at 0.
  int32_t Previous(int32_t& cursor);
  int32_t Add(int32_t v) { return AddTo(*this, v); }
  IntPlex& Append(IntPlex& other)
  {
    AppendTo(*this, other);
    return *this;
  }

 private:
  void Free(int32_t i);
};

std::ostream& operator<<(std::ostream& os, IntPlex& p);

}  // namespace strakon
