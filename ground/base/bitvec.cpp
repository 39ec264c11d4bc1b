/*
 * Does whole-vector work on packed flags a byte at a time. Bytes before the last count in full,
 * while the last may hold spare bits, so fills and unions clear these afterwards and the empty and
 * full tests mask them out.
 */
#include "ground/base/bitvec.h"

#include <algorithm>
#include <new>
#include <string>

#include "ground/base/error.h"

namespace fluvane {

namespace {

// 9 bits give 1 + 1 = 2 bytes; adding 7 before dividing could overflow near the top of the range.
uint32_t ByteCountFor(uint32_t bits)
{
  return bits / 8 + (bits % 8 ? 1 : 0);
}

}  // namespace

BitVec::BitVec(uint32_t n)
{
  Resize(n, 0);
}

// The bits of the last byte that belong to the vector.
unsigned char BitVec::TailMask() const
{
  // For 10 bits, 255 >> 6 = 3 keeps the two low bits; a multiple of 8 keeps the whole byte.
  return bits_ % 8 ? static_cast<unsigned char>(255u >> (8 - bits_ % 8)) : 255;
}

void BitVec::MaskTail()
{
  if (!bytes_.empty())
    bytes_.back() &= TailMask();
}

int BitVec::IsEmpty() const
{
  if (bytes_.empty())
    return 1;
  const auto last = bytes_.end() - 1;
  return std::all_of(bytes_.begin(), last, [](unsigned char b) { return b == 0; }) && (*last & TailMask()) == 0 ? 1 : 0;
}

int BitVec::IsFull() const
{
  if (bytes_.empty())
    return 1;
  const auto last = bytes_.end() - 1;
  return std::all_of(bytes_.begin(), last, [](unsigned char b) { return b == 255; }) &&
                 (*last & TailMask()) == TailMask()
             ? 1
             : 0;
}

void BitVec::Resize(uint32_t n, unsigned char fill)
{
  try {
    bytes_.resize(ByteCountFor(n), fill);
    // Resizing to 0 alone would keep the capacity.
    if (n == 0)
      bytes_.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    FatalError("No more memory available.");
  }
  bits_ = n;
}

void BitVec::Fill(int value)
{
  std::fill(bytes_.begin(), bytes_.end(), value ? 255 : 0);
  MaskTail();
}

void BitVec::Set(int i)
{
  // The sign is tested first, since a negative index would turn into a huge unsigned one.
  if (i >= 1 && static_cast<uint32_t>(i) <= bits_)
    Put(i, 1);
}

void BitVec::Clear(int i)
{
  if (i >= 1 && static_cast<uint32_t>(i) <= bits_)
    Put(i, 0);
}

void BitVec::Or(const BitVec& a, const BitVec& b)
{
  // The target is not resized, so its own size bounds the loop too, and bytes past n keep their
  // values.
  const size_t n = std::min({a.bytes_.size(), b.bytes_.size(), bytes_.size()});
  for (size_t k = 0; k < n; ++k)
    bytes_[k] = a.bytes_[k] | b.bytes_[k];
  MaskTail();
}

void BitVec::Or3(const BitVec& a, const BitVec& b, const BitVec& c)
{
  const size_t n = std::min({a.bytes_.size(), b.bytes_.size(), c.bytes_.size(), bytes_.size()});
  for (size_t k = 0; k < n; ++k)
    bytes_[k] = a.bytes_[k] | b.bytes_[k] | c.bytes_[k];
  MaskTail();
}

BitVec& BitVec::operator-=(const BitVec& other)
{
  if (other.bits_ != bits_) {
    FatalError("Different lenght bit vectors " + std::to_string(other.bits_) + " != " + std::to_string(bits_));
  }
  // Without this return, size() - 1 would wrap around.
  if (bytes_.empty())
    return *this;
  const size_t last = bytes_.size() - 1;
  for (size_t k = 0; k < last; ++k)
    bytes_[k] &= static_cast<unsigned char>(~other.bytes_[k]);
  // Masking the other's tail first means stray bits there clear nothing here.
  bytes_[last] &= static_cast<unsigned char>(~(other.bytes_[last] & TailMask()));
  return *this;
}

}  // namespace fluvane
