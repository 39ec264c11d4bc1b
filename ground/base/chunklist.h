#pragma once

#include <memory>
#include <new>
#include <vector>

#include "ground/base/error.h"

namespace fluvane {

// Append-only list of values under 1-based indices, stored in chunks of a
// fixed size: chunk k holds the indices k * size + 1 to (k + 1) * size. A
// value once appended never moves. Shared by IntPlex and CharPlex.
template <class T>
class ChunkList {
 public:
  explicit ChunkList(int chunkSize) : chunkSize_(chunkSize)
  {
    if (chunkSize <= 0)
      FatalError("Invalid ructor specification");
    AddChunk();
  }

  void Append(T value)
  {
    const int offset = nextIndex_ - 1;
    if (static_cast<size_t>(offset / chunkSize_) == chunks_.size())
      AddChunk();
    chunks_[offset / chunkSize_][offset % chunkSize_] = value;
    ++nextIndex_;
  }

  // Releases every chunk but the first; indices start again at 1.
  void Clear()
  {
    chunks_.resize(1);
    nextIndex_ = 1;
  }

  bool Holds(int i) const { return i >= 1 && i < nextIndex_; }
  // The value at i, which the list holds.
  T At(int i) const { return chunks_[(i - 1) / chunkSize_][(i - 1) % chunkSize_]; }

  int NextIndex() const { return nextIndex_; }
  int ChunkCount() const { return static_cast<int>(chunks_.size()); }

 private:
  void AddChunk()
  {
    T* chunk = new (std::nothrow) T[static_cast<size_t>(chunkSize_)];
    if (!chunk)
      FatalError("No more memory available.");
    chunks_.emplace_back(chunk);
  }

  int chunkSize_;
  int nextIndex_ = 1;
  std::vector<std::unique_ptr<T[]>> chunks_;
};

}  // namespace fluvane
