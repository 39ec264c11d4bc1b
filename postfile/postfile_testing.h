/*
 * Builds expected binary streams through chained calls that append to one string, ready to compare
 * with a file's decompressed bytes.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "testing/scratch.h"
#include "testing/textfile.h"

namespace postfile::test {

using testsupport::ReadText;
using testsupport::ScratchName;

// Little-endian encoder written independently of the writer, for expected streams.
struct Bytes {
  std::string data;
  Bytes& Int(int32_t value)
  {
    // Shifts work on the unsigned bits, so negative numbers give their two's complement bytes: -1
    // becomes four 0xff.
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char b[4] = {static_cast<unsigned char>(bits & 0xff), static_cast<unsigned char>((bits >> 8) & 0xff),
                                static_cast<unsigned char>((bits >> 16) & 0xff),
                                static_cast<unsigned char>(bits >> 24)};
    data.append(reinterpret_cast<const char*>(b), 4);
    return *this;
  }
  Bytes& Float(float value) { return Int(std::bit_cast<int32_t>(value)); }
  Bytes& Str(const char* text)
  {
    // The length counts the terminating zero: "End Values" gives 11, then 11 bytes.
    Int(static_cast<int32_t>(std::strlen(text) + 1));
    data.append(text, std::strlen(text) + 1);
    return *this;
  }
};

}  // namespace postfile::test
