/*
 * Turns DDE frames into bytes and back. The encoder writes six 32-bit numbers, then the names and
 * the data without gaps. The reader works on a receive buffer that may hold part of a frame or
 * several, and removes a frame's bytes once all of them are there; until then the buffer stays as
 * it is and the caller appends more.
 */
#include "platform/dde/ddewire.h"

namespace platform {

namespace {

// Shifts instead of a memory copy give the same bytes on any host: 0x0102 goes out as 02 01 00 00.
void PutU32(std::vector<unsigned char>& out, std::uint32_t v)
{
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

std::uint32_t GetU32(const unsigned char* in)
{
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}

bool KnownKind(std::uint32_t kind)
{
  return kind >= std::uint32_t(DdeFrameKind::Connect) && kind <= std::uint32_t(DdeFrameKind::Ack);
}

}  // namespace

std::vector<unsigned char> EncodeDdeFrame(const DdeFrame& frame)
{
  std::vector<unsigned char> out;
  out.reserve(kDdeFrameHead + frame.name1.size() + frame.name2.size() + frame.data.size());
  PutU32(out, std::uint32_t(frame.kind));
  PutU32(out, frame.serial);
  PutU32(out, frame.format);
  PutU32(out, std::uint32_t(frame.name1.size()));
  PutU32(out, std::uint32_t(frame.name2.size()));
  PutU32(out, std::uint32_t(frame.data.size()));
  out.insert(out.end(), frame.name1.begin(), frame.name1.end());
  out.insert(out.end(), frame.name2.begin(), frame.name2.end());
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  return out;
}

DdeTake TakeDdeFrame(std::vector<unsigned char>& inbox, DdeFrame& frame)
{
  if (inbox.size() < kDdeFrameHead)
    return DdeTake::Incomplete;
  const unsigned char* head = inbox.data();
  const std::uint32_t kind = GetU32(head);
  const std::size_t len1 = GetU32(head + 12);
  const std::size_t len2 = GetU32(head + 16);
  const std::size_t lenData = GetU32(head + 20);
  // Judged from the head alone, so a bad kind or name length is refused without waiting for the
  // body.
  if (!KnownKind(kind) || len1 > kDdeMaxName || len2 > kDdeMaxName)
    return DdeTake::Malformed;
  const std::size_t total = kDdeFrameHead + len1 + len2 + lenData;
  if (inbox.size() < total)
    return DdeTake::Incomplete;

  frame.kind = DdeFrameKind(kind);
  frame.serial = GetU32(head + 4);
  frame.format = GetU32(head + 8);
  const auto* p = reinterpret_cast<const char*>(head + kDdeFrameHead);
  frame.name1.assign(p, len1);
  frame.name2.assign(p + len1, len2);
  const auto data = inbox.begin() + std::ptrdiff_t(kDdeFrameHead + len1 + len2);
  frame.data.assign(data, data + std::ptrdiff_t(lenData));
  // Erased last, because `head` and `p` point into the inbox.
  inbox.erase(inbox.begin(), inbox.begin() + std::ptrdiff_t(total));
  return DdeTake::Frame;
}

}  // namespace platform
