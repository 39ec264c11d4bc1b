#pragma once

#include <string>

namespace fluvane {

enum class CaseLockState { Taken, Held, Unavailable };

// Takes the exclusive lock of one case for the rest of the process (a
// process may take several, each under its own name): an
// advisory lock (flock(2)) on the file of the given name, beside the case's
// data. The kernel releases it when the process ends however it ends, so a
// lock file that a killed run left behind is taken again at once. Held when
// another process holds it; Unavailable when the file cannot be created (a
// directory that cannot be written, or a link planted at the name, which is
// never followed), where the run goes on without a lock.
// A normal or fatal exit removes the file.
CaseLockState LockCase(const std::string& lockName);

}  // namespace fluvane
