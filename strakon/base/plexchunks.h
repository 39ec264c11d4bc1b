#pragma once

#include <cstdint>

#include "ground/base/chunkring.h"
#include "strakon/base/messages.h"

namespace strakon {

// Map from 1-based indices to values (a value-initialised T is a free slot),
// in the chunks of a ChunkRing. Texts holds the messages of the map.
template <typename T, typename Texts>
class PlexChunks {
 public:
  explicit PlexChunks(int32_t chunkSize) : ring_(CheckedSize(chunkSize), &NoMemory) {}
  PlexChunks(const PlexChunks&) = delete;
  PlexChunks& operator=(const PlexChunks&) = delete;

  int32_t Lowest() const { return lowest_; }
  int32_t Highest() const { return highest_; }
  int32_t ChunkSize() const { return ring_.ChunkSize(); }

  T Get(int32_t i)
  {
    if (i < lowest_ || i > highest_)
      return T();
    return Locate(i);
  }

  T& operator[](int32_t i) { return Locate(i); }

  // Makes the chunk that holds i current, creating it when missing.
  T& Locate(int32_t i)
  {
    if (i < 1 || i < lowest_ || i > highest_)
      FatalMessage(Texts::Lookup, i);
    return ring_.Locate(i);
  }

  int IsFree(int32_t i)
  {
    if (i < lowest_ || i > highest_)
      return 1;
    return Locate(i) == T();
  }

  // Forward iterator: start with cursor 0, stop at a free result.
  T Next(int32_t& cursor)
  {
    if (lowest_ == 0 || cursor >= highest_) {
      cursor = 0;
      return T();
    }
    if (cursor < lowest_) {
      cursor = lowest_;
      if (Locate(cursor) != T())
        return ring_.Current()->Slot(cursor);
    }
    Locate(cursor);
    return Found(cursor = ring_.OccupiedAfter(cursor, highest_));
  }

  void Trim()
  {
    while (highest_ > lowest_ && Locate(highest_) == T())
      highest_--;
    if (highest_ != 0 && Locate(highest_) == T())
      EmptyKeeping(ring_.Current());
  }

  void Clear() { EmptyKeeping(ring_.Head()); }

  template <typename Derived>
  int32_t AddTo(Derived& self, T v)
  {
    int32_t i = 1;
    while (!IsFree(i))
      i++;
    self.Put(i, v);
    return i;
  }

  template <typename Derived>
  void AppendTo(Derived& self, Derived& other)
  {
    int32_t cursor = 0;
    for (T v = other.Next(cursor); v != T(); v = other.Next(cursor))
      self.Put(highest_ + 1, v);
  }

  // Ring of chunk ranges from the head, for inspection.
  template <typename F>
  void ForEachChunk(F f) const
  {
    ring_.ForEachChunk(f);
  }

 protected:
  // Put steps 1 to 3: index test, range widening, locating the slot.
  T& Widen(int32_t i, const char* invalidIndex)
  {
    if (i < 1)
      FatalMessage(invalidIndex, i);
    if (lowest_ == 0) {
      ring_.MoveHead(i);
      lowest_ = highest_ = i;
    } else if (i > highest_) {
      highest_ = i;
    } else if (i < lowest_) {
      lowest_ = i;
    }
    return Locate(i);
  }

  // Put step 6, after a free value was stored at i.
  void Release(int32_t i)
  {
    if (i != lowest_)
      return;
    int32_t cursor = lowest_;
    Next(cursor);
    lowest_ = cursor;
    if (lowest_ == 0)
      EmptyKeeping(ring_.Current());
  }

  // Backward iterator: start with a cursor above highest, stop at a free
  // result.
  T PreviousValue(int32_t& cursor)
  {
    if (lowest_ == 0 || cursor <= lowest_) {
      cursor = 0;
      return T();
    }
    if (cursor > highest_) {
      cursor = highest_;
      if (Locate(cursor) != T())
        return ring_.Current()->Slot(cursor);
    }
    Locate(cursor);
    return Found(cursor = ring_.OccupiedBefore(cursor, lowest_));
  }

  // Frees every chunk but the one kept, which becomes the cleared head of
  // an empty map (so a slot reference into it stays valid).
  void EmptyKeeping(typename fluvane::ChunkRing<T>::Chunk* kept)
  {
    ring_.EmptyKeeping(kept);
    lowest_ = highest_ = 0;
  }

  int32_t lowest_ = 0;
  int32_t highest_ = 0;

 private:
  static int32_t CheckedSize(int32_t chunkSize)
  {
    if (chunkSize < 1)
      FatalMessage("Invalid constructor specification");
    return chunkSize;
  }
  [[noreturn]] static void NoMemory() { FatalMessage("Not space available on heap"); }
  T Found(int32_t i) const { return i ? ring_.Current()->Slot(i) : T(); }

  fluvane::ChunkRing<T> ring_;
};

}  // namespace strakon
