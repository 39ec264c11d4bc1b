#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace fluvane {

// An output is written under this name beside its final one and renamed
// over it when complete, so a run killed while writing leaves the last
// complete file under the final name. A name that exists as something other
// than a regular file (a device, a pipe) is written in place.
std::string TemporaryName(const std::string& name);

// Writes the file through its temporary name: true when every byte was
// written, closed and renamed into place; on failure the temporary file is
// removed and the final name is left as it was.
bool CommitFile(const std::string& name, const std::function<void(std::ostream&)>& write);

// Removes the temporary file that a killed run left beside name, when it is
// a regular file (a link someone made stays).
void RemoveStaleTemporary(const std::string& name);

}  // namespace fluvane
