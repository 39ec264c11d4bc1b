#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "strakon/base/messages.h"

namespace strakon {

// Owned storage of the containers.
template <typename T>
using HeapArray = std::unique_ptr<T[]>;

// Allocates n elements of T; a negative or unsatisfiable request is fatal.
template <typename T>
HeapArray<T> HeapAlloc(int64_t n)
{
  if (n < 0 || static_cast<uint64_t>(n) > std::numeric_limits<std::size_t>::max() / sizeof(T))
    FatalMessage("Not space available on heap");
  HeapArray<T> p(new (std::nothrow) T[static_cast<std::size_t>(n)]);
  if (!p)
    FatalMessage("Not space available on heap");
  return p;
}

// A count that must fit the 32-bit fields of the containers.
inline int32_t HeapCount(int64_t n)
{
  if (n < 0 || n > std::numeric_limits<int32_t>::max())
    FatalMessage("Not space available on heap");
  return static_cast<int32_t>(n);
}

}  // namespace strakon
