/*
 * Implements construction, copying, moving, filling and resizing of a counted integer array.
 * Storage comes from one helper that ends in a fatal report on a negative size or failed
 * allocation and gives null for size 0, so an empty vector owns no memory. Each operation keeps
 * the length in step with the storage.
 */
#include "ground/base/intvec.h"

#include <algorithm>
#include <new>
#include <string>

#include "ground/base/error.h"

namespace fluvane {

namespace {

int* NewElements(int n, const char* failure)
{
  if (n < 0)
    FatalError("Can't create a vector of size " + std::to_string(n));
  if (n == 0)
    return nullptr;
  int* elements = new (std::nothrow) int[static_cast<size_t>(n)];
  if (!elements)
    FatalError(failure);
  return elements;
}

}  // namespace

IntVec::IntVec(int n) : length_(n), elements_(NewElements(n, "Not space available on heap")) {}

IntVec::IntVec(int n, int value) : IntVec(n)
{
  std::fill_n(elements_.get(), length_, value);
}

IntVec::IntVec(const IntVec& other)
    : length_(other.length_), elements_(NewElements(other.length_, "No more memory available."))
{
  std::copy_n(other.elements_.get(), length_, elements_.get());
}

IntVec::IntVec(IntVec&& other) noexcept : length_(other.length_), elements_(std::move(other.elements_))
{
  // The source's pointer is now null, so its length must drop to 0 to match.
  other.length_ = 0;
}

IntVec& IntVec::operator=(const IntVec& other)
{
  if (this != &other) {
    elements_.reset(NewElements(other.length_, "No more memory available."));
    length_ = other.length_;
    std::copy_n(other.elements_.get(), length_, elements_.get());
  }
  return *this;
}

IntVec& IntVec::operator=(IntVec&& other) noexcept
{
  if (this != &other) {
    elements_ = std::move(other.elements_);
    length_ = other.length_;
    other.length_ = 0;
  }
  return *this;
}

void IntVec::Fill(int value)
{
  if (length_ == 0) {
    FatalError("Can't fill with " + std::to_string(value) + " a zero lenght vector.");
  }
  std::fill_n(elements_.get(), length_, value);
}

void IntVec::Resize(int n, int value)
{
  std::unique_ptr<int[]> elements(NewElements(n, "No more memory available."));
  // Growing from 3 to 5 keeps 3 elements and fills 2; shrinking from 5 to 2 keeps 2 and fills
  // none.
  const int kept = std::min(n, length_);
  std::copy_n(elements_.get(), kept, elements.get());
  std::fill_n(elements.get() + kept, n - kept, value);
  elements_ = std::move(elements);
  length_ = n;
}

}  // namespace fluvane
