// A scripted coupling peer for the multi-process tests: plays either solver's
// side over TCP or DDE.
//
//   couplingpeer tcp PORT TIMEOUT OP...
//   couplingpeer dde INDEX SIDE TIMEOUT OP...
//
// OP is "send:KIND:COUNT" (the flow solver's send), "sendconst:KIND:TIME:
// COUNT:VALUE" (a message of the given time whose values all equal VALUE,
// as nodal strains), "sendvalues:KIND:TIME:V1,V2,..." (a message of the
// given time with the values listed), "retrieve" (the
// structural solver's reading: header, then as many values as it announces),
// "receive" (reads any message and prints its kind, value, count and values),
// "wait" (reads one line from standard input) or "sleep:MS". A message of
// kind k carries the value k + 0.5 and the values k * 1e6 + i + 0.25. One
// line per step goes to standard output. A failed initialisation does not
// end the script, so that later calls show what the library does without a
// connection; any other failure does. The exit code is 0 when every step
// succeeded, 1 after a failure, 2 for a wrong command line.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "coupling/coupling.h"

namespace {

double Expected(int kind, int i)
{
  return kind * 1e6 + i + 0.25;
}

int Report(const char* step, int result, const char* error)
{
  if (result == 0)
    std::printf("%s 0\n", step);
  else
    std::printf("%s %d %s\n", step, result, error);
  std::fflush(stdout);
  return result;
}

int Send(int kind, int count)
{
  std::vector<double> values(std::size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i)
    values[std::size_t(i)] = Expected(kind, i);
  char error[fluvane::kCouplingErrorSize] = "";
  return Report("send", SendCouplingData(kind, kind + 0.5, count, values.data(), error), error);
}

int SendConstant(int kind, double time, int count, double value)
{
  std::vector<double> values(std::size_t(count > 0 ? count : 0), value);
  char error[fluvane::kCouplingErrorSize] = "";
  return Report("send", SendCouplingData(kind, time, count, values.data(), error), error);
}

// The values of a "sendvalues" step: the comma-separated list after its
// third colon.
int SendValues(int kind, double time, const std::string& op)
{
  std::vector<double> values;
  const char* at = op.c_str() + op.find(':', op.find(':', op.find(':') + 1) + 1) + 1;
  for (char* end = nullptr; *at; at = *end == ',' ? end + 1 : end) {
    values.push_back(std::strtod(at, &end));
    if (end == at)
      return Report("send", -1, "bad value list");
  }
  char error[fluvane::kCouplingErrorSize] = "";
  return Report("send", SendCouplingData(kind, time, int(values.size()), values.data(), error), error);
}

int Retrieve()
{
  char error[fluvane::kCouplingErrorSize] = "";
  int kind = 0;
  int count = 0;
  double value = 0;
  if (RetrieveCouplingHeader(&kind, &value, &count, error) != 0)
    return Report("retrieve", -1, error);
  std::vector<double> values;
  if (fluvane::RetrieveCouplingValues(values, error) != 0)
    return Report("retrieve", -1, error);
  bool same = value == kind + 0.5;
  for (int i = 0; i < count; ++i)
    same = same && values[std::size_t(i)] == Expected(kind, i);
  std::printf("retrieve %d %.17g %d %s\n", kind, value, count, same ? "ok" : "bad");
  std::fflush(stdout);
  return same ? 0 : 1;
}

int Receive()
{
  char error[fluvane::kCouplingErrorSize] = "";
  int kind = 0;
  int count = 0;
  double value = 0;
  std::vector<double> values;
  if (RetrieveCouplingHeader(&kind, &value, &count, error) != 0 || fluvane::RetrieveCouplingValues(values, error) != 0)
    return Report("receive", -1, error);
  std::printf("receive %d %.17g %d", kind, value, count);
  for (double v : values)
    std::printf(" %.17g", v);
  std::printf("\n");
  std::fflush(stdout);
  return 0;
}

int Wait()
{
  char line[64];
  return Report("wait", std::fgets(line, sizeof line, stdin) ? 0 : -1, "no input");
}

int Run(const std::string& op)
{
  int kind = 0;
  int count = 0;
  int ms = 0;
  double time = 0.0;
  double value = 0.0;
  if (std::sscanf(op.c_str(), "sendvalues:%d:%lf:", &kind, &time) == 2)
    return SendValues(kind, time, op);
  if (std::sscanf(op.c_str(), "sendconst:%d:%lf:%d:%lf", &kind, &time, &count, &value) == 4)
    return SendConstant(kind, time, count, value);
  if (std::sscanf(op.c_str(), "send:%d:%d", &kind, &count) == 2)
    return Send(kind, count);
  if (std::sscanf(op.c_str(), "sleep:%d", &ms) == 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
  }
  if (op == "retrieve")
    return Retrieve();
  if (op == "receive")
    return Receive();
  if (op == "wait")
    return Wait();
  std::fprintf(stderr, "unknown step %s\n", op.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv)
{
  const bool tcp = argc >= 4 && std::strcmp(argv[1], "tcp") == 0;
  const bool dde = argc >= 5 && std::strcmp(argv[1], "dde") == 0;
  if (!tcp && !dde) {
    std::fprintf(stderr, "usage: %s tcp PORT TIMEOUT OP... | dde INDEX SIDE TIMEOUT OP...\n", argv[0]);
    return 2;
  }
  char error[fluvane::kCouplingErrorSize] = "";
  const int init = tcp ? InitCouplingLibrary(std::atoi(argv[2]), std::atoi(argv[3]), error)
                       : InitCouplingLibraryDDE(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), error);
  const bool initFailed = Report("init", init, error) != 0;
  for (int i = tcp ? 4 : 5; i < argc; ++i) {
    const int result = Run(argv[i]);
    if (result != 0)
      return result == 2 ? 2 : 1;
  }
  return initFailed ? 1 : 0;
}
