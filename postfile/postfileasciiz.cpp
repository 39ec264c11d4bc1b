#include "postfile/postfileasciiz.h"

#include "postfile/gzfile.h"

namespace postfile {

PostFileAsciiZ::~PostFileAsciiZ() { Close(); }

int PostFileAsciiZ::Open(const char* name) {
  Close();
  file_ = name ? gzopen(name, "w1") : nullptr;
  return file_ ? 0 : 1;
}

int PostFileAsciiZ::Close() {
  if (!file_) return RecordClose(1);
  const int result = gzclose(file_);
  file_ = nullptr;
  return RecordClose(result == Z_OK ? 0 : 1);
}

int PostFileAsciiZ::Flush() {
  if (!file_) return 1;
  return Check(GzFullFlush(file_));
}

int PostFileAsciiZ::Put(const char* data, std::size_t size) {
  if (!file_) return 1;
  return GzWriteAll(file_, data, size);
}

}  // namespace postfile
