// Frames read from a DDE stand-in conversation: whatever the bytes, taking
// frames must neither crash nor lose bytes, and every frame taken must
// encode back to the bytes it came from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/dde/ddewire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  std::vector<unsigned char> inbox(data, data + size);
  platform::DdeFrame frame;
  for (;;) {
    const std::vector<unsigned char> before = inbox;
    if (platform::TakeDdeFrame(inbox, frame) != platform::DdeTake::Frame)
      break;
    const std::vector<unsigned char> encoded = platform::EncodeDdeFrame(frame);
    if (encoded.size() + inbox.size() != before.size() || !std::equal(encoded.begin(), encoded.end(), before.begin()))
      std::abort();
  }
  return 0;
}
