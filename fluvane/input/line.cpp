/*
 * Cuts cards and function texts into words with their trailing numbers, and tracks which of these
 * were asked for. Read gathers the raw characters of a card up to a free ';', and Split then goes
 * over the same text to cut tokens, while a function text goes to Split directly. Both passes
 * drive ClassifyChar, whose flags are shared state, so characters must reach it one by one and in
 * order. The lookup methods set used marks, from which HasUnusedTerms and UnusedTerms find what
 * nobody requested.
 */
#include "fluvane/input/line.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <locale>
#include <sstream>

#include "fluvane/input/filestack.h"
#include "fluvane/input/number.h"
#include "ground/base/charplex.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// The next character of the file on top of the stack; a file that ends is
// popped and reading goes on in the file below (the stack reports the end
// of the last file).
char NextChar(FileStack& files)
{
  char c = 0;
  // Looping lets a card begin in one file and end in the file below it, passing over empty files
  // on the way.
  while (!files.Stream().get(c))
    files.Pop();
  return c;
}

// A number of the text beyond the double range: named after the word it
// follows on a card, or with the whole text of an expression.
[[noreturn]] void OutOfRange(const std::string& token, const std::string& text, const std::string* word)
{
  if (!word)
    FatalError("Number out of range in \"", text, "\": ", token);
  FatalError("Number out of range after the word \"", *word, "\": ", token);
}

}  // namespace

double Word::GiveNumber(int i)
{
  // Callers keep i within 1 to GiveNumberCount().
  Number& n = numbers_[static_cast<std::size_t>(i - 1)];
  n.used = 1;
  return n.value;
}

Word* Word::NextWord()
{
  if (next_)
    next_->used_ = 1;
  return next_;
}

ReaVec Word::GiveReaVec()
{
  ReaVec v(static_cast<std::uint32_t>(numbers_.size()), 0.0);
  for (std::size_t i = 0; i < numbers_.size(); ++i) {
    numbers_[i].used = 1;
    v[static_cast<std::uint32_t>(i + 1)] = numbers_[i].value;
  }
  return v;
}

IntVec Word::GiveIntVec()
{
  const int n = GiveNumberCount();
  IntVec v(n, 0);
  // Fetching through GiveNumber marks the number used; one that does not fit 32 bits is fatal and
  // reported with this word's text.
  for (int i = 1; i <= n; ++i)
    v[i] = GiveIntAfterWord(text_, GiveNumber(i));
  return v;
}

Line::Line(const std::string& text, int expressionMode)
{
  expression_ = expressionMode;
  if (text.empty())
    return;
  // Gives a leading number a word to belong to: "2*t" in expression mode becomes MyLine(2) * t.
  AddWord("MyLine");
  Split(text, true);
  // A free ';' ends a card; in a function text it would cut the expression
  // short without a word.
  if (endCard_)
    FatalError("Wrong function text \"", text, "\": ';' found in it");
}

void Line::ClearFlags()
{
  // The expression mode is left out on purpose of both clearing methods: it is a setting that
  // lasts from card to card.
  comment_ = literal_ = separator_ = digitRun_ = unitsStart_ = operator_ = 0;
  endCard_ = lineComment_ = commentDepth_ = 0;
}

void Line::Clear()
{
  words_.clear();
  wordCount_ = numberCount_ = 0;
  ClearFlags();
}

int Line::ClassifyChar(char c)
{
  // These four describe one character only; the comment, literal and expression flags carry over
  // to the next.
  separator_ = unitsStart_ = operator_ = endCard_ = 0;
  const bool free = !literal_ && !comment_;
  if ((c >= '0' && c <= '9') || c == '.') {
    digitRun_ = 1;
    return endCard_;
  }
  const int afterDigit = digitRun_;
  digitRun_ = 0;
  switch (c) {
    case ' ':
    case '\t':
    case '\r':  // line ends written on other systems read as blanks
    case ':':
      separator_ = free;
      break;
    case '\n':
      if (literal_)
        FatalError("'\"' expected. (You must close literal before end of line)");
      // Inside braces a line end changes nothing, so a block comment can span lines.
      if (commentDepth_ == 0) {
        comment_ = lineComment_ = 0;
        separator_ = 1;
      }
      break;
    case '!':
      if (commentDepth_ == 0 && !literal_)
        comment_ = lineComment_ = 1;
      break;
    case '"':
      if (!lineComment_ && commentDepth_ == 0) {
        literal_ = !literal_;
        separator_ = 1;
      }
      break;
    case '#':
      if (free) {
        if (expression_) {
          expression_ = 0;
          separator_ = 1;
        } else {
          expression_ = 1;
          operator_ = 1;
        }
      }
      break;
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '>':
    case '^':
    case '~':
    case '|':
      operator_ = expression_ && free;
      break;
    case ',':
    case '=':
      if (free) {
        operator_ = expression_;
        separator_ = !expression_;
      }
      break;
    case ';':
      endCard_ = free;
      break;
    case 'e':
    case 'E':
      // Splits an exponent in an expression: "1e3" gives 1, e and 3, while the e of a name such as
      // "exp" stays in its word.
      operator_ = expression_ && free && afterDigit;
      break;
    case '[':
      // Set inside literals too, so a quoted "ab[c" still becomes the words ab and [c.
      unitsStart_ = 1;
      break;
    case '{':
      if (!lineComment_ && !literal_) {
        ++commentDepth_;
        comment_ = 1;
      }
      break;
    case '}':
      if (!lineComment_ && !literal_) {
        if (--commentDepth_ < 0)
          FatalError("End of comment '}' found without being in a comment");
        // Only the outermost '}' ends the comment, and it also separates the words on either side.
        if (commentDepth_ == 0) {
          comment_ = 0;
          separator_ = 1;
        }
      }
      break;
    default:
      break;
  }
  return endCard_;
}

void Line::Read(FileStack& files, CharPlex& buffer)
{
  std::string card;
  char c = 0;
  // Skips blanks, comments and empty cards. An opening quote also counts as a separator, so the
  // literal_ test is what keeps it in the card.
  do {
    c = NextChar(files);
    ClassifyChar(c);
  } while (!literal_ && (endCard_ || comment_ || separator_));
  for (;;) {
    // The character that ended the skipping is already classified, so it is stored before the next
    // is fetched.
    card += c;
    buffer.Append(c);
    if (endCard_)
      break;
    c = NextChar(files);
    ClassifyChar(c);
  }
  // The closing ';' leaves every flag but expression_ at zero. Each '#' flips that one, so after
  // an even number of them Split starts in the same mode as Read did.
  Split(card, false);
}

void Line::Split(const std::string& text, bool literalNumbers)
{
  const std::size_t n = text.size();
  std::size_t p = 0;  // 1-based position of the token start; 0 before the text
  for (;;) {
    // A '[' or operator that ended the last token itself starts the next one, so it must not be
    // skipped.
    if (!unitsStart_ && !operator_) {
      do {
        if (++p > n || ClassifyChar(text[p - 1]))
          return;
      } while (separator_ || comment_);
    }
    if (operator_) {
      operator_ = 0;
      AddWord(std::string(1, text[p - 1]));
      continue;
    }
    // Kept from the token's start, since the closing quote has already reset literal_ when the
    // token is parsed. On a card this makes "12" in quotes a word.
    const bool inLiteral = literal_;
    std::size_t q = p;
    bool ended = false;
    for (;;) {
      if (++q > n || ClassifyChar(text[q - 1])) {
        ended = true;
        break;
      }
      if (comment_ || separator_ || unitsStart_ || operator_)
        break;
    }
    std::string token = text.substr(p - 1, q - p);
    double value = 0.0;
    if ((literalNumbers || !inLiteral) && ParseNumber(token, value)) {
      if (!std::isfinite(value))
        OutOfRange(token, text, literalNumbers || words_.empty() ? nullptr : &words_.back()->text_);
      AddNumber(value);
    } else {
      AddWord(std::move(token));
    }
    if (ended)
      return;
    p = q;
  }
}

void Line::AddWord(std::string text)
{
  auto word = std::make_unique<Word>(std::move(text));
  // The plain pointer stays valid as the vector grows, because each Word lives in its own
  // allocation.
  if (!words_.empty())
    words_.back()->next_ = word.get();
  words_.push_back(std::move(word));
  ++wordCount_;
}

void Line::AddNumber(double value)
{
  if (words_.empty())
    FatalError("Every line must start with some word");
  words_.back()->numbers_.push_back(Number{value, 0});
  ++numberCount_;
}

Word* Line::FindWord(const std::string& name)
{
  for (auto& w : words_) {
    if (SameWord(w->text_, name)) {
      // Even a mere presence test marks the word. A repeated word is never reached here and so
      // stays unused.
      w->used_ = 1;
      return w.get();
    }
  }
  return nullptr;
}

ReaVec Line::GiveReaVecAfter(const std::string& name)
{
  Word* w = FindWord(name);
  // An absent word and a word without numbers both give an empty vector.
  return w ? w->GiveReaVec() : ReaVec();
}

IntVec Line::GiveIntVecAfter(const std::string& name)
{
  Word* w = FindWord(name);
  return w ? w->GiveIntVec() : IntVec();
}

int Line::HasUnusedTerms() const
{
  for (const auto& w : words_) {
    if (!w->used_)
      return 1;
    for (const Number& n : w->numbers_)
      if (!n.used)
        return 1;
  }
  return 0;
}

std::string Line::UnusedTerms() const
{
  std::ostringstream out;
  // Keeps the global locale from changing the decimal point or grouping digits in the report.
  out.imbue(std::locale::classic());
  for (const auto& w : words_) {
    const bool unusedNumber =
        std::any_of(w->numbers_.begin(), w->numbers_.end(), [](const Number& n) { return !n.used; });
    if (w->used_ && !unusedNumber)
      continue;
    out << (out.tellp() > 0 ? " " : "") << w->text_;
    // With Density and its 2 used but its 3 not, this gives "Density 3"; an unused word lists all
    // its numbers.
    for (const Number& n : w->numbers_)
      if (!w->used_ || !n.used)
        out << " " << n.value;
  }
  return out.str();
}

}  // namespace fluvane
