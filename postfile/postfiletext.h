#pragma once

#include <cstddef>
#include <string>

#include "postfile/postfile.h"

namespace postfile {

// Rows and lines of the two text forms; the forms differ only in the file
// functions behind Put.
class PostFileText : public PostFile {
 public:
  int IsBinary() const override { return 0; }
  int WriteString(const char* text) override;
  int WriteValues(int32_t entity, int count, const double* values) override;
  int WriteElement(int32_t number, int count, const int32_t* numbers) override;

 protected:
  // Writes the bytes to the open file; 1 with no file or on a short write.
  virtual int Put(const char* data, std::size_t size) = 0;

 private:
  // Text of one value row: the entity number when it differs from the last
  // one written, then " %g" per value and the newline.
  void FormatValueRow(int32_t entity, int count, const double* values);
  void FormatElementRow(int32_t number, int count, const int32_t* numbers);

  std::string row_;
};

}  // namespace postfile
