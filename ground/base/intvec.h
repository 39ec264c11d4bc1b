#pragma once

#include <memory>

namespace fluvane {

// Counted array of 32-bit integers, indexed from 1 (At, operator[]) or from
// 0 (At0). No access is range-checked; failures of construction, filling
// and resizing are fatal reports.
class IntVec {
 public:
  IntVec() = default;
  explicit IntVec(int n);  // elements left undefined
  IntVec(int n, int value);
  IntVec(const IntVec& other);
  IntVec(IntVec&& other) noexcept;
  virtual ~IntVec() = default;

  IntVec& operator=(const IntVec& other);
  IntVec& operator=(IntVec&& other) noexcept;
  IntVec& operator=(int value)
  {
    Fill(value);
    return *this;
  }

  virtual int Length() const { return length_; }
  virtual int* At(int i) { return elements_.get() + i - 1; }
  virtual int* At0(int i) { return elements_.get() + i; }

  int& operator[](int i) { return elements_[i - 1]; }
  int operator[](int i) const { return elements_[i - 1]; }
  int* Data() { return elements_.get(); }
  const int* Data() const { return elements_.get(); }
  int* begin() { return elements_.get(); }
  int* end() { return elements_.get() + length_; }
  const int* begin() const { return elements_.get(); }
  const int* end() const { return elements_.get() + length_; }

  // Sets every element; fatal on a vector of length 0.
  void Fill(int value);
  // New length n keeping the leading elements; new ones receive value.
  void Resize(int n, int value = 0);

 private:
  int length_ = 0;
  std::unique_ptr<int[]> elements_;
};

}  // namespace fluvane
