// Korvi's answers as the solid domain reads them: the input is a sequence
// of headers (kind and count, little-endian 32-bit) that a stand-in peer
// gives back; the data follow only for an accepted header, so a count
// beyond the solid's eight nodes never sizes a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fluvane/domain/boundaries/couplingsends.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

namespace {

constexpr int kNodes = 8;

class BytesReceiver : public fluvane::CouplingReceiver {
 public:
  BytesReceiver(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Header(int& kind, double& value, int& count, char*) override
  {
    if (position_ + 8 > size_)
      return -1;
    kind = Int32();
    count = Int32();
    value = 0.0;
    count_ = count;
    return 0;
  }
  int Data(std::vector<double>& values, char*) override
  {
    if (count_ < 0 || count_ > kNodes)
      std::abort();  // the reader must have refused this header
    values.assign(static_cast<std::size_t>(count_), 0.0);
    return 0;
  }

 private:
  int Int32()
  {
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
      v |= std::uint32_t(data_[position_++]) << (8 * b);
    return static_cast<int>(v);
  }
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  int count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  BytesReceiver receiver(data, size);
  try {
    fluvane::RetrieveKorviAnswers(kNodes, receiver);
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
