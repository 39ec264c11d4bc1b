// Decoder of text mesh and result files: malformed input must end in its error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "postfile/binaryreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  try {
    postfile::DecodeTextPost(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {
  }
  return 0;
}
