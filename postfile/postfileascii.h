#pragma once

#include <cstdio>

#include "postfile/postfiletext.h"

namespace postfile {

// Plain text form, written with the C standard file functions.
class PostFileAscii : public PostFileText {
 public:
  PostFileAscii() = default;
  ~PostFileAscii() override;

  int OpenDescriptor(int fd) override;
  int Close() override;
  int Flush() override;

 protected:
  int Put(const char* data, std::size_t size) override;

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace postfile
