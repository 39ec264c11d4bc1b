#pragma once

#include <cstdint>
#include <vector>

namespace fluvane {

// Packed flags: bit i (1-based) is bit (i - 1) mod 8 of byte (i - 1) / 8,
// least significant bit first. Whole-vector operations clear the bits of
// the last byte beyond the number of bits (the tail).
class BitVec {
 public:
  BitVec() = default;
  explicit BitVec(uint32_t n);

  BitVec& operator=(int value)
  {
    Fill(value);
    return *this;
  }

  uint32_t Bits() const { return bits_; }
  const unsigned char* Bytes() const { return bytes_.data(); }
  uint32_t ByteCount() const { return static_cast<uint32_t>(bytes_.size()); }

  // Bit i, 1-based (0 outside 1..Bits()), and bit k, 0-based, unchecked
  // for loops over a sized set.
  int Test(int i) const { return i >= 1 && static_cast<uint32_t>(i) <= bits_ ? Test0(i - 1) : 0; }
  int Test0(int k) const { return (bytes_[k >> 3] >> (k & 7)) & 1; }

  // 1 when no bit (every bit) is set; both for 0 bits.
  int IsEmpty() const;
  int IsFull() const;

  // New number of bits n, keeping the leading bytes; new bytes take fill.
  void Resize(uint32_t n, unsigned char fill = 0);
  void Fill(int value);
  void SetAll() { Fill(1); }
  void ClearAll() { Fill(0); }

  // Out-of-range indices (0 or beyond the bits) are ignored.
  void Set(int i);
  void Clear(int i);
  // No range check.
  void Put(int i, int flag)
  {
    const unsigned char mask = static_cast<unsigned char>(1u << ((i - 1) & 7));
    if (flag) {
      bytes_[(i - 1) >> 3] |= mask;
    } else {
      bytes_[(i - 1) >> 3] &= static_cast<unsigned char>(~mask);
    }
  }

  // this := a OR b (OR c) over the bytes of the shorter of a and b.
  void Or(const BitVec& a, const BitVec& b);
  void Or3(const BitVec& a, const BitVec& b, const BitVec& c);
  // this := this AND NOT other; fatal unless the lengths are equal.
  BitVec& operator-=(const BitVec& other);

 private:
  unsigned char TailMask() const;
  void MaskTail();

  uint32_t bits_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace fluvane
