#pragma once

#include <cstdint>
#include <memory>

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

// A VoidPlex of T objects: the casts from and to void* live here only.
// The objects are not owned.
template <class T>
class TypedPlex {
 public:
  explicit TypedPlex(int32_t chunkSize) : plex_(chunkSize) {}
  TypedPlex(const TypedPlex&) = delete;
  TypedPlex& operator=(const TypedPlex&) = delete;

  int32_t Lowest() const { return plex_.Lowest(); }
  int32_t Highest() const { return plex_.Highest(); }
  int32_t ChunkSize() const { return plex_.ChunkSize(); }
  int IsFree(int32_t i) { return plex_.IsFree(i); }
  int32_t Count() { return plex_.Count(); }

  T* Get(int32_t i) { return static_cast<T*>(plex_.Get(i)); }
  // Forward iterator: start with cursor 0, stop at null.
  T* Next(int32_t& cursor) { return static_cast<T*>(plex_.Next(cursor)); }
  // Stores p at i; a pointer over a used slot is fatal, null frees the slot.
  void Put(int32_t i, T* p) { plex_.Put(i, p); }
  int32_t Add(T* p) { return plex_.Add(p); }
  void Trim() { plex_.Trim(); }
  void Squeeze() { plex_.Squeeze(); }
  void Clear() { plex_.Clear(); }

 private:
  VoidPlex plex_;
};

template <class T>
struct DeleteObject {
  void operator()(T* p) const { delete p; }
};

// A TypedPlex that owns its entries: Free releases one entry (an object,
// or the chain it heads), in index order.
template <class T, class Free = DeleteObject<T>>
class OwningTypedPlex : public TypedPlex<T> {
 public:
  using TypedPlex<T>::TypedPlex;
  ~OwningTypedPlex() { DeleteEntries(); }
  OwningTypedPlex(const OwningTypedPlex&) = delete;
  OwningTypedPlex& operator=(const OwningTypedPlex&) = delete;

  using TypedPlex<T>::Put;
  // Stores p at i and takes it over (a refused index leaves it to be
  // deleted); the entry, for the lists that refer to it without owning it.
  template <class U>
  U* Put(int32_t i, std::unique_ptr<U> p)
  {
    U* entry = p.get();
    TypedPlex<T>::Put(i, entry);
    p.release();
    return entry;
  }

  // Frees every entry in index order and empties the map.
  void DeleteEntries()
  {
    int32_t cursor = 0;
    while (T* p = this->Next(cursor))
      Free()(p);
    this->Clear();
  }
  // Frees the entry at i and its slot.
  void Erase(int32_t i)
  {
    T* p = this->Get(i);
    this->Put(i, nullptr);
    Free()(p);
  }
};

}  // namespace strakon
