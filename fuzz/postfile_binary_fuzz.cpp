// Decoder of binary result streams: malformed input must end in its error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "postfile/binaryreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  try {
    postfile::DecodeBinaryPost({data, size});
  } catch (const std::runtime_error&) {
  }
  return 0;
}
