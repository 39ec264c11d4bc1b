#pragma once

namespace fluvane {

// Cores of the process's affinity mask (sched_getaffinity), at least one:
// the most threads a program runs (ConfigureThreads).
int AffinityCores();

}  // namespace fluvane
