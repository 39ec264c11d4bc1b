#pragma once

#include <zlib.h>

#include "postfile/postfiletext.h"

namespace postfile {

// Compressed text form: the plain text as one gzip stream at level 1.
class PostFileAsciiZ : public PostFileText {
 public:
  PostFileAsciiZ() = default;
  ~PostFileAsciiZ() override;

  int OpenDescriptor(int fd) override;
  int Close() override;
  int Flush() override;

 protected:
  int Put(const char* data, std::size_t size) override;

 private:
  gzFile file_ = nullptr;
};

}  // namespace postfile
