#pragma once

#include <memory>

#include "ground/base/plex.h"

namespace fluvane {

// Deletes the items of a container that owns them, in index order.
template <class T>
void DeleteEntries(Plex<T>& plex)
{
  int cursor = 0;
  while (T* item = plex.Next(cursor))
    delete item;
}

// A container that owns its items: it takes them over when they are stored,
// and its destructor deletes them in index order.
template <class T>
class OwningPlex : public Plex<T> {
 public:
  using Plex<T>::Plex;
  ~OwningPlex() { DeleteEntries(*this); }
  OwningPlex(const OwningPlex&) = delete;
  OwningPlex& operator=(const OwningPlex&) = delete;

  // Stores p at index i and takes it over (a refused index leaves it to be
  // deleted); the item, for the lists that refer to it without owning it.
  template <class U>
  U* Put(int i, std::unique_ptr<U> p)
  {
    U* item = p.get();
    Plex<T>::Put(i, item);
    p.release();
    return item;
  }
  // The same at the last used index + 1.
  template <class U>
  U* Append(std::unique_ptr<U> p)
  {
    U* item = p.get();
    Plex<T>::Append(item);
    p.release();
    return item;
  }
};

}  // namespace fluvane
