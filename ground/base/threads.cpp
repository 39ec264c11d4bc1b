#include "ground/base/threads.h"

#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <vector>

#include "ground/base/error.h"
#include "platform/fatal/fatal.h"

namespace fluvane {

namespace {

using Clock = std::chrono::steady_clock;

// Threads a team may exceed the idle cores by before its idle threads must
// sleep: a process of the machine may be runnable for a moment only.
constexpr int kLoadSlack = 1;
// Share of the unmapped address space that the stacks of the team's threads
// may take under an address-space limit.
constexpr int kStackShare = 4;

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

// Cores of the process's affinity mask.
int AffinityCores()
{
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0)
    return std::max(1, omp_get_num_procs());
  return std::max(1, CPU_COUNT(&mask));
}

// The cores of the mask less the busy ones; at least one.
int IdleCores(int cores)
{
  return std::clamp(cores - BusyCores(), 1, cores);
}

// Threads whose stacks fit in a quarter of the address space that the
// process may still map: the runtime ends the process with its own message
// when it cannot create a thread.
int StackRoomThreads()
{
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return INT_MAX;
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  const unsigned long long mapped = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
  const unsigned long long room = limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
  pthread_attr_t attr;
  std::size_t stack = 8u << 20;
  if (pthread_attr_init(&attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  const unsigned long long threads = 1 + room / (kStackShare * std::max<std::size_t>(stack, 1));
  return static_cast<int>(std::min<unsigned long long>(threads, INT_MAX));
}

std::string warning;

// The team is cut to one thread while other processes keep taking its
// threads off their cores: a thread that waits at the end of a parallel loop
// for one that has lost its core spins through the other's time slice. The
// contention is read from the involuntary context switches of the process
// (getrusage) every kPaceInterval; after a cut the full team is tried again
// after a wait that doubles, up to kLongestWait, while the contention lasts.
constexpr auto kPaceInterval = std::chrono::milliseconds(50);
constexpr auto kFirstWait = std::chrono::milliseconds(400);
constexpr auto kLongestWait = std::chrono::milliseconds(6400);
// Involuntary switches per thread and interval above which the cores are
// taken as shared: alone on its cores a thread is switched out by the
// kernel's own work a few times a second, sharing a core about every
// scheduler slice (a few milliseconds).
constexpr long kContendedSwitches = 2;

struct Pacing {
  bool on = false;
  int full = 1;
  int team = 1;
  long switches = 0;
  Clock::time_point next{};
  Clock::duration wait = kFirstWait;
};

Pacing pacing;

long InvoluntarySwitches()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nivcsw;
}

void SetTeam(int threads)
{
  pacing.team = threads;
  omp_set_num_threads(threads);
}

// Called by the initial thread before it starts a team.
void PaceTeam()
{
  if (!pacing.on || omp_get_level() != 0)
    return;
  const Clock::time_point now = Clock::now();
  if (now < pacing.next)
    return;
  const long switches = InvoluntarySwitches();
  const long recent = switches - pacing.switches;
  pacing.switches = switches;
  if (pacing.team > 1 && recent > kContendedSwitches * pacing.team) {
    SetTeam(1);
    pacing.next = now + pacing.wait;
    pacing.wait = std::min<Clock::duration>(2 * pacing.wait, kLongestWait);
    return;
  }
  if (pacing.team == 1)
    SetTeam(pacing.full);
  else
    pacing.wait = kFirstWait;
  pacing.next = now + kPaceInterval;
}

// The first error of the work of a region, kept to be raised on the thread
// that started the region once all of its threads have left it.
class FirstError {
 public:
  template <class F>
  void Run(const F& f) noexcept
  {
    if (failed_.load(std::memory_order_relaxed))
      return;
    platform::WorkerScope scope;
    try {
      f();
    } catch (...) {
      Keep(std::current_exception());
    }
  }

  void Raise()
  {
    if (error_)
      platform::EndWithError(error_);
  }

 private:
  void Keep(std::exception_ptr error)
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!error_)
      error_ = std::move(error);
    failed_.store(true, std::memory_order_relaxed);
  }

  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

void ConfigureThreads(char** argv)
{
  const int cores = AffinityCores();
  const int idle = IdleCores(cores);
  const bool given = EnvironmentSets("OMP_NUM_THREADS");
  const int asked = given ? omp_get_max_threads() : idle;
  const int room = StackRoomThreads();
  const int team = std::min({asked, cores, room});
  if (given && team < asked)
    warning = Compose("OMP_NUM_THREADS asks for ", asked, " threads, but ",
                      team == cores ? "the process may run on " : "the address-space limit leaves room for ", team,
                      team == cores ? " cores" : " threads", ": running ", team, " threads");
  if (team > idle + kLoadSlack && !EnvironmentSets("OMP_WAIT_POLICY") && !EnvironmentSets("GOMP_SPINCOUNT")) {
    setenv("OMP_WAIT_POLICY", "passive", 1);
    // Returns only when the program cannot be started anew: its threads
    // then keep the runtime's default policy.
    execv("/proc/self/exe", argv);
  }
  SetThreadCount(team);
  // The threads are created now, while the address space has room for their
  // stacks; the team keeps them from here on.
  int started = 0;
#pragma omp parallel reduction(+ : started) if (team > 1)
  started += 1;
  SetThreadCount(started);
  pacing.on = started > 1;
  pacing.switches = InvoluntarySwitches();
  pacing.next = Clock::now() + kPaceInterval;
}

const std::string& ThreadsWarning()
{
  return warning;
}

int ThreadCount()
{
  return omp_get_max_threads();
}

void SetThreadCount(int threads)
{
  pacing.full = threads;
  SetTeam(threads);
}

namespace detail {

void RunBlocks(int n, void (*run)(const void* body, int begin, int end), const void* body)
{
  PaceTeam();
  const int blocks = BlockCount(n);
  FirstError error;
#pragma omp parallel for schedule(static) if (blocks >= kParallelBlocks)
  for (int b = 0; b < blocks; ++b)
    error.Run([&] { run(body, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
  error.Raise();
}

void RunTasks(int count, bool parallel, void (*run)(const void* body, int task), const void* body)
{
  PaceTeam();
  FirstError error;
#pragma omp parallel for schedule(dynamic, 1) if (parallel && count > 1)
  for (int k = 0; k < count; ++k)
    error.Run([&] { run(body, k); });
  error.Raise();
}

// Static shares: the same thread takes the same tasks on every call, so that
// the rows of a sweep's parts meet the vector entries that the thread's
// blocks of the vector work (ForBlocks, static as well) left in its cache.
void RunTaskPhases(int first, int count, bool parallel, void (*run)(const void* body, int task), const void* body)
{
  PaceTeam();
  FirstError error;
#pragma omp parallel if (parallel && count > 1)
  {
#pragma omp for schedule(static)
    for (int k = 0; k < first; ++k)
      error.Run([&] { run(body, k); });
#pragma omp for schedule(static) nowait
    for (int k = first; k < count; ++k)
      error.Run([&] { run(body, k); });
  }
  error.Raise();
}

double RunSumThenBlocks(int n, double* partial, double (*sum)(const void* body, int begin, int end),
                        const void* sumBody, void (*then)(const void* body, double s, int begin, int end),
                        const void* thenBody)
{
  PaceTeam();
  const int blocks = BlockCount(n);
  double total = 0.0;
  FirstError error;
#pragma omp parallel if (blocks >= kParallelBlocks)
  {
#pragma omp for schedule(static)
    for (int b = 0; b < blocks; ++b)
      error.Run([&] { partial[b] = sum(sumBody, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
    double s = 0.0;
    for (int b = 0; b < blocks; ++b)
      s += partial[b];
#pragma omp master
    total = s;
#pragma omp for schedule(static) nowait
    for (int b = 0; b < blocks; ++b)
      error.Run([&] { then(thenBody, s, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
  }
  error.Raise();
  return total;
}

void RunTeam(bool parallel, void (*run)(const void* body), const void* body)
{
  PaceTeam();
  FirstError error;
#pragma omp parallel if (parallel)
#pragma omp single
  error.Run([&] { run(body); });
  error.Raise();
}

// Inside an active team the tasks are deferred to its threads; elsewhere
// they run in turn.
void RunForked(int count, int grain, void (*run)(const void* body, int task), const void* body)
{
  FirstError error;
  if (!omp_in_parallel()) {
    for (int k = 0; k < count; ++k)
      error.Run([&] { run(body, k); });
  } else if (grain <= 1) {
    for (int k = 0; k < count; ++k) {
#pragma omp task default(shared) firstprivate(k)
      error.Run([&] { run(body, k); });
    }
#pragma omp taskwait
  } else {
#pragma omp taskloop default(shared) grainsize(grain)
    for (int k = 0; k < count; ++k)
      error.Run([&] { run(body, k); });
  }
  error.Raise();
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
