#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

namespace strakon {

// Lower-case copy in the C locale (bytes above 127 pass unchanged).
std::string Lower(std::string s);
// Whole-word comparison without regard to letter case.
bool EqualNoCase(const std::string& a, const char* b);
// Prefix test without regard to letter case, on the prefix's own length.
bool StartsNoCase(const std::string& s, const char* prefix);

// Reads one blank-delimited word; false at the end of the stream.
bool ReadWord(std::istream& is, std::string& word);
// Reads the rest of the line without its line end (a CR before it is
// dropped); false when the stream had nothing left.
bool ReadLine(std::istream& is, std::string& line);
// Discards the rest of the current line.
void SkipLine(std::istream& is);

// Drops blanks, tabs, ":", "=", line feeds and carriage returns; a "#"
// drops the rest of its line. Stops before any other character.
void SkipSeparators(std::istream& is);

// Skips blanks, ":", "=", line ends before a value; -1 at the end of the
// stream, 1 when a "#" was met (consumed), else 0.
int SkipValueSeparators(std::istream& is);

// Reads words, lower-cased, until one contains the given (lower-case) word;
// the end of the stream first is fatal "can't find word ***...".
void FindWord(std::istream& is, const char* word);
// Skips to the next word that contains "end" and the rest of its line.
void SkipToEndOfBlock(std::istream& is);

// Key and value words of the rest of an input line: a key ends at a blank,
// tab, ":", "=", carriage return or line feed; its value is the next word
// after any blanks, ":" and "=" and ends at a blank, tab, carriage return or
// line feed.
class KeyValueScanner {
 public:
  KeyValueScanner(const std::string& text, std::size_t start) : text_(text), pos_(start) {}
  // False when no key is left. An empty value means the key had none.
  bool Next(std::string& key, std::string& value);

 private:
  const std::string& text_;
  std::size_t pos_;
};

// Whole-word conversions: false unless the whole word is the number, a real
// is finite and an integer fits 32 bits.
bool ParseReal(const std::string& word, double& value);
bool ParseInt(const std::string& word, int32_t& value);

// The number at the start of the text, as strtod reads it (0 when there is
// none); a value that is not finite (nan, inf, out of range) is fatal,
// naming the text.
double FiniteReal(const std::string& text);

// Largest node or element number: numbers size storage and enter equation
// arithmetic (number times degrees of freedom), which must stay in 32 bits.
constexpr int32_t MaxEntityNumber = 99999999;

// Reads the number that starts a node or element line. False, with nothing
// consumed, when the next word does not start with a digit or a sign (the
// list has ended); a word that is not a whole number or exceeds
// MaxEntityNumber is fatal, naming the kind ("node", "element") and the word.
bool ReadEntityNumber(std::istream& is, const char* kind, int32_t& number);

// Reads up to count reals from text at pos, as a formatted scan does;
// gives the number read and leaves pos behind the last one.
int ReadReals(const std::string& text, std::size_t& pos, double* values, int count);

}  // namespace strakon
