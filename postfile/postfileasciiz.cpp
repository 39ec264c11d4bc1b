#include "postfile/postfileasciiz.h"

#include "postfile/gzfile.h"

namespace postfile {

PostFileAsciiZ::~PostFileAsciiZ()
{
  Close();
}

int PostFileAsciiZ::Open(const char* name)
{
  Close();
  file_ = name ? gzopen(name, "w1") : nullptr;
  return file_ ? 0 : 1;
}

int PostFileAsciiZ::Close()
{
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
  return GzWriteAll(file_, data, size);
}

}  // namespace postfile
