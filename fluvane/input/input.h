#pragma once

#include <istream>
#include <memory>
#include <string>

#include "fluvane/input/filestack.h"
#include "fluvane/input/line.h"
#include "fluvane/input/units.h"
#include "ground/base/charplex.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"

namespace fluvane {

class InputFunction;

// The reader of the flow solver's data file: cards are read whole from the
// file stack, readers ask for the words they know (each marked used), and a
// card with a term nobody asked for ends the run when the next card is read.
// Dimensioned values are converted into the reader's unit system.
class Input {
 public:
  explicit Input(const std::string& fileName);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  void SetUnits(std::unique_ptr<Units> units) { units_ = std::move(units); }
  const Units& GiveUnits() const { return *units_; }
  // Stream of the file being read, for blocks of numbers read raw.
  std::istream& GiveStream();

  // Cards.
  void NextLine();
  void NextExpressionLine();
  void BackLine() { pushBack_ = 1; }
  void ExpectCard(const std::string& card);
  int IsCard(const std::string& card);
  std::string GiveFirstWord();
  Line& GiveLine() { return line_; }
  void CheckLine();
  void EndLine();
  void ClearLine();
  // ClearLine for a card whose words nobody else reads: the terms nobody
  // asked for are ignored, each card with them with a warning that names
  // them (WarnIgnored).
  void ClearLineWarning();

  // Words.
  int HasWord(const std::string& word);
  int GiveNumberCount(const std::string& word);
  // The word after the given one; the default when absent (fatal without one).
  std::string GiveWord(const std::string& word, const char* def = nullptr);
  std::string GiveWordAfter(const std::string& word) { return GiveWord(word); }

  // Integers, truncated toward zero.
  int GiveInt(const std::string& word);
  int GiveIntMin(const std::string& word, int minimum);
  IntVec GiveIntVec(const std::string& word);

  // Reals; k is a magnitude code (-1: a plain number), units the target
  // system (the reader's when null).
  double GiveReal(const std::string& word, int k, const Units* units = nullptr);
  double GiveRealIf(const std::string& word, int k, const Units* units = nullptr);
  double GiveRealMin(const std::string& word, int k, double minimum);
  ReaVec GiveReaVec(const std::string& word, int k, const Units* units = nullptr);
  ReaVec GiveReaVecScaled(const std::string& word, double factor);
  // Values whose units token may be left out: with a token after the
  // word's numbers they are converted from it (a token of another magnitude
  // is the conversion's fatal report), without one by `bare`, the units of
  // the block's bare numbers; into the reader's units either way.
  double GiveRealOrBare(const std::string& word, int k, const UnitConversion& bare);
  ReaVec GiveReaVecOrBare(const std::string& word, int k, const UnitConversion& bare);
  // Reads a vector that follows the current card raw from the file; gives 0,
  // or -1 in the tolerated mismatch of mode -1.
  int GetAsciiReaVec(ReaVec& vector, int mode);

  // Functions. The word holding the function text after the keyword, and
  // the units conversion of the token after it (steps of every form).
  Word* GiveFunctionWord(const std::string& word);
  UnitConversion GiveFunctionUnits(Word* text, const std::string& word, int k, const Units* units);
  // Marks a function keyword that the reader ignores used, with its text
  // and units token; false when the card does not hold the keyword.
  bool SkipFunction(const std::string& word);
  // Compiles the function after the keyword (defined with InputFunction).
  std::unique_ptr<InputFunction> GiveFunction(const std::string& word, int k, const Units* units = nullptr);

 private:
  CharPlex buffer_;
  Line line_;
  FileStack files_;
  std::unique_ptr<Units> units_;
  int pushBack_ = 0;

  Word* FindWithNumbers(const std::string& word);
  // The units token after the word's numbers, marked used; "" when the next
  // word is none.
  std::string UnitsToken(Word* w);
  std::string CardText() const;
};

// A word or value of the input that the run ignores: a warning in the
// warning log and, so that it is seen when the run starts, on standard
// error as well.
void WarnIgnored(const std::string& text);

}  // namespace fluvane
