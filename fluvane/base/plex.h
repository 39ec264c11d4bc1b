#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fluvane/base/error.h"

namespace fluvane {

// Container of object pointers under 1-based, possibly sparse indices. The
// slots live in chunks covering aligned index ranges, created where indices
// are used and linked in a ring of ascending ranges from the head; a chunk
// directory reaches the chunk of any index in constant time and the chunk
// used last answers runs of neighbouring indices with one range test. The
// Plex does not own the objects; every failure is a fatal report.
template <class T>
class Plex {
 public:
  explicit Plex(int chunkSize);
  Plex(int chunkSize, const std::string& name);
  ~Plex();
  Plex(const Plex&) = delete;
  Plex& operator=(const Plex&) = delete;

  void SetName(const std::string& name) { name_ = name; }
  const std::string& Name() const { return name_; }

  // Stores p at index i; a null p empties the slot.
  void Put(int i, T* p);
  // Stores p at the last used index + 1.
  void Append(T* p);
  // Empties the slot at i, which must lie in First()..Last().
  void Remove(int i);
  // The item at i; fatal outside First()..Last() or for an empty slot.
  T* Get(int i) const;
  // 1 when i lies outside First()..Last() or its slot is empty, else 0.
  int IsFree(int i) const;
  // Forward iteration from cursor 0: the next item, the cursor on its index;
  // null and cursor 0 at the end.
  T* Next(int& cursor) const;
  // Backward iteration from a cursor above Last(); null and cursor 0 after
  // the first item.
  T* Prev(int& cursor) const;
  // Releases every chunk but the head and leaves the Plex empty.
  void Clear();

  int First() const { return first_; }  // 0 when empty
  int Last() const { return last_; }
  int Count() const { return count_; }
  int ChunkCount() const;

 private:
  struct PlexChunk {
    std::unique_ptr<T*[]> slots;
    int first;
    int last;
    PlexChunk* next;
    PlexChunk* prev;
  };

  Plex(int chunkSize, const std::string& name, const std::string& invalidSize);

  static constexpr int kBlockBits = 8;  // directory blocks of 256 chunks
  static constexpr int kBlockMask = (1 << kBlockBits) - 1;

  int ChunkNumber(int i) const { return (i - 1) / chunkSize_; }
  PlexChunk* NewChunk(int number);
  void SetRange(PlexChunk* chunk, int number);
  void Register(int number, PlexChunk* chunk);
  void Unregister(const PlexChunk* chunk);
  PlexChunk* Directory(int number) const;
  PlexChunk* Find(int i) const;
  PlexChunk* ChunkBelow(int number) const;
  PlexChunk* ChunkAbove(int number) const;
  PlexChunk* Locate(int i);
  void LinkAfter(PlexChunk* chunk, PlexChunk* before);
  void Release(PlexChunk* chunk);
  T* Slot(const PlexChunk* chunk, int i) const { return chunk->slots[i - chunk->first]; }
  int OccupiedAfter(int i) const;
  int OccupiedBefore(int i) const;
  void Vacate(int i);
  void CheckRange(int i) const;
  [[noreturn]] void InvalidIndex(int i) const;
  [[noreturn]] static void NoMemory();

  PlexChunk* head_ = nullptr;
  int chunkSize_;
  mutable PlexChunk* current_ = nullptr;
  int first_ = 0;
  int last_ = 0;
  int count_ = 0;
  std::string name_;
  std::vector<std::unique_ptr<PlexChunk*[]>> directory_;
};

template <class T>
Plex<T>::Plex(int chunkSize) : Plex(chunkSize, "Type", "Invalid ructor specification in Plex")
{}

template <class T>
Plex<T>::Plex(int chunkSize, const std::string& name)
    : Plex(chunkSize, name, "Invalid ructor specification in Plex " + name)
{}

template <class T>
Plex<T>::Plex(int chunkSize, const std::string& name, const std::string& invalidSize)
    : chunkSize_(chunkSize), name_(name)
{
  if (chunkSize <= 0)
    FatalError(invalidSize);
  head_ = NewChunk(0);
  head_->next = head_->prev = head_;
  current_ = head_;
}

template <class T>
Plex<T>::~Plex()
{
  PlexChunk* chunk = head_;
  do {
    PlexChunk* next = chunk->next;
    delete chunk;
    chunk = next;
  } while (chunk != head_);
}

template <class T>
void Plex<T>::NoMemory()
{
  FatalError("No more memory available.");
}

template <class T>
void Plex<T>::InvalidIndex(int i) const
{
  FatalError("Invalid Plex " + name_ + " index " + std::to_string(i));
}

template <class T>
void Plex<T>::CheckRange(int i) const
{
  if (i <= 0 || i < first_ || i > last_)
    InvalidIndex(i);
}

template <class T>
int Plex<T>::ChunkCount() const
{
  int n = 0;
  const PlexChunk* chunk = head_;
  do {
    ++n;
    chunk = chunk->next;
  } while (chunk != head_);
  return n;
}

// A chunk with empty slots for the aligned range of chunk number `number`,
// entered in the directory but not yet linked into the ring.
template <class T>
typename Plex<T>::PlexChunk* Plex<T>::NewChunk(int number)
{
  auto* chunk = new (std::nothrow) PlexChunk{};
  if (!chunk)
    NoMemory();
  chunk->slots.reset(new (std::nothrow) T*[chunkSize_]());
  if (!chunk->slots) {
    delete chunk;
    NoMemory();
  }
  SetRange(chunk, number);
  return chunk;
}

template <class T>
void Plex<T>::SetRange(PlexChunk* chunk, int number)
{
  const int64_t first = static_cast<int64_t>(number) * chunkSize_ + 1;
  const int64_t last = first + chunkSize_ - 1;
  chunk->first = static_cast<int>(first);
  chunk->last = last > INT_MAX ? INT_MAX : static_cast<int>(last);
  Register(number, chunk);
}

template <class T>
void Plex<T>::Register(int number, PlexChunk* chunk)
{
  const size_t block = static_cast<size_t>(number) >> kBlockBits;
  try {
    if (block >= directory_.size())
      directory_.resize(block + 1);
    if (!directory_[block])
      directory_[block].reset(new PlexChunk*[kBlockMask + 1]());
  } catch (const std::bad_alloc&) {
    NoMemory();
  }
  directory_[block][number & kBlockMask] = chunk;
}

template <class T>
typename Plex<T>::PlexChunk* Plex<T>::Directory(int number) const
{
  const size_t block = static_cast<size_t>(number) >> kBlockBits;
  if (block >= directory_.size() || !directory_[block])
    return nullptr;
  return directory_[block][number & kBlockMask];
}

// The chunk holding index i >= 1, or null when none was created.
template <class T>
typename Plex<T>::PlexChunk* Plex<T>::Find(int i) const
{
  if (i >= current_->first && i <= current_->last)
    return current_;
  PlexChunk* chunk = Directory(ChunkNumber(i));
  if (chunk)
    current_ = chunk;
  return chunk;
}

// The existing chunk with the highest number below `number`, or null.
template <class T>
typename Plex<T>::PlexChunk* Plex<T>::ChunkBelow(int number) const
{
  PlexChunk* lastChunk = head_->prev;
  if (ChunkNumber(lastChunk->first) < number)
    return lastChunk;
  if (number <= ChunkNumber(head_->first))
    return nullptr;
  for (int m = number - 1; m >= 0; --m) {
    const size_t block = static_cast<size_t>(m) >> kBlockBits;
    if (!directory_[block]) {
      m = static_cast<int>(block << kBlockBits);  // skip the empty block
      continue;
    }
    if (PlexChunk* chunk = directory_[block][m & kBlockMask])
      return chunk;
  }
  return nullptr;
}

// The existing chunk with the lowest number above `number`, or null.
template <class T>
typename Plex<T>::PlexChunk* Plex<T>::ChunkAbove(int number) const
{
  if (number < ChunkNumber(head_->first))
    return head_;
  const int lastNumber = ChunkNumber(head_->prev->first);
  if (lastNumber <= number)
    return nullptr;
  for (int m = number + 1; m < lastNumber; ++m) {
    const size_t block = static_cast<size_t>(m) >> kBlockBits;
    if (!directory_[block]) {
      m = static_cast<int>(((block + 1) << kBlockBits) - 1);  // skip the empty block
      continue;
    }
    if (PlexChunk* chunk = directory_[block][m & kBlockMask])
      return chunk;
  }
  return head_->prev;
}

template <class T>
void Plex<T>::LinkAfter(PlexChunk* chunk, PlexChunk* before)
{
  chunk->prev = before;
  chunk->next = before->next;
  before->next->prev = chunk;
  before->next = chunk;
}

// Makes the chunk holding i current, creating it in ring order when missing.
template <class T>
typename Plex<T>::PlexChunk* Plex<T>::Locate(int i)
{
  CheckRange(i);
  if (PlexChunk* chunk = Find(i))
    return chunk;
  const int number = ChunkNumber(i);
  PlexChunk* chunk = NewChunk(number);
  if (PlexChunk* before = ChunkBelow(number)) {
    LinkAfter(chunk, before);
  } else {
    LinkAfter(chunk, head_->prev);
    head_ = chunk;
  }
  current_ = chunk;
  return chunk;
}

template <class T>
void Plex<T>::Unregister(const PlexChunk* chunk)
{
  const int number = ChunkNumber(chunk->first);
  directory_[static_cast<size_t>(number) >> kBlockBits][number & kBlockMask] = nullptr;
}

template <class T>
void Plex<T>::Release(PlexChunk* chunk)
{
  Unregister(chunk);
  chunk->prev->next = chunk->next;
  chunk->next->prev = chunk->prev;
  delete chunk;
}

template <class T>
void Plex<T>::Clear()
{
  while (head_->next != head_)
    Release(head_->next);
  std::fill(head_->slots.get(), head_->slots.get() + chunkSize_, nullptr);
  current_ = head_;
  first_ = last_ = count_ = 0;
}

template <class T>
T* Plex<T>::Get(int i) const
{
  CheckRange(i);
  const PlexChunk* chunk = Find(i);
  T* item = chunk ? Slot(chunk, i) : nullptr;
  if (!item) {
    FatalError("Do not exist index " + std::to_string(i) + " in Plex " + name_);
  }
  return item;
}

template <class T>
int Plex<T>::IsFree(int i) const
{
  if (i <= 0 || i < first_ || i > last_)
    return 1;
  const PlexChunk* chunk = Find(i);
  return chunk && Slot(chunk, i) ? 0 : 1;
}

template <class T>
void Plex<T>::Put(int i, T* p)
{
  if (i < 1)
    InvalidIndex(i);
  if (first_ == 0) {
    Clear();
    Unregister(head_);
    SetRange(head_, ChunkNumber(i));
    first_ = last_ = i;
  } else if (i > last_) {
    last_ = i;
  } else if (i < first_) {
    first_ = i;
  }
  PlexChunk* chunk = Locate(i);
  T*& slot = chunk->slots[i - chunk->first];
  if (!p) {
    Vacate(i);
    if (first_ == 0)
      Clear();
    return;
  }
  if (slot) {
    FatalError("Repeated index " + std::to_string(i) + " in Plex " + name_);
  }
  slot = p;
  ++count_;
}

template <class T>
void Plex<T>::Append(T* p)
{
  // An index past INT_MAX wraps below 1 and is reported as invalid.
  Put(static_cast<int>(static_cast<int64_t>(last_) + 1), p);
}

template <class T>
void Plex<T>::Remove(int i)
{
  CheckRange(i);
  Vacate(i);
}

// Empties slot i (in First()..Last()) and moves First()/Last() off it; the
// count goes down only when an item was there.
template <class T>
void Plex<T>::Vacate(int i)
{
  PlexChunk* chunk = Find(i);
  if (chunk) {
    T*& slot = chunk->slots[i - chunk->first];
    if (slot)
      --count_;
    slot = nullptr;
  }
  if (i == first_) {
    first_ = OccupiedAfter(i);
    if (first_ == 0)
      last_ = 0;
  } else if (i == last_) {
    last_ = OccupiedBefore(i);
  }
}

// The lowest occupied index above i and not above Last(), or 0.
template <class T>
int Plex<T>::OccupiedAfter(int i) const
{
  if (i >= last_)
    return 0;
  PlexChunk* chunk = Find(i);
  int k = i + 1;
  if (!chunk || k > chunk->last) {
    chunk = chunk ? (chunk->next == head_ ? nullptr : chunk->next) : ChunkAbove(ChunkNumber(i));
    if (!chunk)
      return 0;
    k = chunk->first;
  }
  for (;;) {
    const int end = chunk->last < last_ ? chunk->last : last_;
    for (; k <= end; ++k) {
      if (Slot(chunk, k)) {
        current_ = chunk;
        return k;
      }
    }
    if (end == last_ || chunk->next == head_)
      return 0;
    chunk = chunk->next;
    k = chunk->first;
  }
}

// The highest occupied index below i and not below First(), or 0.
template <class T>
int Plex<T>::OccupiedBefore(int i) const
{
  if (i <= first_ || i <= 1)
    return 0;
  PlexChunk* chunk = Find(i);
  int k = i - 1;
  if (!chunk || k < chunk->first) {
    chunk = chunk ? (chunk == head_ ? nullptr : chunk->prev) : ChunkBelow(ChunkNumber(i));
    if (!chunk)
      return 0;
    k = chunk->last;
  }
  for (;;) {
    const int begin = chunk->first > first_ ? chunk->first : first_;
    for (; k >= begin; --k) {
      if (Slot(chunk, k)) {
        current_ = chunk;
        return k;
      }
    }
    if (begin == first_ || chunk == head_)
      return 0;
    chunk = chunk->prev;
    k = chunk->last;
  }
}

template <class T>
T* Plex<T>::Next(int& cursor) const
{
  if (first_ == 0 || cursor >= last_) {
    cursor = 0;
    return nullptr;
  }
  if (cursor < first_) {
    cursor = first_;
    return Get(first_);
  }
  cursor = OccupiedAfter(cursor);
  return cursor ? Slot(current_, cursor) : nullptr;
}

template <class T>
T* Plex<T>::Prev(int& cursor) const
{
  if (first_ == 0 || cursor <= first_) {
    cursor = 0;
    return nullptr;
  }
  if (cursor > last_) {
    cursor = last_;
    return Get(last_);
  }
  cursor = OccupiedBefore(cursor);
  return cursor ? Slot(current_, cursor) : nullptr;
}

}  // namespace fluvane
