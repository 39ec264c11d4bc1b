/*
 * Counts the processors the calling thread may run on, or OpenMP's count when the mask cannot be
 * read.
 */
#include "ground/base/affinity.h"

#include <omp.h>
#include <sched.h>

#include <algorithm>

namespace fluvane {

int AffinityCores()
{
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0)
    return std::max(1, omp_get_num_procs());
  return std::max(1, CPU_COUNT(&mask));
}

}  // namespace fluvane
