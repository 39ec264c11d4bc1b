#pragma once

#include <ostream>

#include "ground/base/chunklist.h"

namespace fluvane {

// Append-only list of integers (node numbers collected for warnings).
class IntPlex {
 public:
  explicit IntPlex(int chunkSize) : values_(chunkSize) {}

  void Append(int value) { values_.Append(value); }
  // The values, each followed by a tab, a line break "\n\t" before every
  // index that is a multiple of 12.
  void Print(std::ostream& out) const;

  int Count() const { return values_.NextIndex() - 1; }
  int At(int i) const { return values_.At(i); }

 private:
  ChunkList<int> values_;
};

}  // namespace fluvane
