#pragma once

#include <string>

namespace fluvane {

// The number grammar of the data file: an optional sign, digits with an
// optional decimal point, and an optional exponent introduced by e, E, d or
// D. Gives true and the value when the whole token is a number; "inf", "nan"
// and hexadecimal forms are words.
bool ParseNumber(const std::string& token, double& value);

// Truncation toward zero into a 32-bit integer, saturated at the limits;
// not-a-number gives 0.
int TruncateToInt(double value);

// The number read after the word as an integer (truncated toward zero);
// fatal when it does not fit 32 bits.
int GiveIntAfterWord(const std::string& word, double value);

// Letter-case-insensitive equality of two words.
bool SameWord(const std::string& a, const std::string& b);

}  // namespace fluvane
