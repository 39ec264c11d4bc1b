#pragma once

#include <string>

namespace panel {

// Error exit of the panel programs: framed message on the error stream, exit code 1.
[[noreturn]] void merror(const char* text);
[[noreturn]] void merror(const std::string& text);

}  // namespace panel
