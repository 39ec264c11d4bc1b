/*
 * Ends the process on a fatal error, or throws when the action is Throw or the thread is doing a
 * parallel region's work. A failed operator new enters through the new handler, runs the installed
 * report and ends in EndFatal; errors carried out of a region join the same paths. The action and
 * the report are shared by the whole process.
 */
#include "platform/fatal/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform {

namespace {

FatalAction action = FatalAction::Exit;
// A depth per thread rather than a flag, so that leaving an inner scope keeps the outer one in
// force.
thread_local int workerDepth = 0;

// Enough for a report's streams and file buffers.
constexpr std::size_t kReserveBytes = std::size_t(1) << 18;

OutOfMemoryReport memoryReport = nullptr;
std::unique_ptr<char[]> reserve;

void OnFailedNew()
{
  EndOutOfMemory();
}

}  // namespace

void SetFatalAction(FatalAction a)
{
  action = a;
}

FatalAction GetFatalAction()
{
  return action;
}

void EndFatal(int code)
{
  if (action == FatalAction::Throw || InWorker())
    throw FatalExit{code};
  std::exit(code);
}

WorkerScope::WorkerScope()
{
  ++workerDepth;
}

WorkerScope::~WorkerScope()
{
  --workerDepth;
}

bool InWorker()
{
  return workerDepth > 0;
}

void InstallOutOfMemoryReport(OutOfMemoryReport report)
{
  memoryReport = report;
  if (!report) {
    std::set_new_handler(nullptr);
    reserve.reset();
    return;
  }
  if (!reserve)
    reserve.reset(new char[kReserveBytes]);
  std::set_new_handler(&OnFailedNew);
}

void EndOutOfMemory()
{
  if (InWorker())
    throw std::bad_alloc();
  reserve.reset();
  if (memoryReport) {
    // A failure inside the report throws instead of coming back here.
    const OutOfMemoryReport report = memoryReport;
    std::set_new_handler(nullptr);
    report();
  }
  // Reached when no report is installed or the report returned.
  std::fputs("Out of memory\n", stderr);
  EndFatal(1);
}

void EndWithError(std::exception_ptr error)
{
  if (InWorker())
    std::rethrow_exception(error);
  try {
    std::rethrow_exception(error);
  } catch (const FatalExit& e) {
    EndFatal(e.code);
  } catch (const std::bad_alloc&) {
    EndOutOfMemory();
  }
}

}  // namespace platform
