/*
 * Keeps a binary min-heap of slot numbers, while items and keys stay put in their slots. Append
 * fills a slot, enters its number at the end of the heap and sifts it up; Pop frees the top slot,
 * moves the last number to the top and sifts it down. Sifting therefore swaps only integers.
 */
#include "ground/base/heaplist.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

#include "ground/base/error.h"

namespace fluvane {

namespace {

template <class T>
std::unique_ptr<T[]> NewArray(int n)
{
  std::unique_ptr<T[]> array(new (std::nothrow) T[static_cast<size_t>(n)]());
  if (!array)
    FatalError("No more memory available.");
  return array;
}

}  // namespace

HeapList::HeapList(int capacity) : capacity_(capacity)
{
  if (capacity < 1)
    FatalError("Invalid HeapList size specification");
  items_ = NewArray<void*>(capacity);
  keys_ = NewArray<double>(capacity);
  heap_ = NewArray<int>(capacity);
  // With the zeroed items, an empty heap shows a null top item with the key kFreeKey.
  std::fill_n(keys_.get(), capacity, kFreeKey);
}

void HeapList::Append(void* item, double key)
{
  if (count_ >= capacity_) {
    FatalError("Cannot append item in a full HeapList. Size = " + std::to_string(capacity_));
  }
  int slot = slotsUsed_;
  if (slotsUsed_ >= capacity_) {
    // Never empty here: the free slots number slotsUsed_ - count_, and count_ is below the
    // capacity.
    slot = freeSlots_.top();
    freeSlots_.pop();
  }
  items_[slot] = item;
  keys_[slot] = key;
  heap_[count_] = slot;
  // Both extremes cover every key ever appended; Pop does not take them back.
  largestKey_ = std::max(largestKey_, key);
  smallestKey_ = std::min(smallestKey_, key);
  SiftUp(count_);
  ++count_;
  if (slotsUsed_ < capacity_)
    ++slotsUsed_;
}

void HeapList::Pop()
{
  if (count_ == 0)
    FatalError("HeapList is empty");
  // Lowered first, so that SiftDown no longer sees the last position, whose slot moves to the top.
  --count_;
  const int slot = heap_[0];
  keys_[slot] = kFreeKey;
  items_[slot] = nullptr;
  freeSlots_.push(slot);
  heap_[0] = heap_[count_];
  SiftDown(0);
}

// Equal keys do not move.
void HeapList::SiftUp(int position)
{
  while (position != 0) {
    // Positions 1 and 2 give 0, positions 3 and 4 give 1.
    const int parent = (position + 1) / 2 - 1;
    if (!(KeyAt(position) < KeyAt(parent)))
      return;
    std::swap(heap_[position], heap_[parent]);
    position = parent;
  }
}

// Of two children with equal keys the right one is taken.
void HeapList::SiftDown(int position)
{
  for (;;) {
    const int left = 2 * position + 1;
    if (left >= count_)
      return;
    const int right = left + 1;
    const int child = right < count_ && !(KeyAt(left) < KeyAt(right)) ? right : left;
    if (!(KeyAt(child) < KeyAt(position)))
      return;
    std::swap(heap_[position], heap_[child]);
    position = child;
  }
}

}  // namespace fluvane
