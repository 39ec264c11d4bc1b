/*
 * Encodes rows and strings as bytes in buffer_, then hands them to zlib in one write through
 * PutBuffer, which empties the buffer for the next row. Operations test file_ before appending, so
 * a closed writer gathers no bytes.
 */
#include "postfile/postfilebinary.h"

#include <unistd.h>

#include <bit>
#include <cstring>

#include "postfile/gzfile.h"

namespace postfile {

PostFileBinary::~PostFileBinary()
{
  Close();
}

int PostFileBinary::OpenDescriptor(int fd)
{
  Close();
  file_ = fd >= 0 ? gzdopen(fd, "wb1") : nullptr;
  if (!file_ && fd >= 0)
    close(fd);
  if (!file_)
    return 1;
  AppendInt32(kStartMarker);
  PutBuffer();
  return 0;
}

int PostFileBinary::Close()
{
  return RecordClose(GzClose(file_));
}

int PostFileBinary::Flush()
{
  if (!file_)
    return 1;
  return Check(GzFullFlush(file_));
}

void PostFileBinary::AppendInt32(int32_t value)
{
  const auto bits = static_cast<uint32_t>(value);
  // Lowest byte first on any host: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8)
    buffer_.push_back(static_cast<unsigned char>(bits >> shift));
}

void PostFileBinary::AppendFloat32(double value)
{
  // Narrows to float and keeps its bit pattern: 1.5 is 0x3fc00000, written as 00 00 c0 3f.
  AppendInt32(std::bit_cast<int32_t>(static_cast<float>(value)));
}

int PostFileBinary::PutBuffer()
{
  const int status = GzWriteAll(file_, buffer_.data(), buffer_.size());
  // Cleared even after a failed write, so the next row does not carry these bytes again.
  buffer_.clear();
  return Check(status);
}

int PostFileBinary::WriteString(const char* text)
{
  if (!file_)
    return 1;
  if (!text)
    text = "";
  // Counts the terminating zero, so "x" is written as length 2 and two bytes, and a null text as
  // length 1 and a zero.
  const std::size_t length = std::strlen(text) + 1;
  AppendInt32(static_cast<int32_t>(length));
  buffer_.insert(buffer_.end(), text, text + length);
  return PutBuffer();
}

int PostFileBinary::BeginCoordinates()
{
  return WriteString("Coordinates -1 Indexed");
}

int PostFileBinary::BeginElements()
{
  return WriteString("Elements -1 Indexed");
}

int PostFileBinary::BeginValues()
{
  return WriteString("Values -1 Indexed");
}

int PostFileBinary::EndValues()
{
  if (!file_)
    return 1;
  // Ends the rows by standing where an entity number would.
  AppendInt32(-1);
  if (PutBuffer() != 0)
    return 1;
  return WriteString("End Values");
}

int PostFileBinary::WriteValues(int32_t entity, int count, const double* values)
{
  if (!file_)
    return 1;
  // Consecutive rows of one entity share a single number, as with several Gauss points of an
  // element.
  if (entity != last_entity_) {
    AppendInt32(entity);
    last_entity_ = entity;
  }
  for (int i = 0; i < count; ++i)
    AppendFloat32(values[i]);
  return PutBuffer();
}

int PostFileBinary::Write2D(double x, double y)
{
  if (!file_)
    return 1;
  AppendFloat32(x);
  AppendFloat32(y);
  return PutBuffer();
}

int PostFileBinary::Write3D(double x, double y, double z)
{
  if (!file_)
    return 1;
  AppendFloat32(x);
  AppendFloat32(y);
  AppendFloat32(z);
  return PutBuffer();
}

int PostFileBinary::WriteElement(int32_t number, int count, const int32_t* numbers)
{
  if (!file_)
    return 1;
  AppendInt32(number);
  for (int i = 0; i < count; ++i)
    AppendInt32(numbers[i]);
  // Without a material, 1 is appended; with one, the row is complete. Any other count is still
  // written, but answered with 1.
  const int match = MatchNodeCount(count);
  if (match == 0)
    AppendInt32(1);  // default material
  const int status = PutBuffer();
  return match == 2 ? 1 : status;
}

int PostFileBinary::WriteHeader()
{
  return WriteString("VistrelPostEx1.1");
}

}  // namespace postfile
