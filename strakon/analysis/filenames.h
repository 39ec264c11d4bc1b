#pragma once

#include <string>

namespace strakon {

// The name without its extension: cut at the last "." that follows the last
// "/" or "\"; the whole name when there is none.
std::string BaseName(const std::string& name);
// A message-file name derived from the input name (first 1015 characters).
std::string MessageFileName(const std::string& input, const char* extension);
// The results name with its last ".moravel.res" replaced by ".detailed.xml".
std::string DetailedResultsName(const std::string& results);

}  // namespace strakon
