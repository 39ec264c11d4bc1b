#pragma once

#include <cstdint>

#include "strakon/base/plexchunks.h"

namespace strakon {

struct VoidPlexTexts {
  static constexpr const char* Put = "Invalid void index ";
  static constexpr const char* Lookup = "Invalid void index -2- ";
};

// Map from 1-based user numbers to object pointers, in chunks created where
// numbers are used. The objects are not owned.
class VoidPlex : public PlexChunks<void*, VoidPlexTexts> {
 public:
  explicit VoidPlex(int32_t chunkSize) : PlexChunks(chunkSize) {}

  // Stores p at i; a pointer over a used slot is fatal, null frees the slot.
  void Put(int32_t i, void* p);
  // Put without the test for a used slot.
  void Replace(int32_t i, void* p);
  // Moves the entries down over free slots, keeping their order.
  void Squeeze();
  int32_t Count();
  int32_t Add(void* p) { return AddTo(*this, p); }
  VoidPlex& Append(VoidPlex& other)
  {
    AppendTo(*this, other);
    return *this;
  }
};

}  // namespace strakon
