/*
 * Reads the data file one card at a time into a shared line and buffer, and answers questions
 * about the current card. NextLine checks the card it leaves for terms nobody used, clears it,
 * reads the next and follows includes through the file stack. The getters look a keyword up in the
 * current line, take its numbers or next word and convert them with the units token. Results
 * depend on the current card, so a reader must fetch its values before it asks for the next one.
 */
#include "fluvane/input/input.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <vector>

#include "fluvane/input/number.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

[[noreturn]] void MissingNumber(const std::string& word)
{
  FatalError("Don't exist any number after a word \"", word, "\"");
}

}  // namespace

// The reader works in these units until SetUnits replaces them. A missing data file is already
// fatal here.
Input::Input(const std::string& fileName)
    : buffer_(48), units_(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"))
{
  files_.Push(fileName);
}

Input::~Input()
{
  files_.Clear();
}

std::istream& Input::GiveStream()
{
  return files_.Stream();
}

// After BackLine the current card is handed out again as it stands, with its used marks and
// without the check for unused terms.
void Input::NextLine()
{
  if (pushBack_) {
    pushBack_ = 0;
    return;
  }
  // Loops because the first card of an included file may itself be an include. EndLine at the top
  // also drops the Include card just followed.
  for (;;) {
    EndLine();
    line_.Read(files_, buffer_);
    // An include card has exactly two words and no numbers. Any other card goes to the caller,
    // even if it starts with "Include".
    if (line_.GiveNumberCount() != 0 || line_.GiveWordCount() != 2)
      return;
    const Word* first = line_.GiveFirstWord();
    // PeekNext is used so that an ordinary two-word card does not get its second word marked by
    // this test.
    if (!SameWord(first->Text(), "Include") && !SameWord(first->PeekNext()->Text(), "Include"))
      return;
    files_.Push(GiveWord("Include"));
  }
}

// Expression mode covers this one read. A card put back with BackLine was parsed earlier and comes
// back unchanged.
void Input::NextExpressionLine()
{
  line_.ExpressionOn();
  NextLine();
  line_.ExpressionOff();
}

void Input::ExpectCard(const std::string& card)
{
  NextLine();
  if (!SameWord(GiveFirstWord(), card))
    FatalError("Wrong \"", card, "\" card");
}

// On a mismatch the card is put back, so a chain of IsCard calls can try several names on the same
// card. A match keeps it current for the getters.
int Input::IsCard(const std::string& card)
{
  NextLine();
  if (SameWord(GiveFirstWord(), card))
    return 1;
  BackLine();
  return 0;
}

// Marks the word used, since CheckLine would otherwise report the card's own name. A card without
// words gives "".
std::string Input::GiveFirstWord()
{
  Word* first = line_.GiveFirstWord();
  if (!first)
    return "";
  first->MarkUsed();
  return first->Text();
}

std::string Input::CardText() const
{
  std::ostringstream out;
  buffer_.Print(out);
  return out.str();
}

void Input::CheckLine()
{
  if (line_.HasUnusedTerms())
    FatalError("Bug found!\n Terms that don't have sense found in input file.\n\t", CardText());
}

// The check has to come first: its report prints the buffer and the terms that ClearLine empties.
void Input::EndLine()
{
  CheckLine();
  ClearLine();
}

void Input::ClearLine()
{
  buffer_.Clear();
  line_.Clear();
}

// Goes to ClearLine directly, as EndLine would end the run on the unused terms. The warning is
// composed before they are cleared.
void Input::ClearLineWarning()
{
  if (line_.HasUnusedTerms())
    WarnIgnored(
        Compose("Terms that don't have sense found in input file, ignored: ", line_.UnusedTerms(), "\n\t", CardText()));
  ClearLine();
}

int Input::HasWord(const std::string& word)
{
  return line_.FindWord(word) ? 1 : 0;
}

// Gives 0 both for an absent word and for one without numbers.
int Input::GiveNumberCount(const std::string& word)
{
  const Word* w = line_.FindWord(word);
  return w ? w->GiveNumberCount() : 0;
}

// The default serves an absent keyword as well as one with no word after it. With a null default
// both are fatal.
std::string Input::GiveWord(const std::string& word, const char* def)
{
  Word* w = line_.FindWord(word);
  Word* next = w ? w->NextWord() : nullptr;
  if (next)
    return next->Text();
  if (!def)
    FatalError("\"", word, "\" must be followed by a word");
  return def;
}

// Never returns null: a missing word or one without numbers ends the run, so callers may read
// number 1 at once.
Word* Input::FindWithNumbers(const std::string& word)
{
  Word* w = line_.FindWord(word);
  if (!w || w->GiveNumberCount() == 0)
    MissingNumber(word);
  return w;
}

int Input::GiveInt(const std::string& word)
{
  Word* w = FindWithNumbers(word);
  if (w->GiveNumberCount() > 1)
    FatalError("The word \"", word, "\" must be followed by 1 number, not by ", w->GiveNumberCount());
  return GiveIntAfterWord(word, w->GiveNumber(1));
}

// The minimum doubles as the default when the word or its number is absent. A number that is given
// but too small is fatal, not raised: 0 with minimum 1 ends the run.
int Input::GiveIntMin(const std::string& word, int minimum)
{
  const Word* w = line_.FindWord(word);
  if (!w || w->GiveNumberCount() == 0)
    return minimum;
  const int value = GiveInt(word);
  if (value < minimum)
    FatalError("Wrong minimum ", word, " given");
  return value;
}

IntVec Input::GiveIntVec(const std::string& word)
{
  return FindWithNumbers(word)->GiveIntVec();
}

double Input::GiveReal(const std::string& word, int k, const Units* units)
{
  Word* w = FindWithNumbers(word);
  if (w->GiveNumberCount() > 1)
    FatalError(word, " must be followed by 1 number, not by ", w->GiveNumberCount());
  const double value = w->GiveNumber(1);
  if (k == magnitude::None)
    return value;
  const Word* next = w->NextWord();
  const std::string token = next ? next->Text() : "";
  const bool hasUnits = !token.empty() && token[0] == '[';
  // A bare zero needs no units and is returned unconverted, so "Still 0" is accepted as a
  // velocity. "0 [K]" has a token and goes through the conversion.
  if (!hasUnits && value == 0.0)
    return 0.0;
  if (!hasUnits && k != magnitude::Undimensional)
    FatalError("You must specify units for ", word);
  return (units ? *units : *units_).GiveConversion(token, k).Apply(value);
}

double Input::GiveRealIf(const std::string& word, int k, const Units* units)
{
  return line_.FindWord(word) ? GiveReal(word, k, units) : 0.0;
}

// The minimum is in the reader's units, because the comparison follows the conversion. Unlike in
// GiveIntMin, a word present without a number is fatal.
double Input::GiveRealMin(const std::string& word, int k, double minimum)
{
  if (!line_.FindWord(word))
    return minimum;
  const double value = GiveReal(word, k);
  if (value < minimum)
    FatalError("Wrong minimum ", word, " given");
  return value;
}

ReaVec Input::GiveReaVec(const std::string& word, int k, const Units* units)
{
  Word* w = FindWithNumbers(word);
  ReaVec values = w->GiveReaVec();
  if (k == magnitude::None)
    return values;
  const Word* next = w->NextWord();
  const std::string token = next ? next->Text() : "";
  // There is no exception for zeros here: even a vector of zeros needs a units token unless it is
  // undimensional.
  if ((token.empty() || token[0] != '[') && k != magnitude::Undimensional)
    FatalError("You must specify units for ", word);
  const UnitConversion c = (units ? *units : *units_).GiveConversion(token, k);
  for (double& v : values)
    v = c.Apply(v);
  return values;
}

// Peeks first and takes the word only if it starts with '[', so an ordinary keyword after the
// numbers stays unmarked and CheckLine can still report it.
std::string Input::UnitsToken(Word* w)
{
  const Word* next = w->PeekNext();
  if (!next || next->Text().empty() || next->Text()[0] != '[')
    return "";
  return w->NextWord()->Text();
}

double Input::GiveRealOrBare(const std::string& word, int k, const UnitConversion& bare)
{
  // Magnitude None makes GiveReal return before it looks at the next word, which leaves the token
  // for UnitsToken.
  const double value = GiveReal(word, magnitude::None);
  const std::string token = UnitsToken(line_.FindWord(word));
  return token.empty() ? bare.Apply(value) : units_->GiveConversion(token, k).Apply(value);
}

ReaVec Input::GiveReaVecOrBare(const std::string& word, int k, const UnitConversion& bare)
{
  Word* w = FindWithNumbers(word);
  ReaVec values = w->GiveReaVec();
  const std::string token = UnitsToken(w);
  const UnitConversion c = token.empty() ? bare : units_->GiveConversion(token, k);
  for (double& v : values)
    v = c.Apply(v);
  return values;
}

ReaVec Input::GiveReaVecScaled(const std::string& word, double factor)
{
  ReaVec values = FindWithNumbers(word)->GiveReaVec();
  if (factor != 1.0)
    for (double& v : values)
      v *= factor;
  return values;
}

int Input::GetAsciiReaVec(ReaVec& vector, int mode)
{
  const int n = GiveInt("len");
  const int m = static_cast<int>(vector.Length());
  if (n < 0)
    FatalError("Wrong data found in GetAsciiReaVec.\n\tVector length = ", m, " and found ", n, " in file.");
  bool discard = false;
  bool resize = false;
  // On a length mismatch, mode 1 resizes the vector, mode -1 reads and drops the values if the
  // vector is empty and otherwise returns -1 before touching the stream. Any other mode is fatal.
  if (m != n) {
    if (mode == 1) {
      resize = true;
    } else if (mode == -1 && m == 0) {
      discard = true;
    } else if (mode == -1) {
      return -1;
    } else {
      FatalError("Wrong data found in GetAsciiReaVec.\n\tVector length = ", m, " and found ", n, " in file.");
    }
  }
  std::istream& in = GiveStream();
  char c = 0;
  // Skips separators up to the first character of the values, which unget then gives back: "\n = :
  // 1.5" resumes at '1'.
  do {
    if (!in.get(c))
      FatalError("");
  } while (c == ' ' || c == ':' || c == '=' || c == '\n' || c == '\r');
  in.unget();
  // A new length is taken only once its values have been read, so that a
  // wrong length in a file ends at the missing values, not in a huge allocation.
  std::vector<double> grown;
  for (int i = 1; i <= n; ++i) {
    double value = 0.0;
    if (!(in >> value))
      FatalError("Wrong data found in GetAsciiReaVec.\n\tCannot read value ", i, " of ", n, ".");
    if (resize)
      grown.push_back(value);
    else if (!discard)
      vector[static_cast<std::uint32_t>(i)] = value;
  }
  if (resize) {
    vector.Resize(static_cast<std::uint32_t>(n));
    std::copy(grown.begin(), grown.end(), vector.begin());
  }
  return 0;
}

Word* Input::GiveFunctionWord(const std::string& word)
{
  Word* keyword = line_.FindWord(word);
  if (!keyword)
    FatalError("Function ", word, " not found.");
  Word* text = keyword->NextWord();
  if (!text)
    FatalError("Input file error: Cannot read function ", word);
  return text;
}

// The text and its units are marked used but not compiled. A keyword with nothing after it still
// gives true.
bool Input::SkipFunction(const std::string& word)
{
  Word* keyword = line_.FindWord(word);
  if (!keyword)
    return false;
  if (Word* text = keyword->NextWord())
    UnitsToken(text);
  return true;
}

UnitConversion Input::GiveFunctionUnits(Word* text, const std::string& word, int k, const Units* units)
{
  if (k == magnitude::None)
    return UnitConversion{};
  const Word* next = text->NextWord();
  const std::string token = next ? next->Text() : "";
  if ((token.empty() || token[0] != '[') && k != magnitude::Undimensional)
    FatalError("You must specify units for function ", word);
  return (units ? *units : *units_).GiveConversion(token, k);
}

// Silent from verbosity 2 on. The copy to standard error is left out when the log already goes to
// the console, so the text is not shown twice.
void WarnIgnored(const std::string& text)
{
  if (Verbosity() >= 2)
    return;
  LogStream log = WarningStream(0);
  log << text << "\n";
  if (!log.IsConsole())
    std::cerr << "Warning: " << text << "\n" << std::flush;
}

}  // namespace fluvane
