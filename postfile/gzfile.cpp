/*
 * Wraps zlib's gzip output calls so that each returns 0 on success and 1 on failure.
 */
#include "postfile/gzfile.h"

#include <algorithm>

namespace postfile {

int GzWriteAll(gzFile file, const void* data, std::size_t size)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  constexpr std::size_t kChunk = std::size_t{1} << 30;  // gzwrite takes an unsigned length
  while (size > 0) {
    // The cap of 2^30 also keeps the count within the int that gzwrite returns.
    const auto part = static_cast<unsigned>(std::min(size, kChunk));
    if (gzwrite(file, bytes, part) != static_cast<int>(part))
      return 1;
    bytes += part;
    size -= part;
  }
  return 0;
}

int GzFullFlush(gzFile file)
{
  return gzflush(file, Z_FULL_FLUSH) == Z_OK ? 0 : 1;
}

int GzClose(gzFile& file)
{
  if (!file)
    return 1;
  const int result = gzclose(file);
  // Clearing the caller's handle makes a second close return 1 instead of using a freed file.
  file = nullptr;
  return result == Z_OK ? 0 : 1;
}

}  // namespace postfile
