#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "ground/base/error.h"

namespace fluvane {

inline void FillIntegers(int* array, int count, int value)
{
  std::fill(array, array + count, value);
}

// Compressed rows of pointers: row r (counted from base) holds the entries
// rowPointers[r - base] up to rowPointers[r - base + 1]. Slots are filled by
// Insert; the table does not own the pointed objects.
template <class T>
class CSR {
 public:
  // Rows of the given lengths; with tags every entry also keeps a column.
  CSR(int rows, const int* lengths, int base, bool withTags);
  CSR(const CSR&) = delete;
  CSR& operator=(const CSR&) = delete;

  void Insert(T* value, int row, int column);
  // Walk over all entries in row order: start with cursor 0; gives null
  // (row and cursor 0) after the last entry.
  T* Next(int& row, int& cursor) const;
  void ClearValues() { std::fill(values_.get(), values_.get() + count_, nullptr); }
  int EntryCount() const { return count_; }

 private:
  std::unique_ptr<T*[]> values_;
  std::unique_ptr<int[]> rowPointers_;
  std::unique_ptr<int[]> tags_;
  std::int32_t base_;
  std::int32_t count_ = 0;
};

template <class T>
CSR<T>::CSR(int rows, const int* lengths, int base, bool withTags) : base_(base)
{
  std::int64_t total = 0;
  for (int r = 0; r < rows; ++r) {
    if (lengths[r] < 0)
      FatalError("Wrong CSR dimension");
    total += lengths[r];
  }
  if (total < 1)
    FatalError("CSR size must be greater than 0");
  if (total > INT32_MAX)
    FatalError("No more memory available.");
  count_ = static_cast<std::int32_t>(total);
  rowPointers_.reset(new (std::nothrow) int[rows + 1]);
  values_.reset(new (std::nothrow) T*[count_]());
  if (withTags)
    tags_.reset(new (std::nothrow) int[count_]);
  if (!rowPointers_ || !values_ || (withTags && !tags_))
    FatalError("No more memory available.");
  rowPointers_[0] = 0;
  for (int r = 0; r < rows; ++r)
    rowPointers_[r + 1] = rowPointers_[r] + lengths[r];
  if (tags_)
    FillIntegers(tags_.get(), count_, -1);
}

template <class T>
void CSR<T>::Insert(T* value, int row, int column)
{
  const int r = row - base_;
  const int begin = rowPointers_[r];
  const int end = rowPointers_[r + 1];
  for (int i = begin; i < end; ++i) {
    const bool free = tags_ ? tags_[i] < 0 || tags_[i] == column - base_ : values_[i] == nullptr;
    if (free) {
      values_[i] = value;
      if (tags_)
        tags_[i] = column - base_;
      return;
    }
  }
  FatalError("Wrong Row ", row, " definition: Row lenght ", end - begin);
}

template <class T>
T* CSR<T>::Next(int& row, int& cursor) const
{
  if (cursor <= 0) {
    cursor = 0;
    row = base_;
  }
  if (cursor >= count_) {
    row = 0;
    cursor = 0;
    return nullptr;
  }
  while (cursor >= rowPointers_[row - base_ + 1])
    ++row;
  return values_[cursor++];
}

}  // namespace fluvane
