/*
 * Converts coupling headers and value arrays between memory and little-endian wire bytes. Headers
 * go through one pair of byte-shifting templates, so the host's byte order does not matter; values
 * are copied as a block on little-endian hosts and use the templates elsewhere. No function checks
 * buffer sizes or keeps state.
 */
#include "coupling/couplingheader.h"

#include <bit>
#include <cstring>

namespace fluvane {

namespace {

template <class T>
void PutLittle(T v, unsigned char* out)
{
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  // Shifting the unsigned bit pattern avoids sign trouble: -2 becomes 0xFFFFFFFE and is written FE
  // FF FF FF.
  const U bits = std::bit_cast<U>(v);
  for (std::size_t i = 0; i < sizeof(U); ++i)
    out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <class T>
T GetLittle(const unsigned char* in)
{
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i)
    bits |= U(in[i]) << (8 * i);
  return std::bit_cast<T>(bits);
}

}  // namespace

void EncodeCouplingHeader(const CouplingHeader& header, unsigned char* bytes)
{
  std::memset(bytes, 0, kCouplingHeaderSize);
  PutLittle(header.kind, bytes);
  PutLittle(header.value, bytes + 8);
  PutLittle(header.count, bytes + 16);
}

CouplingHeader DecodeCouplingHeader(const unsigned char* bytes)
{
  return {GetLittle<std::int32_t>(bytes), GetLittle<double>(bytes + 8), GetLittle<std::int32_t>(bytes + 16)};
}

bool IsCouplingCheckBlock(const unsigned char* bytes)
{
  // One loop covers both fields: kind in bytes 0-3, count in 16-19.
  for (std::size_t i = 0; i < 4; ++i)
    if (bytes[i] != 0 || bytes[16 + i] != 0)
      return false;
  return true;
}

bool CouplingCountInRange(std::int32_t count)
{
  return count >= 0 && count <= kCouplingMaxCount;
}

void EncodeCouplingValues(const double* values, std::size_t count, unsigned char* bytes)
{
  if constexpr (std::endian::native == std::endian::little) {
    // An empty array may have a null pointer, which memcpy must not receive.
    if (count > 0)
      std::memcpy(bytes, values, 8 * count);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      PutLittle(values[i], bytes + 8 * i);
  }
}

void DecodeCouplingValues(const unsigned char* bytes, std::size_t count, double* values)
{
  if constexpr (std::endian::native == std::endian::little) {
    // Decoding in place needs no copy here, and memcpy forbids overlapping ranges.
    if (count > 0 && bytes != reinterpret_cast<const unsigned char*>(values))
      std::memcpy(values, bytes, 8 * count);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      values[i] = GetLittle<double>(bytes + 8 * i);
  }
}

}  // namespace fluvane
