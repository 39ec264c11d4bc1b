#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace fluvane {

// Shared-memory parallelism of the numerical kernels. Work over n items is
// cut into blocks of a fixed length, whatever the number of threads; a
// reduction forms each block's partial result on its own and then combines
// the partial results in block order. Every result is therefore the same for
// any thread count, one thread included.
inline constexpr int kBlockLength = 512;
// Below this many items the work runs on the calling thread: starting the
// team would cost more than it saves. Above it, blocks short against a
// thread's share keep the shares even and the threads' rows close to the
// sweeps' parts.
inline constexpr int kParallelItems = 16384;

// Settles the team of a program before any parallel work; called first in main
// with its arguments. The team never exceeds the cores of the process's
// affinity mask, nor what the address-space limit leaves for the threads'
// stacks; when OMP_NUM_THREADS asks for more, ThreadsWarning says so, for the
// program to write among its warnings. Unless OMP_NUM_THREADS is set, the team
// takes the cores that other runnable processes leave idle, at least one. The
// blocks and tasks below run on the program's own team, started here, whose
// jobs start in a third of the time of a region of the OpenMP runtime; the
// task regions (RunTeamTasks) run on the runtime's threads, and once one has
// run the blocks do too (from the start under OMP_WAIT_POLICY=active). Idle
// threads of either spin for a while before they sleep: on cores of their own
// that answers the next job soonest (2.6 times one thread's speed on 8 cores
// against 1.6 with sleeping threads), but on cores busy with other work the
// spinning keeps the threads that have work off the cores, so that a run
// becomes many times slower than on one thread. The wait policy is read only
// when the program starts: when the team is larger than the idle cores (by
// more than one) and neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set, the
// program is started anew with OMP_WAIT_POLICY=passive, whose idle threads
// sleep at once. Work that starts later on the same cores is met while the
// run goes: see PaceTeam.
void ConfigureThreads(char** argv);

// The warning of ConfigureThreads when it ran fewer threads than asked for;
// empty otherwise.
const std::string& ThreadsWarning();

// Threads of the kernels: OMP_NUM_THREADS when set, else as ConfigureThreads
// chose (without it, the available cores); fewer while other work contends
// for the cores.
int ThreadCount();
void SetThreadCount(int threads);

inline int BlockCount(int n)
{
  return (n + kBlockLength - 1) / kBlockLength;
}

// Whether ForBlocks runs the blocks of [0, n) on several threads.
inline bool BlocksInParallel(int n)
{
  return ThreadCount() > 1 && n >= kParallelItems;
}

// What each task of a run of phases waits for: task k starts once the tasks
// tasks[starts[k]], ..., tasks[starts[k + 1] - 1] (of earlier phases) have
// returned.
struct TaskNeeds {
  std::vector<int> starts;
  std::vector<int> tasks;
};

namespace detail {
// The team runs body over the blocks of [0, n) (over the tasks [0, count)).
// Every Run* carries the first error of its threads (a fatal report, a failed
// allocation) out of the region and ends through it on the calling thread
// (platform::EndWithError); the threads skip what work is left.
void RunBlocks(int n, void (*run)(const void* body, int begin, int end), const void* body);
void RunTasks(int count, bool parallel, void (*run)(const void* body, int task), const void* body);
void RunTaskPhases(const int* ends, int phases, const TaskNeeds* needs, bool parallel,
                   void (*run)(const void* body, int task), const void* body);
double RunSumThenBlocks(int n, double* partial, double (*sum)(const void* body, int begin, int end),
                        const void* sumBody, void (*then)(const void* body, double s, int begin, int end),
                        const void* thenBody);
void RunTeam(bool parallel, void (*run)(const void* body), const void* body);
void RunForked(int count, int grain, void (*run)(const void* body, int task), const void* body);
}  // namespace detail

// f(begin, end) for the blocks of [0, n), in parallel when n is large.
template <class F>
void ForBlocks(int n, const F& f)
{
  detail::RunBlocks(
      n, [](const void* body, int begin, int end) { (*static_cast<const F*>(body))(begin, end); }, &f);
}

// f(k) for k in [0, count), one task per k, in parallel when parallel holds.
template <class F>
void ForTasks(int count, bool parallel, const F& f)
{
  detail::RunTasks(
      count, parallel, [](const void* body, int task) { (*static_cast<const F*>(body))(task); }, &f);
}

// f(k) for k in [0, ends[0]), then, once all of those have returned, for k
// in [ends[0], ends[1]), and so on: dependent phases of tasks in one start
// of the team. Task k of a phase goes to the same thread on every call.
template <std::size_t P, class F>
void ForTaskPhases(const std::array<int, P>& ends, bool parallel, const F& f)
{
  detail::RunTaskPhases(
      ends.data(), static_cast<int>(P), nullptr, parallel,
      [](const void* body, int task) { (*static_cast<const F*>(body))(task); }, &f);
}

// As ForTaskPhases, but task k waits only for the tasks that needs lists,
// not for the whole phase before: a thread whose needs are met goes on while
// a slower one is still on its share. needs must list every task that
// writes what task k reads or reads what it overwrites.
template <std::size_t P, class F>
void ForTaskPhases(const std::array<int, P>& ends, const TaskNeeds& needs, bool parallel, const F& f)
{
  detail::RunTaskPhases(
      ends.data(), static_cast<int>(P), &needs, parallel,
      [](const void* body, int task) { (*static_cast<const F*>(body))(task); }, &f);
}

// Two phases: [0, first), then [first, count).
template <class F>
void ForTaskPhases(int first, int count, bool parallel, const F& f)
{
  ForTaskPhases(std::array<int, 2>{first, count}, parallel, f);
}

// f() on one thread of a team started for it when parallel holds; the other
// threads take the tasks that f and its tasks fork (ForkTasks, ForkChunks).
template <class F>
void RunTeamTasks(bool parallel, const F& f)
{
  detail::RunTeam(
      parallel, [](const void* body) { (*static_cast<const F*>(body))(); }, &f);
}

// f(k) for k in [0, count) as tasks of the running team (or in turn on the
// calling thread outside a team); returns when all have returned.
template <class F>
void ForkTasks(int count, const F& f)
{
  detail::RunForked(
      count, 1, [](const void* body, int task) { (*static_cast<const F*>(body))(task); }, &f);
}

// As ForkTasks, grain values of k to a task.
template <class F>
void ForkChunks(int count, int grain, const F& f)
{
  detail::RunForked(
      count, grain, [](const void* body, int task) { (*static_cast<const F*>(body))(task); }, &f);
}

// Partial results of the blocks of one reduction, reused between calls.
double* BlockPartials(int blocks);

// The sum of f(begin, end) over the blocks of [0, n), added in block order.
template <class F>
double SumBlocks(int n, const F& f)
{
  const int blocks = BlockCount(n);
  if (blocks <= 1)
    return n > 0 ? f(0, n) : 0.0;
  double* partial = BlockPartials(blocks);
  ForBlocks(n, [&](int begin, int end) { partial[begin / kBlockLength] = f(begin, end); });
  double s = 0.0;
  for (int b = 0; b < blocks; ++b)
    s += partial[b];
  return s;
}

// s = SumBlocks(n, f), then g(s, begin, end) for the blocks of [0, n), in
// one start of the team: every thread adds the partial results in block
// order itself, so that all of them, and the caller, take the same s.
template <class F, class G>
double SumThenForBlocks(int n, const F& f, const G& g)
{
  if (BlockCount(n) <= 1) {
    const double s = n > 0 ? f(0, n) : 0.0;
    if (n > 0)
      g(s, 0, n);
    return s;
  }
  return detail::RunSumThenBlocks(
      n, BlockPartials(BlockCount(n)),
      [](const void* body, int begin, int end) { return (*static_cast<const F*>(body))(begin, end); }, &f,
      [](const void* body, double s, int begin, int end) { (*static_cast<const G*>(body))(s, begin, end); }, &g);
}

// m sums in one pass: f(begin, end, s) sets the block's s[0], ..., s[m - 1];
// each is added in block order as SumBlocks adds it, into sums.
template <class F>
void SumBlocksMany(int n, int m, const F& f, double* sums)
{
  std::fill(sums, sums + m, 0.0);
  const int blocks = BlockCount(n);
  if (blocks <= 1) {
    if (n > 0)
      f(0, n, sums);
    return;
  }
  double* partial = BlockPartials(m * blocks);
  ForBlocks(n, [&](int begin, int end) { f(begin, end, partial + m * (begin / kBlockLength)); });
  for (int b = 0; b < blocks; ++b)
    for (int k = 0; k < m; ++k)
      sums[k] += partial[m * b + k];
}

// b[i] := a[i] for i < n, by the blocks of [0, n); a and b do not overlap.
template <class T>
void CopyBlocks(const T* a, T* b, int n)
{
  ForBlocks(n, [&](int begin, int end) { std::copy(a + begin, a + end, b + begin); });
}

// to := from[0, n), copied by the blocks of [0, n).
template <class T>
void AssignBlocks(std::vector<T>& to, const T* from, int n)
{
  to.resize(static_cast<std::size_t>(n));
  CopyBlocks(from, to.data(), n);
}

// Whether a[i] == b[i] for every i < n, compared by the blocks of [0, n).
template <class T>
bool EqualBlocks(const T* a, const T* b, int n)
{
  return SumBlocks(n, [&](int begin, int end) { return std::equal(a + begin, a + end, b + begin) ? 0.0 : 1.0; }) == 0.0;
}

// Two sums in one pass, as SumBlocksMany adds them.
template <class F>
std::array<double, 2> SumBlocksPair(int n, const F& f)
{
  std::array<double, 2> s;
  SumBlocksMany(n, 2, f, s.data());
  return s;
}

}  // namespace fluvane
