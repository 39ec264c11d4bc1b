#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "postfile/postfile.h"

namespace postfile {

// Binary form: one gzip stream at level 1 of little-endian int32, float32 and
// length-prefixed strings, opened by the marker 2333.
class PostFileBinary : public PostFile {
 public:
  static constexpr int32_t kStartMarker = 2333;

  PostFileBinary() = default;
  ~PostFileBinary() override;

  int OpenDescriptor(int fd) override;
  int Close() override;
  int Flush() override;
  int IsBinary() const override { return 1; }
  int WriteString(const char* text) override;
  int BeginCoordinates() override;
  int BeginElements() override;
  int BeginValues() override;
  int EndValues() override;
  int WriteValues(int32_t entity, int count, const double* values) override;
  int Write2D(double x, double y) override;
  int Write3D(double x, double y, double z) override;
  int WriteElement(int32_t number, int count, const int32_t* numbers) override;
  int WriteHeader() override;

 private:
  void AppendInt32(int32_t value);
  void AppendFloat32(double value);
  // Writes the bytes gathered in the buffer as one gzip write and clears it.
  int PutBuffer();

  gzFile file_ = nullptr;
  std::vector<unsigned char> buffer_;
};

}  // namespace postfile
