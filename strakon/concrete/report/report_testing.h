#pragma once

#include <gd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "testing/scratch.h"
#include "testing/textfile.h"

namespace strakon {

using testsupport::ReadText;
using testsupport::ScratchDir;

// Width and height of a JPEG file decoded by libgd; {0, 0} when it cannot be
// read.
inline std::pair<int, int> JpegSize(const std::string& path)
{
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return {0, 0};
  gdImagePtr image = gdImageCreateFromJpeg(f);
  std::fclose(f);
  if (!image)
    return {0, 0};
  const std::pair<int, int> size{gdImageSX(image), gdImageSY(image)};
  gdImageDestroy(image);
  return size;
}

}  // namespace strakon
