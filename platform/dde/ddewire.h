#pragma once
// Frames that the DDE stand-in sends over a conversation's socket. Each is a
// 24-byte little-endian head {kind, serial, format, name1 length, name2
// length, data length} followed by the two names and the data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class DdeFrameKind : std::uint32_t { Connect = 1, Poke = 2, Ack = 3 };

struct DdeFrame {
  DdeFrameKind kind = DdeFrameKind::Ack;
  std::uint32_t serial = 0;
  std::uint32_t format = 0;  // clipboard format of a poke; the status of an ack
  std::string name1;         // connect: topic; poke: item
  std::string name2;         // connect: service
  std::vector<unsigned char> data;
};

constexpr std::size_t kDdeFrameHead = 24;
// Longest service, topic or item name a frame may carry.
constexpr std::size_t kDdeMaxName = 255;

std::vector<unsigned char> EncodeDdeFrame(const DdeFrame& frame);

enum class DdeTake { Frame, Incomplete, Malformed };
// Takes the first whole frame off the front of `inbox`.
DdeTake TakeDdeFrame(std::vector<unsigned char>& inbox, DdeFrame& frame);

}  // namespace platform
