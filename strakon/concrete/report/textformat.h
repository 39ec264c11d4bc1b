#pragma once

#include <string>

namespace strakon {

// printf-style formatting (C locale) into a string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A user text safe inside report markup: "&", "<" and ">" as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace strakon
