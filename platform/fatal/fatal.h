#pragma once

#include <exception>

namespace platform {

// The one end of every fatal error in the suite. The site writes its
// program's own message first, then calls EndFatal with the program's exit
// code. The programs keep the default action, ending the process through
// exit (local objects are not destroyed, so no result file or time table is
// completed on the error path). Tests and fuzz targets select Throw: the
// fatal path then unwinds to them as FatalExit, so it is tested in process.
//
// Work that runs on the threads of a parallel region runs in a WorkerScope:
// there EndFatal always throws, whatever the action, so that the region
// hands its first error to the thread that started it (EndWithError), which
// alone ends the process.
enum class FatalAction { Exit, Throw };

struct FatalExit {
  int code;
};

void SetFatalAction(FatalAction action);
FatalAction GetFatalAction();

[[noreturn]] void EndFatal(int code);

// Selects Throw for its lifetime and restores the action before it.
class ThrowOnFatal {
 public:
  ThrowOnFatal() : before_(GetFatalAction()) { SetFatalAction(FatalAction::Throw); }
  ~ThrowOnFatal() { SetFatalAction(before_); }
  ThrowOnFatal(const ThrowOnFatal&) = delete;
  ThrowOnFatal& operator=(const ThrowOnFatal&) = delete;

 private:
  FatalAction before_;
};

// Marks the calling thread as running a parallel region's work.
class WorkerScope {
 public:
  WorkerScope();
  ~WorkerScope();
  WorkerScope(const WorkerScope&) = delete;
  WorkerScope& operator=(const WorkerScope&) = delete;
};
bool InWorker();

// Running out of memory. A program installs its report (its own message,
// then EndFatal with its code) first in main: a failed operator new then
// ends there, on the thread that started the work, with the memory of a
// reserve taken at installation given back first so that the report itself
// can allocate. Inside a WorkerScope the failure throws std::bad_alloc, to
// be carried out of the region. A null report restores the default.
using OutOfMemoryReport = void (*)();
void InstallOutOfMemoryReport(OutOfMemoryReport report);
[[noreturn]] void EndOutOfMemory();

// Ends through the fatal path with an error carried out of a parallel
// region: FatalExit through EndFatal with its code, std::bad_alloc through
// EndOutOfMemory; any other exception is thrown again. Inside a WorkerScope
// the error is thrown again, to the region around it.
[[noreturn]] void EndWithError(std::exception_ptr error);

}  // namespace platform
