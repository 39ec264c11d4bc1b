#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "strakon/base/heap.h"
#include "strakon/base/messages.h"

namespace strakon {

// One chunk of a chunked index map: the slots of indices first..last.
template <typename T>
struct PlexChunk {
  HeapArray<T> slots;
  int32_t first = 0;
  int32_t last = 0;
  PlexChunk* next = this;
  PlexChunk* previous = this;

  PlexChunk(int32_t index, int32_t size) : slots(HeapAlloc<T>(size)) { SetRange(index, size), Clear(size); }
  PlexChunk(const PlexChunk&) = delete;
  PlexChunk& operator=(const PlexChunk&) = delete;

  // The last chunk of the index range ends at the largest index.
  int32_t SetRange(int32_t index, int32_t size)
  {
    first = size * ((index - 1) / size) + 1;
    last = static_cast<int32_t>(std::min<int64_t>(int64_t(first) + size - 1, INT32_MAX));
    return first;
  }
  void Clear(int32_t size) { std::fill(slots.get(), slots.get() + size, T()); }
  bool Holds(int32_t i) const { return first <= i && i <= last; }
  T& Slot(int32_t i) { return slots[i - first]; }
};

// Map from 1-based indices to values (a value-initialised T is a free slot),
// stored in fixed-size chunks that are created where indices are used and
// linked in a ring sorted by index. Texts holds the messages of the map.
template <typename T, typename Texts>
class PlexChunks {
 public:
  explicit PlexChunks(int32_t chunkSize) : chunkSize_(chunkSize)
  {
    if (chunkSize < 1)
      FatalMessage("Invalid constructor specification");
    head_ = current_ = NewChunk(1);
  }
  ~PlexChunks()
  {
    Clear();
    delete head_;
  }
  PlexChunks(const PlexChunks&) = delete;
  PlexChunks& operator=(const PlexChunks&) = delete;

  int32_t Lowest() const { return lowest_; }
  int32_t Highest() const { return highest_; }
  int32_t ChunkSize() const { return chunkSize_; }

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
    return Reach(i);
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
        return current_->Slot(cursor);
    }
    Locate(cursor);
    for (;;) {
      if (cursor == current_->last) {
        current_ = current_->next;
        if (current_->first <= cursor) {
          cursor = 0;
          return T();
        }
        cursor = current_->first;
      } else {
        cursor++;
      }
      while (cursor < current_->last && current_->Slot(cursor) == T())
        cursor++;
      if (current_->Slot(cursor) != T())
        return current_->Slot(cursor);
    }
  }

  void Trim()
  {
    while (highest_ > lowest_ && Locate(highest_) == T())
      highest_--;
    if (highest_ != 0 && Locate(highest_) == T())
      EmptyKeeping(current_);
  }

  void Clear() { EmptyKeeping(head_); }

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

 protected:
  // Put steps 1 to 3: index test, range widening, locating the slot.
  T& Widen(int32_t i, const char* invalidIndex)
  {
    if (i < 1)
      FatalMessage(invalidIndex, i);
    if (lowest_ == 0) {
      current_ = head_;
      head_->SetRange(i, chunkSize_);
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
      EmptyKeeping(current_);
  }

  // Frees every chunk but the one kept, which becomes the cleared head of
  // an empty map (so a slot reference into it stays valid).
  void EmptyKeeping(PlexChunk<T>* kept)
  {
    PlexChunk<T>* c = kept->next;
    while (c != kept) {
      PlexChunk<T>* next = c->next;
      delete c;
      c = next;
    }
    kept->next = kept->previous = kept;
    kept->Clear(chunkSize_);
    head_ = current_ = kept;
    lowest_ = highest_ = 0;
  }

  PlexChunk<T>* NewChunk(int32_t i)
  {
    PlexChunk<T>* c = new (std::nothrow) PlexChunk<T>(i, chunkSize_);
    if (!c)
      FatalMessage("Not space available on heap");
    return c;
  }

  T& Reach(int32_t i)
  {
    if (current_->Holds(i))
      return current_->Slot(i);
    PlexChunk<T>* last = head_->previous;
    PlexChunk<T>* c = current_;
    while (i > c->last && c != last)
      c = c->next;
    while (c != head_ && i < c->first)
      c = c->previous;
    if (c == head_ && i < head_->first)
      c = last;
    if (!c->Holds(i)) {
      PlexChunk<T>* fresh = NewChunk(i);
      fresh->previous = c;
      fresh->next = c->next;
      c->next->previous = fresh;
      c->next = fresh;
      if (c == last && fresh->first < head_->first)
        head_ = fresh;
      c = fresh;
    }
    current_ = c;
    return c->Slot(i);
  }

  PlexChunk<T>* head_ = nullptr;
  int32_t chunkSize_;
  PlexChunk<T>* current_ = nullptr;
  int32_t lowest_ = 0;
  int32_t highest_ = 0;

 public:
  // Ring of chunk ranges from the head, for inspection.
  template <typename F>
  void ForEachChunk(F f) const
  {
    const PlexChunk<T>* c = head_;
    do {
      f(c->first, c->last);
      c = c->next;
    } while (c != head_);
  }
};

}  // namespace strakon
