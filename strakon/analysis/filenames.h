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

// An output is written under this name beside its final one and renamed by
// CommitFile when complete, so no reader finds a partial file. A name that
// exists as something other than a regular file (a device, a pipe) is
// written in place: it is its own temporary name.
std::string TemporaryName(const std::string& name);
// Renames the temporary file to name; fatal when that fails.
void CommitFile(const std::string& name);
// Removes the temporary file of a failed output (never the name itself).
void DiscardFile(const std::string& name);
// Removes an output of an earlier run when it is a regular file (a link
// someone made, a device or a directory stays).
void RemoveOldOutput(const std::string& name);

}  // namespace strakon
