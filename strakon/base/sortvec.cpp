/*
 * Keeps two parallel arrays, keys and values, in which a slot of one belongs to the same slot of
 * the other. Sorting moves both together, so a value still leads back to where its key stood at
 * first. Searches go through Find, which sorts when the flag is unset and then looks up the key by
 * bisection.
 */
#include "strakon/base/sortvec.h"

#include <algorithm>
#include <iomanip>

#include "ground/base/sort.h"
#include "strakon/base/heap.h"
#include "strakon/base/messages.h"
#include "strakon/base/sort.h"

namespace strakon {

void SortVec::Free()
{
  values_.reset();
  keys_.reset();
}

void SortVec::Allocate(uint32_t n)
{
  // The same size keeps the arrays and their contents; otherwise the old ones go first, and
  // nothing is carried over.
  if (n == count_ && (n == 0 || keys_))
    return;
  Free();
  if (n > 0) {
    values_ = HeapAlloc<int32_t>(n);
    keys_ = HeapAlloc<int32_t>(n);
  }
  count_ = n;
}

SortVec::SortVec(uint32_t n)
{
  Resize(n);
}

SortVec::SortVec(const SortVec& other)
{
  *this = other;
}

SortVec::~SortVec()
{
  Free();
}

SortVec& SortVec::operator=(const SortVec& other)
{
  if (this == &other)
    return *this;
  // After this count_ equals the other count, so it can bound both copies.
  Allocate(other.count_);
  std::copy(other.values_.get(), other.values_.get() + count_, values_.get());
  std::copy(other.keys_.get(), other.keys_.get() + count_, keys_.get());
  sorted_ = other.sorted_;
  return *this;
}

SortVec& SortVec::operator=(const IntVec& v)
{
  Allocate(v.Length());
  // Numbering must precede the sort, which carries the numbers along: keys 30, 10, 20 become 10,
  // 20, 30 with values 2, 3, 1.
  Reset();
  SetKeys(v);
  Sort();
  return *this;
}

void SortVec::Resize(uint32_t n)
{
  Allocate(n);
  sorted_ = 0;
  Reset();
}

void SortVec::Reset()
{
  for (uint32_t i = 0; i < count_; i++) {
    values_[i] = static_cast<int32_t>(i + 1);
    keys_[i] = 0;
  }
}

void SortVec::SetKeys(const IntVec& v)
{
  // Copies no more than fits; with a shorter v the remaining slots keep their keys.
  if (count_)
    std::copy(v.At0(0), v.At0(0) + std::min(count_, v.Length()), keys_.get());
}

void SortVec::Sort()
{
  QuickSortIntWithInts(keys_.get(), values_.get(), 0, static_cast<int>(count_));
  sorted_ = 1;
}

int32_t SortVec::Find(int32_t k)
{
  if (!sorted_)
    Sort();
  return fluvane::BinarySearchInt(k, keys_.get(), 0, static_cast<int>(count_) - 1);
}

int32_t SortVec::Bsearch(int32_t k)
{
  int32_t slot = Find(k);
  if (slot < 0)
    FatalMessage("SortVec::Bsearch Element ", k, " not found");
  return values_[slot];
}

int32_t SortVec::Search(int32_t k)
{
  int32_t slot = Find(k);
  return slot < 0 ? -1 : values_[slot];
}

std::ostream& operator<<(std::ostream& os, const SortVec& s)
{
  if (s.count_ == 0)
    return os << "\n\t(Zero size vector)\n";
  // The width must be read and cleared before any output, or it would pad the first "A(". Width 0
  // and precision 6 give 8 columns per key.
  const std::streamsize w = os.width() + os.precision() + 2;
  os.width(0);
  for (uint32_t i = 0; i < s.count_; i++)
    os << "A(" << s.values_[i] << ")= " << std::setw(static_cast<int>(w)) << s.keys_[i] << "  ";
  return os.flush();
}

}  // namespace strakon
