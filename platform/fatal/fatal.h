#pragma once

namespace platform {

// The one end of every fatal error in the suite. The site writes its
// program's own message first, then calls EndFatal with the program's exit
// code. The programs keep the default action, ending the process through
// exit (local objects are not destroyed, so no result file or time table is
// completed on the error path). Tests and fuzz targets select Throw: the
// fatal path then unwinds to them as FatalExit, so it is tested in process.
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

}  // namespace platform
