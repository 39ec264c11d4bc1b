#pragma once

#include <functional>
#include <memory>
#include <queue>
#include <vector>

namespace fluvane {

// Fixed-capacity min-heap of object pointers keyed by a real. Items sit in
// slots (a popped slot is free again, and once every slot has been filled an
// append takes the lowest free one); the heap orders slot numbers. The items
// are not owned.
class HeapList {
 public:
  explicit HeapList(int capacity);
  HeapList(const HeapList&) = delete;
  HeapList& operator=(const HeapList&) = delete;

  void Append(void* item, double key);
  // Removes the top item; fatal when the heap is empty.
  void Pop();

  void* Top() const { return items_[heap_[0]]; }
  double TopKey() const { return keys_[heap_[0]]; }
  int TopSlot() const { return heap_[0]; }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  double LargestKey() const { return largestKey_; }
  double SmallestKey() const { return smallestKey_; }

 private:
  static constexpr double kFreeKey = 1e100;

  double KeyAt(int position) const { return keys_[heap_[position]]; }
  void SiftUp(int position);
  void SiftDown(int position);

  std::unique_ptr<void*[]> items_;
  std::unique_ptr<double[]> keys_;
  std::unique_ptr<int[]> heap_;
  double largestKey_ = -1e100;
  double smallestKey_ = 1e100;
  int capacity_;
  int count_ = 0;
  int slotsUsed_ = 0;  // slots ever filled, up to the capacity
  std::priority_queue<int, std::vector<int>, std::greater<>> freeSlots_;
};

}  // namespace fluvane
