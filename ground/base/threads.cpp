#include "ground/base/threads.h"

#include <omp.h>
#include <linux/futex.h>
#include <pthread.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ground/base/affinity.h"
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

// Set on the workers of the team, and on the caller while it runs its share
// of a job: work started there runs on its own thread.
thread_local bool inJob = false;

// The team is cut to one thread while other processes keep taking its
// threads off their cores: a thread that waits at the end of a parallel loop
// for one that has lost its core spins through the other's time slice. The
// contention is read from the involuntary context switches of the process
// (getrusage) every kPaceInterval, as a rate over the time since the last
// reading: a long serial stretch (reading the input, writing results), in
// which the idle threads spin until they sleep, counts at the same rate as a
// short one. After a cut the full team is tried again after a wait that
// doubles, up to kLongestWait, while the contention lasts.
constexpr auto kPaceInterval = std::chrono::milliseconds(50);
constexpr auto kFirstWait = std::chrono::milliseconds(400);
constexpr auto kLongestWait = std::chrono::milliseconds(6400);
// Involuntary switches per thread and interval above which the cores may
// be shared: alone on its cores a thread is switched out by the kernel's
// own work (daemons, page faults of new memory, writing back files) a few
// times a second to a few times an interval, sharing a core about every
// scheduler slice (a few milliseconds). As the kernel's own work is light,
// the cores count as shared only when the team also got less than
// kContendedShare of its cores' time (its idle workers spin, so alone it
// gets nearly all), and the team is cut on the second such interval in a
// row, or on the first while a cut is recent (its wait not yet back at
// kFirstWait): bursts of the kernel's work pass for one interval.
constexpr long kContendedSwitches = 2;
constexpr double kContendedShare = 0.75;

struct Pacing {
  bool on = false;
  int full = 1;
  int team = 1;
  long switches = 0;
  double cpu = 0.0;        // seconds of the process, user and system
  bool contended = false;  // at the last reading
  Clock::time_point last{};
  Clock::time_point next{};
  Clock::duration wait = kFirstWait;
};

Pacing pacing;

// Involuntary context switches and CPU seconds of the process so far.
struct Usage {
  long switches;
  double cpu;
};

Usage ProcessUsage()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return {usage.ru_nivcsw, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

void SetTeam(int threads)
{
  pacing.team = threads;
  omp_set_num_threads(threads);
}

// Called by the initial thread before it starts a team.
void PaceTeam()
{
  if (!pacing.on || inJob || omp_get_level() != 0)
    return;
  const Clock::time_point now = Clock::now();
  if (now < pacing.next)
    return;
  const Usage usage = ProcessUsage();
  const double seconds = std::chrono::duration<double>(now - pacing.last).count();
  const double intervals = seconds / std::chrono::duration<double>(kPaceInterval).count();
  const auto switches = static_cast<double>(usage.switches - pacing.switches);
  const bool contended = switches > kContendedSwitches * pacing.team * intervals &&
                         usage.cpu - pacing.cpu < kContendedShare * pacing.team * seconds;
  pacing.switches = usage.switches;
  pacing.cpu = usage.cpu;
  pacing.last = now;
  const bool cut = pacing.team > 1 && contended && (pacing.contended || pacing.wait > kFirstWait);
  pacing.contended = contended;
  if (cut) {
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

// The threads of the block kernels: workers that stay for the whole run and
// watch one ticket, the job's generation and thread count. The caller
// publishes a job by storing a new ticket, runs share 0 itself and waits
// until every worker has marked the ticket done. An empty job costs about
// 1.6 us on 8 cores against about 4.8 for a parallel region of the OpenMP
// runtime (BM_EmptyJob), and a CG or BiCG iteration runs four jobs (the
// preconditioner's sweeps, the dot product and new direction, the product,
// the update). Idle workers spin for kSpinTime, then sleep on the ticket (a
// futex, which neither yields nor spins as std::atomic::wait does); under the
// passive wait policy (OMP_WAIT_POLICY=passive, see ConfigureThreads) they
// sleep at once.
constexpr int kTicketThreadBits = 8;
constexpr int kMaxTeam = (1 << kTicketThreadBits) - 1;
constexpr unsigned kGenerationMask = (1u << (32 - kTicketThreadBits)) - 1;
constexpr auto kSpinTime = std::chrono::milliseconds(1);
constexpr int kPausesPerClockRead = 1024;

using Job = void (*)(const void* body, int thread, int threads);

inline void Pause()
{
  __builtin_ia32_pause();
}

// Whether OMP_WAIT_POLICY names the policy (passive or active).
bool WaitPolicyIs(const char* name)
{
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  return policy != nullptr && strcasecmp(policy, name) == 0;
}

class Team {
 public:
  Team() : spin_(WaitPolicyIs("passive") ? Clock::duration::zero() : Clock::duration(kSpinTime))
  {
    pthread_atfork(nullptr, nullptr, [] { Instance().ForgetWorkers(); });
  }

  // Never destroyed: the workers wait on it until the process ends.
  static Team& Instance()
  {
    static Team* team = new Team;
    return *team;
  }

  // Workers for a team of threads, as far as threads can be started; the
  // threads a job can have.
  int Grow(int threads)
  {
    threads = std::min(threads, kMaxTeam);
    const unsigned ticket = ticket_.load(std::memory_order_relaxed);
    try {
      for (; workers_ < threads - 1; ++workers_) {
        const int t = workers_ + 1;
        done_[t].ticket.store(ticket, std::memory_order_relaxed);
        std::thread([this, t, ticket] { Work(t, ticket); }).detach();
      }
    } catch (const std::system_error&) {
    }
    return workers_ + 1;
  }

  // job(body, t, threads) for t in [0, threads): t = 0 on the calling
  // thread. Returns false, having run nothing, while another thread's job
  // runs.
  bool Run(int threads, Job job, const void* body)
  {
    if (busy_.exchange(true, std::memory_order_acquire))
      return false;
    threads = std::min(threads, Grow(threads));
    job_ = job;
    body_ = body;
    generation_ = (generation_ + 1) & kGenerationMask;
    const unsigned ticket = generation_ << kTicketThreadBits | static_cast<unsigned>(threads);
    ticket_.store(ticket, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0)
      syscall(SYS_futex, &ticket_, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
    inJob = true;
    job(body, 0, threads);
    inJob = false;
    for (int t = 1; t <= workers_; ++t)
      while (done_[t].ticket.load(std::memory_order_acquire) != ticket)
        Pause();
    busy_.store(false, std::memory_order_release);
    return true;
  }

  // Inside a job: returns once all of its threads have called it.
  void Barrier(int threads)
  {
    const unsigned phase = phase_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) == threads - 1) {
      arrived_.store(0, std::memory_order_relaxed);
      phase_.store(phase + 1, std::memory_order_release);
      return;
    }
    while (phase_.load(std::memory_order_acquire) == phase)
      Pause();
  }

 private:
  struct alignas(64) DoneMark {
    std::atomic<unsigned> ticket{0};
  };

  // Every worker marks every ticket done, those beyond the job's threads
  // without touching the job: the caller writes the next job only after all
  // marks.
  [[noreturn]] void Work(int t, unsigned seen)
  {
    inJob = true;
    for (;;) {
      seen = Next(seen);
      const int threads = static_cast<int>(seen & kMaxTeam);
      if (t < threads)
        job_(body_, t, threads);
      done_[t].ticket.store(seen, std::memory_order_release);
    }
  }

  unsigned Next(unsigned seen)
  {
    const Clock::time_point until = Clock::now() + spin_;
    for (int i = 1;; ++i) {
      const unsigned ticket = ticket_.load(std::memory_order_acquire);
      if (ticket != seen)
        return ticket;
      if (i % kPausesPerClockRead == 0 && Clock::now() >= until)
        break;
      Pause();
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    unsigned ticket = seen;
    while ((ticket = ticket_.load(std::memory_order_seq_cst)) == seen)
      syscall(SYS_futex, &ticket_, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    return ticket;
  }

  // In the child of a fork only the forking thread goes on.
  void ForgetWorkers()
  {
    workers_ = 0;
    busy_.store(false, std::memory_order_relaxed);
    sleepers_.store(0, std::memory_order_relaxed);
    arrived_.store(0, std::memory_order_relaxed);
  }

  const Clock::duration spin_;
  std::atomic<bool> busy_{false};
  alignas(64) std::atomic<unsigned> ticket_{0};
  std::atomic<int> sleepers_{0};
  alignas(64) std::atomic<int> arrived_{0};
  alignas(64) std::atomic<unsigned> phase_{0};
  Job job_ = nullptr;
  const void* body_ = nullptr;
  unsigned generation_ = 0;
  int workers_ = 0;
  DoneMark done_[kMaxTeam + 1];
};

// Whether the jobs run on the threads of the OpenMP runtime: from the first
// task region on (RunTeam), whose threads are the runtime's, so that one set
// of threads, not two, waits for work between the regions and the jobs; from
// the start under the active wait policy, whose runtime threads spin without
// end once started (beside spinning workers a run took 7 to 10 times as long).
std::atomic<bool> onRuntimeThreads{false};

// f(t, threads) on threads threads, t = 0 the calling thread; on the calling
// thread alone (t = 0, threads = 1) for one thread, inside a job or a region
// of the OpenMP runtime, and while another thread's job runs.
template <class F>
void OnTeam(int threads, const F& f)
{
  if (threads < 2 || inJob || omp_in_parallel()) {
    f(0, 1);
    return;
  }
  if (onRuntimeThreads.load(std::memory_order_relaxed)) {
#pragma omp parallel num_threads(threads)
    f(omp_get_thread_num(), omp_get_num_threads());
    return;
  }
  if (!Team::Instance().Run(
          threads, [](const void* body, int t, int n) { (*static_cast<const F*>(body))(t, n); }, &f))
    f(0, 1);
}

// Inside OnTeam's f: returns once all of its threads have called it.
void JobBarrier(int threads)
{
  if (threads < 2)
    return;
  if (omp_in_parallel()) {
#pragma omp barrier
    return;
  }
  Team::Instance().Barrier(threads);
}

// Thread t's contiguous share [first, last) of count items: the static
// schedule, the same items to the same thread on every call.
struct Share {
  int first;
  int last;
};

Share ShareOf(int count, int t, int threads)
{
  const auto at = [&](int k) { return static_cast<int>(static_cast<long long>(count) * k / threads); };
  return {at(t), at(t + 1)};
}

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
  if (WaitPolicyIs("active"))
    onRuntimeThreads.store(true, std::memory_order_relaxed);
  else
    started = Team::Instance().Grow(started);
  SetThreadCount(started);
  pacing.on = started > 1;
  const Usage usage = ProcessUsage();
  pacing.switches = usage.switches;
  pacing.cpu = usage.cpu;
  pacing.last = Clock::now();
  pacing.next = pacing.last + kPaceInterval;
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
  OnTeam(BlocksInParallel(n) ? ThreadCount() : 1, [&](int t, int threads) {
    const Share share = ShareOf(blocks, t, threads);
    for (int b = share.first; b < share.last; ++b)
      error.Run([&] { run(body, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
  });
  error.Raise();
}

// Tasks taken in turn from a shared counter: tasks of unequal work.
void RunTasks(int count, bool parallel, void (*run)(const void* body, int task), const void* body)
{
  PaceTeam();
  FirstError error;
  std::atomic<int> next{0};
  OnTeam(parallel && count > 1 ? ThreadCount() : 1, [&](int, int) {
    for (int k = next.fetch_add(1, std::memory_order_relaxed); k < count;
         k = next.fetch_add(1, std::memory_order_relaxed))
      error.Run([&] { run(body, k); });
  });
  error.Raise();
}

// The tasks of one caller's runs of phases that have returned: each mark
// holds the number of the last run that finished its task, on a cache line
// of its own.
class TaskMarks {
 public:
  // Marks for count tasks; the number of a new run.
  std::uint64_t Start(int count)
  {
    if (marks_.size() < static_cast<std::size_t>(count))
      marks_ = std::vector<Mark>(static_cast<std::size_t>(count));
    return ++run_;
  }

  void WaitFor(const TaskNeeds& needs, int task, std::uint64_t run) const
  {
    for (int q = needs.starts[task]; q < needs.starts[task + 1]; ++q)
      while (marks_[static_cast<std::size_t>(needs.tasks[q])].run.load(std::memory_order_acquire) != run)
        Pause();
  }

  void Done(int task, std::uint64_t run)
  {
    marks_[static_cast<std::size_t>(task)].run.store(run, std::memory_order_release);
  }

 private:
  struct alignas(64) Mark {
    std::atomic<std::uint64_t> run{0};
  };
  std::vector<Mark> marks_;
  std::uint64_t run_ = 0;
};

// Static shares: the same thread takes the same tasks on every call, so that
// the rows of a sweep's parts meet the vector entries that the thread's
// blocks of the vector work (ForBlocks, static as well) left in its cache.
// With needs, a task waits for the tasks it needs instead of the whole phase
// before; every task is marked done, run or skipped after an error, so that
// no thread waits for ever.
void RunTaskPhases(const int* ends, int phases, const TaskNeeds* needs, bool parallel,
                   void (*run)(const void* body, int task), const void* body)
{
  PaceTeam();
  FirstError error;
  // The caller's own marks, handed to the team by address (a name of a
  // thread_local object means each thread's own): a second caller that meets
  // a busy team runs alone, on marks of its own.
  thread_local TaskMarks callerMarks;
  TaskMarks& marks = callerMarks;
  const std::uint64_t now = needs ? marks.Start(ends[phases - 1]) : 0;
  OnTeam(parallel && ends[phases - 1] > 1 ? ThreadCount() : 1, [&](int t, int threads) {
    const bool waits = needs && threads > 1;
    for (int p = 0, begin = 0; p < phases; begin = ends[p++]) {
      if (p > 0 && !waits)
        JobBarrier(threads);
      const Share share = ShareOf(ends[p] - begin, t, threads);
      for (int k = begin + share.first; k < begin + share.last; ++k) {
        if (waits)
          marks.WaitFor(*needs, k, now);
        error.Run([&] { run(body, k); });
        if (waits)
          marks.Done(k, now);
      }
    }
  });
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
  OnTeam(BlocksInParallel(n) ? ThreadCount() : 1, [&](int t, int threads) {
    const Share share = ShareOf(blocks, t, threads);
    for (int b = share.first; b < share.last; ++b)
      error.Run([&] { partial[b] = sum(sumBody, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
    JobBarrier(threads);
    double s = 0.0;
    for (int b = 0; b < blocks; ++b)
      s += partial[b];
    if (t == 0)
      total = s;
    for (int b = share.first; b < share.last; ++b)
      error.Run([&] { then(thenBody, s, b * kBlockLength, std::min(n, (b + 1) * kBlockLength)); });
  });
  error.Raise();
  return total;
}

void RunTeam(bool parallel, void (*run)(const void* body), const void* body)
{
  PaceTeam();
  if (parallel)
    onRuntimeThreads.store(true, std::memory_order_relaxed);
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
