/*
 * Pairs an owning vector with a derived class for the results of its operators. The binary
 * operators and the negation leave their operands alone and return an IntVecT; building or
 * assigning an IntVec from it takes the buffer over, while a named IntVec is copied. Both classes
 * work on the same protected length and buffer, and a vector that has been moved from has length
 * 0.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>

#include "strakon/base/heap.h"

namespace strakon {

// Declared ahead because IntVec names it in its signatures while IntVecT derives from IntVec.
class IntVecT;

// Vector of 32-bit integers counted from 1 (At) or from 0 (At0). Operations
// that build a vector return an IntVecT whose buffer the receiver adopts.
// Arithmetic wraps around in 32 bits.
class IntVec {
 public:
  using Procedure = void (*)(int32_t);
  using Function = int32_t (*)(int32_t);
  using Function2 = int32_t (*)(int32_t, int32_t);

  IntVec() = default;
  // Leaves the elements unset, unlike Resize, which fills the ones it adds.
  explicit IntVec(uint32_t n);
  IntVec(const IntVec& other);
  IntVec(IntVec&& other) noexcept;
  IntVec(IntVecT&& other) noexcept;
  ~IntVec();

  IntVec& operator=(const IntVec& other);
  IntVec& operator=(IntVec&& other) noexcept;
  IntVec& operator=(IntVecT&& other) noexcept;
  IntVec& operator=(int32_t v);

  uint32_t Length() const { return length_; }
  // i must lie in 1 to Length(); neither this nor the other element accessors check it.
  int32_t* At(uint32_t i) { return data_.get() + i - 1; }
  const int32_t* At(uint32_t i) const { return data_.get() + i - 1; }
  int32_t* At0(uint32_t i) { return data_.get() + i; }
  const int32_t* At0(uint32_t i) const { return data_.get() + i; }
  int32_t& operator()(uint32_t i) { return data_[i - 1]; }
  // Returns a copy, so a const vector cannot be changed through it.
  int32_t operator()(uint32_t i) const { return data_[i - 1]; }

  void Resize(uint32_t n, int32_t fill);
  // The first index counts from 1 and a count of 0 means up to the end; a range outside the vector
  // is fatal. SubVector follows the same rule.
  void FillRange(int32_t value, uint32_t first, uint32_t count);

  uint32_t Find(int32_t v) const;
  void Sort();
  // Gives a position counted from 0, or -1, where Find counts from 1.
  int32_t Bsearch(int32_t v) const;
  void Reverse();
  void ForEach(Procedure f) const;
  int32_t Fold(Function2 f, int32_t init) const;
  int AllEqual(int32_t v) const;
  int32_t Max() const;
  int32_t Min() const;
  uint32_t MaxPosition() const;
  uint32_t MinPosition() const;
  int32_t Sum() const;
  int32_t SumSquares() const;
  static int32_t Dot(const IntVec& a, const IntVec& b);
  int operator==(const IntVec& b) const;

  IntVecT operator+(const IntVec& b) const;
  IntVecT operator-(const IntVec& b) const;
  IntVecT operator*(const IntVec& b) const;
  IntVecT operator/(const IntVec& b) const;
  IntVecT operator+(int32_t s) const;
  IntVecT operator-(int32_t s) const;
  IntVecT operator*(int32_t s) const;
  IntVecT operator/(int32_t s) const;
  IntVecT operator-() const;

  IntVec& operator+=(const IntVec& b);
  IntVec& operator-=(const IntVec& b);
  IntVec& operator*=(const IntVec& b);
  IntVec& operator/=(const IntVec& b);
  IntVec& operator+=(int32_t s);
  IntVec& operator-=(int32_t s);
  IntVec& operator*=(int32_t s);
  IntVec& operator/=(int32_t s);

  IntVecT SubVector(uint32_t first, uint32_t count) const;
  static IntVecT Concatenate(const IntVec& a, const IntVec& b);
  static IntVecT Zip(Function2 f, const IntVec& a, const IntVec& b);
  static IntVecT Map(Function f, const IntVec& a);
  static IntVecT Merge(const IntVec& a, const IntVec& b, Function2 cmp);
  static IntVecT Reversed(const IntVec& a);

 protected:
  // The source ends empty and must not be the receiver itself.
  void Adopt(IntVec& other) noexcept;
  void CheckLength(const IntVec& b) const;
  void CheckDivisors(const IntVec& b) const;
  // The three templates are defined in the source file, so other files cannot instantiate them.
  template <typename Op>
  IntVecT Combine(const IntVec& b, Op op) const;
  template <typename Op>
  IntVec& Update(const IntVec& b, Op op);
  template <typename Op>
  IntVecT Apply(Op op) const;

  // The number of elements in data_; it may be nonzero just when data_ holds a buffer.
  uint32_t length_ = 0;
  HeapArray<int32_t> data_;
};

// Temporary result of the integer vector operations.
class IntVecT : public IntVec {
 public:
  explicit IntVecT(uint32_t n) : IntVec(n) {}
  IntVecT(const IntVecT& other) : IntVec(other) {}
  // The cast reaches the base's move constructor, as a named "other" would be copied.
  IntVecT(IntVecT&& other) noexcept : IntVec(static_cast<IntVec&&>(other)) {}

  IntVecT& operator=(const IntVec& other);
  IntVecT& operator=(const IntVecT& other);
  IntVecT& operator=(IntVecT&& other) noexcept;
  IntVecT& operator=(int32_t v);

  using IntVec::operator+=;
  using IntVec::operator-=;
  using IntVec::operator-;
  // The using declarations above keep the base's scalar forms visible, which these overloads would
  // hide. A named vector returns a reference, a temporary returns its contents by value.
  IntVecT& operator+=(const IntVec& b) &;
  IntVecT& operator-=(const IntVec& b) &;
  IntVecT operator+=(const IntVec& b) &&;
  IntVecT operator-=(const IntVec& b) &&;
  // Negates the temporary's own elements; no allocation.
  IntVecT operator-() &&;
};

std::ostream& operator<<(std::ostream& os, const IntVec& v);

}  // namespace strakon
