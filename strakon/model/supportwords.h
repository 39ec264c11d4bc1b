#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace strakon {

// Words shared by the support and hinge blocks.

// Reads the node or element number that starts a line; at the end of the
// list clears the stream state, closes the block and gives false.
bool ReadListNumber(std::istream& is, int32_t& number);

// Reads up to count single-digit flags, together (110000) or apart, each
// after optional blanks; gives the number read and leaves pos behind them.
int ReadDigitFlags(const std::string& text, std::size_t& pos, int32_t* flags, int count);

// Reads one integer at pos as a formatted scan does; false when none.
bool ReadInteger(const std::string& text, std::size_t& pos, int32_t& value);

// For a key "Euler1".."Euler3": stores its value as angle 1 to 3 and gives
// true; another sixth character is fatal. False for any other key.
bool ReadEulerKey(const std::string& key, const std::string& value, double angles[3]);

}  // namespace strakon
