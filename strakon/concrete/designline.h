#pragma once

#include <cstdio>
#include <istream>
#include <string>

namespace strakon {

// Reads the next data line: input lines of at most 1023 characters (a
// longer line is read as several) without the line end and a trailing CR,
// leading white space removed, blank lines and "#" comments skipped.
// lineEnd tells whether a line end followed. False at the end of the input.
bool ReadDesignLine(std::istream& input, std::string& line, bool& lineEnd);

// Reads up to n numbers from the start of text (white space between them);
// the count read.
int ReadNumbers(const std::string& text, double* values, int n);

// Reads up to `most` groups "GP" number a b c d (the number not used) into
// rows; the count read, or 0 when a value is not a finite number or
// anything but white space follows them.
int ReadGaussGroups(const std::string& text, int most, double (*rows)[4]);

// Ends the process with the exit code after flushing the streams and
// putting the run's outputs in place (exit code 2 when they cannot be);
// unlike the C library's exit, callers may see it unwind (as in the fuzz
// harnesses).
[[noreturn]] void EndRun(int code);

// Writes the message into the file that carries the run's messages (the
// results) and ends the process with exit code 2; when that file cannot
// take it, the message goes to standard error, so that it reaches the user,
// and the run's outputs are abandoned (the earlier ones stay).
[[noreturn]] void StopWithMessage(std::FILE* carrier, const std::string& text);

}  // namespace strakon
