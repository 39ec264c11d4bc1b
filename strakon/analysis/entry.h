#pragma once

namespace strakon {

// The whole strakon run from its command line; gives the exit code.
int RunStrakon(int argc, const char* const* argv);

}  // namespace strakon
