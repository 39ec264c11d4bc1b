/*
 * Sends the text rows through zlib, which owns the descriptor once gzdopen succeeds.
 */
#include "postfile/postfileasciiz.h"

#include <unistd.h>

#include "postfile/gzfile.h"

namespace postfile {

PostFileAsciiZ::~PostFileAsciiZ()
{
  Close();
}

int PostFileAsciiZ::OpenDescriptor(int fd)
{
  Close();
  file_ = fd >= 0 ? gzdopen(fd, "w1") : nullptr;
  // On failure the descriptor is still ours to close.
  if (!file_ && fd >= 0)
    close(fd);
  return file_ ? 0 : 1;
}

int PostFileAsciiZ::Close()
{
  // GzClose clears file_, so a second close reports 1.
  return RecordClose(GzClose(file_));
}

int PostFileAsciiZ::Flush()
{
  if (!file_)
    return 1;
  return Check(GzFullFlush(file_));
}

int PostFileAsciiZ::Put(const char* data, std::size_t size)
{
  if (!file_)
    return 1;
  return Check(GzWriteAll(file_, data, size));
}

}  // namespace postfile
