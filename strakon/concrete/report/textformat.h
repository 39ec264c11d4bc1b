#pragma once

#include <string>

namespace strakon {

// printf-style formatting (C locale) into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace strakon
