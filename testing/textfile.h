#pragma once

// Whole files as byte strings, for tests that write an input or check an
// output exactly.
#include <filesystem>
#include <string>

namespace testsupport {

// The bytes of the file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// Writes the bytes as the whole file (a failed write fails the test); the
// file's path.
std::string WriteText(const std::filesystem::path& file, const std::string& text);

}  // namespace testsupport
