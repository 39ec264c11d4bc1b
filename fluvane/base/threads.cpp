#include "fluvane/base/threads.h"

#include <omp.h>

#include <algorithm>
#include <vector>

namespace fluvane {

int ThreadCount()
{
  return omp_get_max_threads();
}

void SetThreadCount(int threads)
{
  omp_set_num_threads(threads);
}

namespace detail {

void RunBlocks(int n, void (*run)(const void* body, int begin, int end), const void* body)
{
  const int blocks = BlockCount(n);
#pragma omp parallel for schedule(static) if (blocks >= kParallelBlocks)
  for (int b = 0; b < blocks; ++b)
    run(body, b * kBlockLength, std::min(n, (b + 1) * kBlockLength));
}

void RunTasks(int count, bool parallel, void (*run)(const void* body, int task), const void* body)
{
#pragma omp parallel for schedule(dynamic, 1) if (parallel && count > 1)
  for (int k = 0; k < count; ++k)
    run(body, k);
}

}  // namespace detail

double* BlockPartials(int blocks)
{
  thread_local std::vector<double> partials;
  if (static_cast<int>(partials.size()) < blocks)
    partials.resize(static_cast<std::size_t>(blocks));
  return partials.data();
}

}  // namespace fluvane
