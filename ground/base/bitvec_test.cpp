/*
 * Checks a bit set addressed from 1 through its raw bytes, its single-bit tests and its whole-set
 * answers. The small cases pin down the byte layout, the unused bits of the last byte, resizing,
 * assignment and operands of different lengths. The random case then runs mixed operations beside
 * a std::vector<bool> and compares the two after each step. Two helpers turn a set into plain
 * vectors, so that a failed comparison prints its contents.
 */
#include "ground/base/bitvec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Widens each byte to unsigned, so that a failed comparison prints numbers rather than characters.
std::vector<unsigned> Bytes(const BitVec& v)
{
  return std::vector<unsigned>(v.Bytes(), v.Bytes() + v.ByteCount());
}

// Shifts the index base: element 0 of the result is bit 1 of the set.
std::vector<bool> Flags(const BitVec& v)
{
  std::vector<bool> flags;
  for (uint32_t i = 1; i <= v.Bits(); ++i)
    flags.push_back(v.Test(static_cast<int>(i)) != 0);
  return flags;
}

TEST(BitVec, LayoutAndTailMask)
{
  BitVec v(10);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0x00, 0x00}));
  v.SetAll();
  // Bits 1 to 8 fill the first byte from its lowest bit; bits 9 and 10 are the low two bits of the
  // second, hence 0x03.
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0xff, 0x03}));
  EXPECT_EQ(v.IsFull(), 1);
  v.ClearAll();
  v.Set(1);
  v.Set(9);
  v.Put(10, 1);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0x01, 0x03}));
  EXPECT_EQ(v.Test0(8), 1);
  v.Put(9, 0);
  v.Clear(1);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0x00, 0x02}));
  // Assigning a number acts on the whole set: 1 sets every bit within the length, 0 clears them.
  v = 1;
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0xff, 0x03}));
  v = 0;
  EXPECT_EQ(v.IsEmpty(), 1);

  BitVec sixteen(16);
  sixteen.SetAll();  // no tail: the last byte stays whole
  EXPECT_EQ(Bytes(sixteen), (std::vector<unsigned>{0xff, 0xff}));
}

TEST(BitVec, OutOfRangeSetAndClearAreIgnored)
{
  BitVec v(10);
  v.Set(0);
  v.Set(11);
  v.Set(-3);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0x00, 0x00}));
  v.SetAll();
  v.Clear(0);
  v.Clear(11);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0xff, 0x03}));
  // Tests outside the bits read 0, also on an empty set.
  EXPECT_EQ(v.Test(10), 1);
  for (int i : {0, 11, -1, 1000})
    EXPECT_EQ(v.Test(i), 0) << i;
  EXPECT_EQ(BitVec().Test(1), 0);
}

TEST(BitVec, EmptyAndFull)
{
  BitVec none;
  EXPECT_EQ(none.IsEmpty(), 1);
  EXPECT_EQ(none.IsFull(), 1);
  BitVec v(10);
  EXPECT_EQ(v.IsEmpty(), 1);
  EXPECT_EQ(v.IsFull(), 0);
  v.Set(10);
  EXPECT_EQ(v.IsEmpty(), 0);
  // Bits beyond the length do not count.
  BitVec w(12);
  // Bit 12 is 0x08 of the second byte. Ten bits still need two bytes, so only the length tells
  // IsEmpty to pass over it.
  w.Set(12);
  w.Resize(10);
  EXPECT_EQ(w.IsEmpty(), 1);
  w.SetAll();
  // Eight bits need one byte, so the second is dropped; growing back to 10 must not bring bits 9
  // and 10 back as set.
  w.Resize(8);
  w.Resize(10);
  EXPECT_EQ(w.IsFull(), 0);
}

TEST(BitVec, ResizeKeepsLeadingBytes)
{
  BitVec v(20);
  v.SetAll();  // ff ff 0f
  // Shrinking does not mask the new tail: the second byte stays 0xff although only its low two
  // bits still count.
  v.Resize(10);
  EXPECT_EQ(Bytes(v), (std::vector<unsigned>{0xff, 0xff}));
  BitVec w(20);
  w.SetAll();
  // The fill value goes only into added bytes: 20 bits take three bytes and 40 take five, so 0x0f
  // stays and bits 21 to 24 read 0.
  w.Resize(40, 0xa5);
  EXPECT_EQ(Bytes(w), (std::vector<unsigned>{0xff, 0xff, 0x0f, 0xa5, 0xa5}));
  EXPECT_EQ(w.Bits(), 40u);
  w.Resize(0);
  EXPECT_EQ(w.ByteCount(), 0u);
  EXPECT_EQ(w.Bits(), 0u);
}

TEST(BitVec, AssignmentCopies)
{
  BitVec a(13);
  a.Set(2);
  a.Set(13);
  BitVec b;
  b = a;
  EXPECT_EQ(Flags(b), Flags(a));
  BitVec c(40);
  c = a;
  EXPECT_EQ(c.Bits(), 13u);
  EXPECT_EQ(Bytes(c), Bytes(a));
  c = c;
  EXPECT_EQ(Bytes(c), Bytes(a));
}

TEST(BitVec, OrUsesTheShorterOperand)
{
  BitVec a(12);
  BitVec b(20);
  BitVec c(20);
  a.Set(1);
  a.Set(12);
  b.Set(3);
  b.Set(20);
  c.Set(5);
  BitVec target(12);
  // Bit 20 of b lies in a third byte that neither a nor the target has, so it drops out; 0x01 |
  // 0x04 gives the first byte.
  target.Or(a, b);  // bytes 0..1 of a | b, tail of 12 bits masked
  EXPECT_EQ(Bytes(target), (std::vector<unsigned>{0x05, 0x08}));
  target.Or3(a, b, c);
  EXPECT_EQ(Bytes(target), (std::vector<unsigned>{0x15, 0x08}));
}

TEST(BitVec, RandomOperationsMatchVectorOfBool)
{
  // A fixed seed makes a failing sequence repeatable.
  std::mt19937 gen(9);
  // The lengths lie below, on and just above byte boundaries, with and without a partly used last
  // byte.
  for (uint32_t bits : {1u, 7u, 8u, 9u, 33u, 64u, 100u}) {
    BitVec v(bits);
    BitVec other(bits);
    std::vector<bool> model(bits), otherModel(bits);
    for (int step = 0; step < 400; ++step) {
      const int i = static_cast<int>(gen() % (bits + 2));  // 0 and bits + 1 out of range
      const bool inRange = i >= 1 && static_cast<uint32_t>(i) <= bits;
      switch (gen() % 6) {
        case 0:
          v.Set(i);
          if (inRange)
            model[static_cast<size_t>(i - 1)] = true;
          break;
        case 1:
          v.Clear(i);
          if (inRange)
            model[static_cast<size_t>(i - 1)] = false;
          break;
        case 2:
          // Unlike Set and Clear, Put is only tried within the range here.
          if (inRange) {
            other.Put(i, 1);
            otherModel[static_cast<size_t>(i - 1)] = true;
          }
          break;
        case 3:
          v -= other;
          for (size_t k = 0; k < bits; ++k)
            model[k] = model[k] && !otherModel[k];
          break;
        case 4: {
          BitVec sum(bits);
          sum.Or(v, other);
          std::vector<bool> sumModel(bits);
          for (size_t k = 0; k < bits; ++k)
            sumModel[k] = model[k] || otherModel[k];
          ASSERT_EQ(Flags(sum), sumModel);
          break;
        }
        default:
          // Clearing is rare, about one step in 48, so that the subtrahend gathers bits but does
          // not stay full.
          if (gen() % 8 == 0) {
            other.ClearAll();
            otherModel.assign(bits, false);
          }
      }
      ASSERT_EQ(Flags(v), model);
      // Every length is at least 1, so the model is never both empty and full as a set of no bits
      // is.
      const bool any = std::find(model.begin(), model.end(), true) != model.end();
      const bool all = std::find(model.begin(), model.end(), false) == model.end();
      ASSERT_EQ(v.IsEmpty(), any ? 0 : 1);
      ASSERT_EQ(v.IsFull(), all ? 1 : 0);
    }
  }
}

TEST(BitVec, SubtractingADifferentLengthIsFatal)
{
  // The report names the right operand's length first, then that of the set being changed.
  EXPECT_FATAL(
      {
        BitVec a(10);
        BitVec b(12);
        a -= b;
      },
      1, test::FatalReport("Different lenght bit vectors 12 != 10"));
}

}  // namespace
}  // namespace fluvane
