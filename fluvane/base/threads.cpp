#include "fluvane/base/threads.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace fluvane {

namespace {

// Threads a team may exceed the idle cores by before its idle threads must
// sleep: a process of the machine may be runnable for a moment only.
constexpr int kLoadSlack = 1;

bool EnvironmentSets(const char* name)
{
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Processes of other programs that are runnable now: the fourth field of
// /proc/loadavg ("running/total") less this one. The one-minute load average
// where that file cannot be read; it lags, still counting a run that ended
// moments ago.
int BusyCores()
{
  std::ifstream loadavg("/proc/loadavg");
  double averages[3];
  int running = 0;
  if (loadavg >> averages[0] >> averages[1] >> averages[2] >> running && running > 0)
    return running - 1;
  double load = 0.0;
  return getloadavg(&load, 1) == 1 ? static_cast<int>(std::lround(load)) : 0;
}

// The available cores less the busy ones; at least one.
int IdleCores()
{
  const int cores = omp_get_num_procs();
  return std::clamp(cores - BusyCores(), 1, cores);
}

}  // namespace

void ConfigureThreads(char** argv)
{
  const int idle = IdleCores();
  const bool given = EnvironmentSets("OMP_NUM_THREADS");
  const int team = given ? omp_get_max_threads() : idle;
  if (team > idle + kLoadSlack && !EnvironmentSets("OMP_WAIT_POLICY") && !EnvironmentSets("GOMP_SPINCOUNT")) {
    setenv("OMP_WAIT_POLICY", "passive", 1);
    // Returns only when the program cannot be started anew: its threads
    // then keep the runtime's default policy.
    execv("/proc/self/exe", argv);
  }
  if (!given)
    omp_set_num_threads(idle);
}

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

// Static shares: the same thread takes the same tasks on every call, so that
// the rows of a sweep's parts meet the vector entries that the thread's
// blocks of the vector work (ForBlocks, static as well) left in its cache.
void RunTaskPhases(int first, int count, bool parallel, void (*run)(const void* body, int task), const void* body)
{
#pragma omp parallel if (parallel && count > 1)
  {
#pragma omp for schedule(static)
    for (int k = 0; k < first; ++k)
      run(body, k);
#pragma omp for schedule(static) nowait
    for (int k = first; k < count; ++k)
      run(body, k);
  }
}

double RunSumThenBlocks(int n, double* partial, double (*sum)(const void* body, int begin, int end),
                        const void* sumBody, void (*then)(const void* body, double s, int begin, int end),
                        const void* thenBody)
{
  const int blocks = BlockCount(n);
  double total = 0.0;
#pragma omp parallel if (blocks >= kParallelBlocks)
  {
#pragma omp for schedule(static)
    for (int b = 0; b < blocks; ++b)
      partial[b] = sum(sumBody, b * kBlockLength, std::min(n, (b + 1) * kBlockLength));
    double s = 0.0;
    for (int b = 0; b < blocks; ++b)
      s += partial[b];
#pragma omp master
    total = s;
#pragma omp for schedule(static) nowait
    for (int b = 0; b < blocks; ++b)
      then(thenBody, s, b * kBlockLength, std::min(n, (b + 1) * kBlockLength));
  }
  return total;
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
