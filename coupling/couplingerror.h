#pragma once
// Writes a coupling error text into the caller's buffer.

namespace fluvane {

// Room the caller's error buffer must have, terminating zero included.
constexpr int kCouplingErrorSize = 256;

// printf-style; the text is cut to kCouplingErrorSize - 1 characters. A null
// buffer receives nothing. Returns -1, the failure result of the library.
int CouplingError(char* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace fluvane
