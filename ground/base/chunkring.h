#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace fluvane {

// Slots of T under 1-based indices (a value-initialised T is a free slot),
// held in chunks that cover aligned index ranges and are created where
// indices are used. The chunks form a ring of ascending ranges from the
// head; a chunk directory reaches the chunk of any index in constant time
// and the chunk used last answers runs of neighbouring indices with one
// range test. The index maps of both solvers build on it and keep their
// own bounds and messages; a failed allocation calls noMemory, which must
// not return.
template <class T>
class ChunkRing {
 public:
  struct Chunk {
    std::unique_ptr<T[]> slots;
    int first = 0;
    int last = 0;
    Chunk* next = nullptr;
    Chunk* prev = nullptr;

    bool Holds(int i) const { return first <= i && i <= last; }
    T& Slot(int i) const { return slots[i - first]; }
  };
  using NoMemory = void (*)();

  ChunkRing(int chunkSize, NoMemory noMemory);
  ~ChunkRing();
  ChunkRing(const ChunkRing&) = delete;
  ChunkRing& operator=(const ChunkRing&) = delete;

  int ChunkSize() const { return chunkSize_; }
  Chunk* Head() const { return head_; }
  // The chunk found or created last.
  Chunk* Current() const { return current_; }
  int ChunkCount() const;
  // Calls f(first, last) for each chunk in ring order from the head.
  template <class F>
  void ForEachChunk(F f) const;

  // The chunk holding index i >= 1, or null when none was created.
  Chunk* Find(int i) const;
  // The slot of index i >= 1, its chunk created in ring order when missing.
  T& Locate(int i);
  // Gives the head, which must be the only chunk, the range of index i.
  void MoveHead(int i);
  // Frees every chunk but `kept`, which is cleared and becomes the head of
  // a single-chunk ring (so a slot reference into it stays valid).
  void EmptyKeeping(Chunk* kept);

  // The lowest occupied index in i+1..last, or 0; its chunk becomes current.
  int OccupiedAfter(int i, int last) const;
  // The highest occupied index in first..i-1, or 0; its chunk becomes current.
  int OccupiedBefore(int i, int first) const;

 private:
  static constexpr int kBlockBits = 8;  // directory blocks of 256 chunks
  static constexpr int kBlockMask = (1 << kBlockBits) - 1;

  int ChunkNumber(int i) const { return (i - 1) / chunkSize_; }
  Chunk* NewChunk(int number);
  void SetRange(Chunk* chunk, int number);
  void Register(int number, Chunk* chunk);
  void Unregister(const Chunk* chunk);
  Chunk* Directory(int number) const;
  Chunk* ChunkBelow(int number) const;
  Chunk* ChunkAbove(int number) const;
  static void LinkAfter(Chunk* chunk, Chunk* before);
  static bool Free(const T& v) { return v == T(); }

  int chunkSize_;
  NoMemory noMemory_;
  Chunk* head_ = nullptr;
  mutable Chunk* current_ = nullptr;
  std::vector<std::unique_ptr<Chunk*[]>> directory_;
};

template <class T>
ChunkRing<T>::ChunkRing(int chunkSize, NoMemory noMemory) : chunkSize_(chunkSize), noMemory_(noMemory)
{
  head_ = current_ = NewChunk(0);
  head_->next = head_->prev = head_;
}

template <class T>
ChunkRing<T>::~ChunkRing()
{
  Chunk* chunk = head_;
  do {
    Chunk* next = chunk->next;
    delete chunk;
    chunk = next;
  } while (chunk != head_);
}

template <class T>
int ChunkRing<T>::ChunkCount() const
{
  int n = 0;
  ForEachChunk([&n](int, int) { ++n; });
  return n;
}

template <class T>
template <class F>
void ChunkRing<T>::ForEachChunk(F f) const
{
  const Chunk* chunk = head_;
  do {
    f(chunk->first, chunk->last);
    chunk = chunk->next;
  } while (chunk != head_);
}

// A chunk with free slots for the aligned range of chunk number `number`,
// entered in the directory but not yet linked into the ring.
template <class T>
typename ChunkRing<T>::Chunk* ChunkRing<T>::NewChunk(int number)
{
  auto* chunk = new (std::nothrow) Chunk{};
  if (!chunk)
    noMemory_();
  chunk->slots.reset(new (std::nothrow) T[chunkSize_]());
  if (!chunk->slots) {
    delete chunk;
    noMemory_();
  }
  SetRange(chunk, number);
  return chunk;
}

// The last chunk of the index range ends at the largest index.
template <class T>
void ChunkRing<T>::SetRange(Chunk* chunk, int number)
{
  const int64_t first = static_cast<int64_t>(number) * chunkSize_ + 1;
  const int64_t last = first + chunkSize_ - 1;
  chunk->first = static_cast<int>(first);
  chunk->last = last > INT_MAX ? INT_MAX : static_cast<int>(last);
  Register(number, chunk);
}

template <class T>
void ChunkRing<T>::Register(int number, Chunk* chunk)
{
  const size_t block = static_cast<size_t>(number) >> kBlockBits;
  try {
    if (block >= directory_.size())
      directory_.resize(block + 1);
    if (!directory_[block])
      directory_[block].reset(new Chunk*[kBlockMask + 1]());
  } catch (const std::bad_alloc&) {
    noMemory_();
  }
  directory_[block][number & kBlockMask] = chunk;
}

template <class T>
void ChunkRing<T>::Unregister(const Chunk* chunk)
{
  const int number = ChunkNumber(chunk->first);
  directory_[static_cast<size_t>(number) >> kBlockBits][number & kBlockMask] = nullptr;
}

template <class T>
typename ChunkRing<T>::Chunk* ChunkRing<T>::Directory(int number) const
{
  const size_t block = static_cast<size_t>(number) >> kBlockBits;
  if (block >= directory_.size() || !directory_[block])
    return nullptr;
  return directory_[block][number & kBlockMask];
}

template <class T>
typename ChunkRing<T>::Chunk* ChunkRing<T>::Find(int i) const
{
  if (current_->Holds(i))
    return current_;
  Chunk* chunk = Directory(ChunkNumber(i));
  if (chunk)
    current_ = chunk;
  return chunk;
}

// The existing chunk with the highest number below `number`, or null.
template <class T>
typename ChunkRing<T>::Chunk* ChunkRing<T>::ChunkBelow(int number) const
{
  Chunk* lastChunk = head_->prev;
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
    if (Chunk* chunk = directory_[block][m & kBlockMask])
      return chunk;
  }
  return nullptr;
}

// The existing chunk with the lowest number above `number`, or null.
template <class T>
typename ChunkRing<T>::Chunk* ChunkRing<T>::ChunkAbove(int number) const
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
    if (Chunk* chunk = directory_[block][m & kBlockMask])
      return chunk;
  }
  return head_->prev;
}

template <class T>
void ChunkRing<T>::LinkAfter(Chunk* chunk, Chunk* before)
{
  chunk->prev = before;
  chunk->next = before->next;
  before->next->prev = chunk;
  before->next = chunk;
}

template <class T>
T& ChunkRing<T>::Locate(int i)
{
  if (Chunk* chunk = Find(i))
    return chunk->Slot(i);
  const int number = ChunkNumber(i);
  Chunk* chunk = NewChunk(number);
  if (Chunk* before = ChunkBelow(number)) {
    LinkAfter(chunk, before);
  } else {
    LinkAfter(chunk, head_->prev);
    head_ = chunk;
  }
  current_ = chunk;
  return chunk->Slot(i);
}

template <class T>
void ChunkRing<T>::MoveHead(int i)
{
  Unregister(head_);
  SetRange(head_, ChunkNumber(i));
  current_ = head_;
}

template <class T>
void ChunkRing<T>::EmptyKeeping(Chunk* kept)
{
  for (Chunk* chunk = kept->next; chunk != kept;) {
    Chunk* next = chunk->next;
    Unregister(chunk);
    delete chunk;
    chunk = next;
  }
  kept->next = kept->prev = kept;
  std::fill(kept->slots.get(), kept->slots.get() + chunkSize_, T());
  head_ = current_ = kept;
}

template <class T>
int ChunkRing<T>::OccupiedAfter(int i, int last) const
{
  if (i >= last)
    return 0;
  Chunk* chunk = Find(i);
  int k = i + 1;
  if (!chunk || k > chunk->last) {
    chunk = chunk ? (chunk->next == head_ ? nullptr : chunk->next) : ChunkAbove(ChunkNumber(i));
    if (!chunk)
      return 0;
    k = chunk->first;
  }
  for (;;) {
    const int end = std::min(chunk->last, last);
    for (; k <= end; ++k) {
      if (!Free(chunk->Slot(k))) {
        current_ = chunk;
        return k;
      }
    }
    if (end == last || chunk->next == head_)
      return 0;
    chunk = chunk->next;
    k = chunk->first;
  }
}

template <class T>
int ChunkRing<T>::OccupiedBefore(int i, int first) const
{
  if (i <= first || i <= 1)
    return 0;
  Chunk* chunk = Find(i);
  int k = i - 1;
  if (!chunk || k < chunk->first) {
    chunk = chunk ? (chunk == head_ ? nullptr : chunk->prev) : ChunkBelow(ChunkNumber(i));
    if (!chunk)
      return 0;
    k = chunk->last;
  }
  for (;;) {
    const int begin = std::max(chunk->first, first);
    for (; k >= begin; --k) {
      if (!Free(chunk->Slot(k))) {
        current_ = chunk;
        return k;
      }
    }
    if (begin == first || chunk == head_)
      return 0;
    chunk = chunk->prev;
    k = chunk->last;
  }
}

}  // namespace fluvane
