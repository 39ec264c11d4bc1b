// For the flow solver's targets: hooked in with fluvane::SetFatalHook, a
// fatal error throws Fatal, which the target catches, instead of ending the
// process.
#pragma once

#include <string>

namespace fuzzing {

struct Fatal {};

[[noreturn]] inline void Throw(const std::string&)
{
  throw Fatal{};
}

}  // namespace fuzzing
