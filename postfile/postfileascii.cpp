/*
 * Puts the text rows into a stdio stream that owns the descriptor; failures pass through Check to
 * the close.
 */
#include "postfile/postfileascii.h"

#include <unistd.h>

#include <cstdio>

namespace postfile {

PostFileAscii::~PostFileAscii()
{
  Close();
}

int PostFileAscii::OpenDescriptor(int fd)
{
  Close();
  file_ = fd >= 0 ? fdopen(fd, "w") : nullptr;
  // A failed fdopen leaves the descriptor open, and it is ours to close.
  if (!file_ && fd >= 0)
    close(fd);
  return file_ ? 0 : 1;
}

int PostFileAscii::Close()
{
  if (!file_)
    return RecordClose(1);
  const int result = std::fclose(file_);
  // The stream is gone even when fclose fails.
  file_ = nullptr;
  return RecordClose(result);
}

int PostFileAscii::Flush()
{
  if (!file_)
    return 1;
  return Check(std::fflush(file_) == 0 ? 0 : 1);
}

int PostFileAscii::Put(const char* data, std::size_t size)
{
  if (!file_)
    return 1;
  return Check(std::fwrite(data, 1, size, file_) == size ? 0 : 1);
}

}  // namespace postfile
