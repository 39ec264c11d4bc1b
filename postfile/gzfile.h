#pragma once

#include <cstddef>

#include <zlib.h>

namespace postfile {

// gzip writes as status codes: 0 when everything was accepted, else 1.
int GzWriteAll(gzFile file, const void* data, std::size_t size);
int GzFullFlush(gzFile file);
// Closes the file and forgets it; 1 when there was none.
int GzClose(gzFile& file);

}  // namespace postfile
