#pragma once

#include <cstdint>
#include <string>

#include "ground/base/chunkring.h"
#include "ground/base/error.h"

namespace fluvane {

// Container of object pointers under 1-based, possibly sparse indices, in
// the chunks of a ChunkRing. The Plex does not own the objects; every
// failure is a fatal report.
template <class T>
class Plex {
 public:
  explicit Plex(int chunkSize);
  Plex(int chunkSize, const std::string& name);
  ~Plex() = default;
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
  int ChunkCount() const { return ring_.ChunkCount(); }

 private:
  Plex(int chunkSize, const std::string& name, const std::string& invalidSize);

  static int CheckedSize(int chunkSize, const std::string& invalidSize);
  T* Slot(int i) const;
  void Vacate(int i);
  void CheckRange(int i) const;
  [[noreturn]] void InvalidIndex(int i) const;
  [[noreturn]] static void NoMemory();

  ChunkRing<T*> ring_;
  int first_ = 0;
  int last_ = 0;
  int count_ = 0;
  std::string name_;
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
    : ring_(CheckedSize(chunkSize, invalidSize), &Plex::NoMemory), name_(name)
{}

template <class T>
int Plex<T>::CheckedSize(int chunkSize, const std::string& invalidSize)
{
  if (chunkSize <= 0)
    FatalError(invalidSize);
  return chunkSize;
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

// The item at i (in First()..Last()), null for an empty slot.
template <class T>
T* Plex<T>::Slot(int i) const
{
  const auto* chunk = ring_.Find(i);
  return chunk ? chunk->Slot(i) : nullptr;
}

template <class T>
void Plex<T>::Clear()
{
  ring_.EmptyKeeping(ring_.Head());
  first_ = last_ = count_ = 0;
}

template <class T>
T* Plex<T>::Get(int i) const
{
  CheckRange(i);
  T* item = Slot(i);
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
  return Slot(i) ? 0 : 1;
}

template <class T>
void Plex<T>::Put(int i, T* p)
{
  if (i < 1)
    InvalidIndex(i);
  if (first_ == 0) {
    Clear();
    ring_.MoveHead(i);
    first_ = last_ = i;
  } else if (i > last_) {
    last_ = i;
  } else if (i < first_) {
    first_ = i;
  }
  CheckRange(i);
  T*& slot = ring_.Locate(i);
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
  if (auto* chunk = ring_.Find(i)) {
    T*& slot = chunk->Slot(i);
    if (slot)
      --count_;
    slot = nullptr;
  }
  if (i == first_) {
    first_ = ring_.OccupiedAfter(i, last_);
    if (first_ == 0)
      last_ = 0;
  } else if (i == last_) {
    last_ = ring_.OccupiedBefore(i, first_);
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
  cursor = ring_.OccupiedAfter(cursor, last_);
  return cursor ? ring_.Current()->Slot(cursor) : nullptr;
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
  cursor = ring_.OccupiedBefore(cursor, first_);
  return cursor ? ring_.Current()->Slot(cursor) : nullptr;
}

}  // namespace fluvane
