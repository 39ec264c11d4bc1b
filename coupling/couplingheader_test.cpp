/*
 * Pins down the wire format byte by byte, so that both ends of a connection keep agreeing on it,
 * and checks the limits of the count and of the error text. Expected bytes are written out by hand
 * where a round trip alone would miss an error made alike in encoding and decoding.
 */
#include "coupling/couplingheader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "coupling/couplingerror.h"

namespace fluvane {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Encode(const CouplingHeader& header)
{
  // The 0xAA fill exposes a padding byte that the encoder leaves unwritten.
  Bytes bytes(kCouplingHeaderSize, 0xAA);
  EncodeCouplingHeader(header, bytes.data());
  return bytes;
}

TEST(CouplingHeader, LayoutIsLittleEndianWithZeroPadding)
{
  // 2.5 = 0x4004000000000000, -1.0 = 0xBFF0000000000000.
  EXPECT_EQ(Encode({5, 2.5, 3}), (Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40, 3, 0, 0, 0, 0, 0, 0, 0}));
  // 100000 is 0x000186A0, so its bytes are A0 86 01 00.
  EXPECT_EQ(Encode({-2, -1.0, 100000}),
            (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0xA0, 0x86, 0x01, 0, 0, 0, 0, 0}));
}

TEST(CouplingHeader, DecodeIgnoresPaddingAndInvertsEncode)
{
  for (const CouplingHeader& h : {CouplingHeader{0, 0.0, 0}, CouplingHeader{2, 1234.5678, 100000},
                                  CouplingHeader{-7, -1e300, kCouplingMaxCount}}) {
    Bytes bytes = Encode(h);
    // Bytes 5 and 22 lie in the two padding gaps, 4-7 and 20-23.
    bytes[5] = bytes[22] = 0x5A;
    const CouplingHeader back = DecodeCouplingHeader(bytes.data());
    EXPECT_EQ(back.kind, h.kind);
    EXPECT_EQ(back.value, h.value);
    EXPECT_EQ(back.count, h.count);
  }
}

TEST(CouplingHeader, CheckBlockNeedsZeroKindAndCountOnly)
{
  struct Case {
    std::size_t offset;
    bool check;
  };
  // The offsets are the first and last byte of each field and gap, where a loop bound wrong by one
  // would show.
  for (const Case& c : {Case{0, false}, Case{3, false}, Case{16, false}, Case{19, false}, Case{4, true}, Case{8, true},
                        Case{15, true}, Case{20, true}, Case{23, true}}) {
    Bytes bytes(kCouplingHeaderSize, 0);
    bytes[c.offset] = 0x80;
    EXPECT_EQ(IsCouplingCheckBlock(bytes.data()), c.check) << "byte " << c.offset;
  }
}

TEST(CouplingHeader, CountRange)
{
  struct Case {
    std::int32_t count;
    bool inRange;
  };
  for (const Case& c : {Case{INT32_MIN, false}, Case{-1, false}, Case{0, true}, Case{100000, true},
                        Case{kCouplingMaxCount, true}, Case{kCouplingMaxCount + 1, false}, Case{INT32_MAX, false}})
    EXPECT_EQ(CouplingCountInRange(c.count), c.inRange) << c.count;
  // 8 * 268435455 = 2147483640, which is 7 below INT32_MAX.
  EXPECT_LE(8LL * kCouplingMaxCount, INT32_MAX);
}

TEST(CouplingHeader, ValuesRoundTripAsLittleEndianDoubles)
{
  // Negative zero and the subnormal 1e-310 are values that a conversion through text or arithmetic
  // could alter.
  const std::vector<double> values{1.0, -0.0, 3.141592653589793, 1e-310};
  Bytes bytes(8 * values.size());
  EncodeCouplingValues(values.data(), values.size(), bytes.data());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  EXPECT_EQ(bytes[15], 0x80);  // sign of -0.0
  std::vector<double> back(values.size());
  DecodeCouplingValues(bytes.data(), back.size(), back.data());
  // Compared as bytes because == would accept 0.0 in place of -0.0.
  EXPECT_EQ(std::memcmp(back.data(), values.data(), 8 * values.size()), 0);
}

TEST(CouplingError, TextIsCutToTheBufferAndNullIsSkipped)
{
  // The 16 extra characters are a guard zone that shows a write past the limit.
  std::vector<char> buffer(kCouplingErrorSize + 16, '#');
  const std::string longText(1000, 'x');
  EXPECT_EQ(CouplingError(buffer.data(), "Failed as client (%s)", longText.c_str()), -1);
  EXPECT_EQ(std::strlen(buffer.data()), std::size_t(kCouplingErrorSize - 1));
  EXPECT_EQ(std::string(buffer.data(), 17), "Failed as client ");
  EXPECT_EQ(buffer[kCouplingErrorSize], '#');
  EXPECT_EQ(CouplingError(nullptr, "Failed to read data"), -1);
}

}  // namespace
}  // namespace fluvane
