#pragma once

#include <string>

namespace strakon {

// Ends the run for an input block that this version does not read yet, so
// that no block is ever skipped silently.
[[noreturn]] void RefuseBlock(const std::string& block);

}  // namespace strakon
