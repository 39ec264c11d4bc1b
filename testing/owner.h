#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs body in a child process inside the folder as the folder's owner, a
// user other than root: under root (as CI runs) the folder and its entries
// are given to nobody and the child drops to that user (dumpable again, so
// that /proc/self stays its own; TMPDIR the folder), so that permissions
// bind. The child's exit code: 0 when body returned true, 3 when not, -1
// when it did not exit.
int RunAsOwner(const std::string& folder, const std::function<bool()>& body);

}  // namespace testsupport
