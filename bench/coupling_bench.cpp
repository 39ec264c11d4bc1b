// One confirmed coupling message (header, values, the receiver's echo)
// between this process and a child process, over TCP and over the DDE
// stand-in. The TCP benchmarks run first: a process keeps the transport it
// was switched to.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "coupling/coupling.h"

namespace {

int port = 0;
int ddeIndex = 0;
constexpr int kTimeout = 10000;
constexpr int kStop = -1;

// The child's side: reads and confirms messages until the stop message.
[[noreturn]] void Receive(bool dde)
{
  char error[fluvane::kCouplingErrorSize] = "";
  int result = dde ? InitCouplingLibraryDDE(ddeIndex, 1, kTimeout, error) : InitCouplingLibrary(port, kTimeout, error);
  std::vector<double> values;
  int kind = 0;
  int count = 0;
  double value = 0;
  while (result == 0 && kind != kStop) {
    result = RetrieveCouplingHeader(&kind, &value, &count, error);
    if (result == 0)
      result = fluvane::RetrieveCouplingValues(values, error);
  }
  if (result != 0)
    std::fprintf(stderr, "receiver: %s\n", error);
  _exit(result == 0 ? 0 : 1);
}

pid_t StartReceiver(bool dde)
{
  const pid_t pid = fork();
  if (pid == 0)
    Receive(dde);
  return pid;
}

void Stop()
{
  char error[fluvane::kCouplingErrorSize] = "";
  SendCouplingData(kStop, 0, 0, nullptr, error);
}

void Send(benchmark::State& state)
{
  const std::vector<double> values(std::size_t(state.range(0)), 1.5);
  char error[fluvane::kCouplingErrorSize] = "";
  for (auto _ : state) {
    if (SendCouplingData(2, 0.0, int(values.size()), values.data(), error) != 0) {
      state.SkipWithError(error);
      break;
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(8 * values.size()));
}

void BM_TcpMessage(benchmark::State& state)
{
  static const int init = [] {
    char error[fluvane::kCouplingErrorSize] = "";
    return InitCouplingLibrary(port, kTimeout, error);
  }();
  if (init != 0) {
    state.SkipWithError("no TCP peer");
    return;
  }
  Send(state);
}

void BM_DdeMessage(benchmark::State& state)
{
  static const int init = [] {
    Stop();
    char error[fluvane::kCouplingErrorSize] = "";
    return InitCouplingLibraryDDE(ddeIndex, 0, kTimeout, error);
  }();
  if (init != 0) {
    state.SkipWithError("no DDE peer");
    return;
  }
  Send(state);
}

BENCHMARK(BM_TcpMessage)->Arg(0)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DdeMessage)->Arg(0)->Arg(1000)->Arg(100000);

}  // namespace

int main(int argc, char** argv)
{
  port = 20000 + getpid() % 20000;
  ddeIndex = getpid();
  // Both receivers start before this process initialises Tcl.
  const pid_t tcp = StartReceiver(false);
  const pid_t dde = StartReceiver(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Stop();
  kill(tcp, SIGTERM);
  kill(dde, SIGTERM);
  waitpid(tcp, nullptr, 0);
  waitpid(dde, nullptr, 0);
  return 0;
}
