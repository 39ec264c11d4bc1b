#pragma once

#include "fluvane/base/plex.h"

namespace fluvane {

// Deletes the items of a container that owns them, in index order.
template <class T>
void DeleteEntries(Plex<T>& plex)
{
  int cursor = 0;
  while (T* item = plex.Next(cursor))
    delete item;
}

// A container that owns its items: its destructor deletes them in index order.
template <class T>
class OwningPlex : public Plex<T> {
 public:
  using Plex<T>::Plex;
  ~OwningPlex() { DeleteEntries(*this); }
  OwningPlex(const OwningPlex&) = delete;
  OwningPlex& operator=(const OwningPlex&) = delete;
};

}  // namespace fluvane
