#pragma once
// The 24-byte coupling message header and the little-endian coding of
// headers and values on the wire.

#include <cstddef>
#include <cstdint>

namespace fluvane {

struct CouplingHeader {
  std::int32_t kind = 0;
  double value = 0.0;
  std::int32_t count = 0;
};

constexpr std::size_t kCouplingHeaderSize = 24;
// Largest count a message may announce: its 8 bytes per value still fit the
// signed 32-bit byte counts of the transports.
constexpr std::int32_t kCouplingMaxCount = INT32_MAX / 8;

// Writes kind at 0, value at 8 and count at 16; the padding is zeroed.
void EncodeCouplingHeader(const CouplingHeader& header, unsigned char* bytes);
CouplingHeader DecodeCouplingHeader(const unsigned char* bytes);
// A check block has zero kind and count bytes; value and padding are free.
bool IsCouplingCheckBlock(const unsigned char* bytes);
bool CouplingCountInRange(std::int32_t count);

void EncodeCouplingValues(const double* values, std::size_t count, unsigned char* bytes);
// `bytes` may be the storage of `values` itself.
void DecodeCouplingValues(const unsigned char* bytes, std::size_t count, double* values);

}  // namespace fluvane
