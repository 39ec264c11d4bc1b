/*
 * Compiles an expression in one pass: tokens are drawn one at a time through GiveInstruction, the
 * parse methods call each other from the loosest binding level down to single operands, and an
 * operator is emitted after its operands, which gives postfix order. The levels share the current
 * word, a pending number, a one-slot push-back and the list being built. A level that reads a
 * token it does not handle pushes it back for its caller. Emit follows how many values an
 * evaluation would hold, and Compile compares the peak with the capacity at the end.
 */
#include "fluvane/functions/compiler.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>

#include "fluvane/input/number.h"

namespace fluvane {

namespace {

// Parentheses and conditionals nested deeper than this are refused, so that
// the recursive descent stays within the C++ stack.
constexpr int kMaxNesting = 100;

// Words needing more than a table lookup.
enum Special : int { kInterpolate = -1, kExponent = -2, kLess = -3, kGreater = -4, kTilde = -5 };

// Negative values of op are the Special cases that Keyword resolves; the others become the opcode
// of the instruction.
struct KeywordRow {
  const char* word;
  int op;
};

// Source words in the order of comparison; the first match decides.
constexpr KeywordRow kKeywords[] = {{"Interpolate", kInterpolate},
                                    {"(", 0},
                                    {")", 1},
                                    {"*", 39},
                                    {"/", 40},
                                    {"+", 55},
                                    {"-", 56},
                                    {"^", 38},
                                    {"mod", 41},
                                    {"div", 42},
                                    {"rmod", 43},
                                    {"rdiv", 44},
                                    {"F", 9},
                                    {"dF", 10},
                                    {"pi", 2},
                                    {"exp", 3},
                                    {"maxV", 5},
                                    {"infinite", 4},
                                    {"e", kExponent},
                                    {"ln", 28},
                                    {"log", 29},
                                    {"abs", 27},
                                    {"srand", 31},
                                    {"rand", 32},
                                    {"sqrt", 13},
                                    {"fac", 30},
                                    {"int", 45},
                                    {"sin", 14},
                                    {"cos", 15},
                                    {"tan", 16},
                                    {"asin", 17},
                                    {"acos", 18},
                                    {"atan", 19},
                                    {"sinh", 20},
                                    {"cosh", 21},
                                    {"tanh", 22},
                                    {"asinh", 23},
                                    {"acosh", 24},
                                    {"atanh", 25},
                                    {"if", 33},
                                    {"then", 34},
                                    {"elif", 35},
                                    {"else", 36},
                                    {"endif", 37},
                                    {"<", kLess},
                                    {">", kGreater},
                                    {"~", kTilde},
                                    {"=", 50},
                                    {"|", 53},
                                    {"&", 54},
                                    {",", 57},
                                    {"#", 58},
                                    {"step", 85},
                                    {"t", 61},
                                    {"it", 62},
                                    {"dt", 63},
                                    {"rhos", 87},
                                    {"rhoc", 86},
                                    {"phis", 90},
                                    {"thetac", 88},
                                    {"thetas", 89},
                                    {"xrot", 91},
                                    {"yrot", 92},
                                    {"autodt", 93},
                                    {"min", 59},
                                    {"max", 60},
                                    {"idiv", 96},
                                    {"imod", 95},
                                    {"ddiv", 98},
                                    {"dmod", 97},
                                    {"heaviside", 99},
                                    {"pfx", 100},
                                    {"pfy", 101},
                                    {"pfz", 102},
                                    {"vfx", 103},
                                    {"vfy", 104},
                                    {"vfz", 105},
                                    {"pmx", 106},
                                    {"pmy", 107},
                                    {"pmz", 108},
                                    {"vmx", 109},
                                    {"vmy", 110},
                                    {"vmz", 111},
                                    {"comm", 112}};

// Names accepted as a whole; the numbered Sp and Ph families are matched by prefix in
// CheckVariableName.
constexpr const char* kVariableNames[] = {
    "Vx",  "Vy", "Vz",  "Vx_", "Vy_", "Vz_", "Vs",  "KVs", "Vt", "Vc",  "Vc_", "Tau", "Wc",  "Ds",  "Tm",  "Tm_", "Pr",
    "Prc", "Ps", "Ps_", "KE",  "KE_", "PK",  "EN",  "EN_", "EP", "EP_", "OM",  "OM_", "KT",  "KT_", "Dn",  "Dn_", "Cm",
    "Bt",  "Mx", "My",  "Mz",  "Mx_", "My_", "Mz_", "SDn", "Cp", "Kis", "Kxx", "Kxy", "Kyy", "Kxz", "Kyz", "Kzz"};

// Opcodes that push one value and take none. The range 61 to 85 includes 64 to 84, the operands
// added by derived compilers, so ParsePrimary accepts those without knowing them.
bool IsOperand(int op)
{
  return op == 2 || op == 4 || op == 5 || op == 8 || op == 32 || (op >= 61 && op <= 85) || (op >= 100 && op <= 111);
}

// Functions of one parenthesised argument, which their result replaces on the stack. A lone "~" is
// among them, so a negation is written ~(0). srand belongs here too, while rand takes no argument
// and is an operand.
bool IsUnary(int op)
{
  return op == 3 || (op >= 9 && op <= 11) || (op >= 13 && op <= 25) || (op >= 27 && op <= 31) || op == 45 || op == 52 ||
         (op >= 86 && op <= 93);
}

// Functions written f(a, b): they take two values and leave one.
bool IsTwoArgument(int op)
{
  return op == 59 || op == 60 || (op >= 95 && op <= 99) || op == 112;
}

bool IsOr(int op)
{
  return op == opcode::Or;
}
bool IsAnd(int op)
{
  return op == opcode::And;
}
bool IsComparison(int op)
{
  return op >= 46 && op <= 51;
}
bool IsSumOperator(int op)
{
  return op == opcode::Plus || op == opcode::Minus;
}
bool IsProductOperator(int op)
{
  return op == 6 || op == 7 || (op >= 39 && op <= 44);
}
bool IsPower(int op)
{
  return op == opcode::Power;
}

// Change of the evaluation stack's count by one instruction; an "else"
// drops the value of the branch before it, since only one branch runs.
int StackEffect(int op)
{
  // In "if (t<1) then 0 else 1 endif" the count goes to 2 for t and 1, to 1 after "<", 0 after if,
  // 1 for the 0, 0 after else and 1 for the last number. The whole statement thus adds one value,
  // like an operand.
  if (IsOperand(op))
    return 1;
  // An if or elif takes its condition off the stack.
  if (op == opcode::If || op == opcode::Elif || op == opcode::Else)
    return -1;
  if (IsTwoArgument(op) || IsOr(op) || IsAnd(op) || IsComparison(op) || IsSumOperator(op) || IsProductOperator(op) ||
      IsPower(op))
    return -1;
  // A unary function or an Interpolate puts its result in the place of its argument, so the count
  // stays the same.
  return 0;
}

// Accepts null, so the end of the expression counts as a different instruction and the caller can
// report what it expected.
bool Is(const std::unique_ptr<Instruction>& instruction, int op)
{
  return instruction && instruction->opcode == op;
}

// A null word, past the end of the expression, matches nothing.
bool IsText(const Word* word, const char* text)
{
  return word && SameWord(word->Text(), text);
}

// Decimal integer at the start of text: blanks skipped, optional sign,
// digits up to the first other character (none read as 0), saturated.
long long LeadingInteger(const std::string& text)
{
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  long long value = 0;
  // Capping after each digit keeps value * 10 within long long however many digits follow, and the
  // result within the range of int.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min<long long>(value * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
  return negative ? -value : value;
}

}  // namespace

// Resets all parsing state first, so one compiler can serve many expressions. The text of the
// given word is not compiled, only a number attached to it. A null word ends in "expression code
// missing".
std::unique_ptr<InstructionList> Compiler::Compile(Word* word)
{
  current_ = word;
  list_ = std::make_unique<InstructionList>();
  pushed_.reset();
  // A number attached to the given word has to come out before the word after it, like the 2 in "2
  // * t".
  pendingNumber_ = word && word->GiveNumberCount() > 0 ? word : nullptr;
  depth_ = maxDepth_ = nesting_ = 0;
  ParseStatement();
  // A token still pushed back was taken by no level, such as the ")" in "1 + 2)".
  if (pushed_)
    Fail("Instruction \"", OpcodeName(pushed_->opcode), "\" can not be compiled");
  // The peak counts, not the final number of values: 1+(1+(1+...)) with 31 ones holds all of them
  // before the first sum and is refused, although it ends with one value.
  if (maxDepth_ > kStackCapacity)
    Fail("Expression needs more than ", kStackCapacity, " values to be evaluated");
  return std::move(list_);
}

std::unique_ptr<Instruction> Compiler::GiveInstruction()
{
  std::unique_ptr<Instruction> instruction = NextToken();
  // The current word is null at the end of the expression, which is how the end is told from an
  // unknown word.
  if (!instruction && current_)
    Fail("Cannot compile instruction ", current_->Text());
  return instruction;
}

// One slot is enough because the grammar looks one token ahead; a pushed instruction must be read
// again before the next push.
void Compiler::PushBack(std::unique_ptr<Instruction> instruction)
{
  if (pushed_)
    Fail("To many backed instructions");
  pushed_ = std::move(instruction);
}

// Tokens come from three sources in a fixed order: the pushed-back instruction, the number
// attached to the current word, then the next word. In "t*2+3" the 2 is attached to "*" and the 3
// to "+", so the tokens are t, *, 2, + and 3.
std::unique_ptr<Instruction> Compiler::NextToken()
{
  // Moving from pushed_ leaves it null, which frees the slot for the next PushBack.
  if (pushed_)
    return std::move(pushed_);
  if (pendingNumber_) {
    Word* word = pendingNumber_;
    // Two numbers without a word between them, as in "2 3", are attached to the same word.
    if (word->GiveNumberCount() >= 2)
      Fail("Consecutive numbers error in function");
    pendingNumber_ = nullptr;
    return std::make_unique<NumberInstruction>(word->GiveNumber(1));
  }
  // Once null, the current word stays null until the next Compile, so each level may ask again at
  // the end and gets null.
  if (!current_)
    return nullptr;
  current_ = current_->NextWord();
  if (!current_)
    return nullptr;
  // Set before the call of Keyword, since OptionalSecond may replace it with the word that it
  // joins.
  pendingNumber_ = current_->GiveNumberCount() > 0 ? current_ : nullptr;
  return Keyword(current_->Text());
}

// Gives null for a word outside the table, which lets a derived GiveInstruction try it.
std::unique_ptr<Instruction> Compiler::Keyword(const std::string& text)
{
  const auto row = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                                [&](const KeywordRow& r) { return SameWord(text, r.word); });
  if (row == std::end(kKeywords))
    return nullptr;
  switch (row->op) {
    case kInterpolate:
      return Table();
    case kExponent: {
      // In "2e-3" the 3 is attached to "-" and e has no number, so the two words join into one
      // operator. In "2e3" the number is on e itself, which then stands alone as the plus form, as
      // it does in "2e(1+1)".
      if (current_->GiveNumberCount() == 0 && IsText(current_->PeekNext(), "-"))
        return OptionalSecond(opcode::ExponentPlus, "-", opcode::ExponentMinus);
      return OptionalSecond(opcode::ExponentPlus, "+", opcode::ExponentPlus);
    }
    case kLess:
      return OptionalSecond(opcode::Less, "=", opcode::LessEqual);
    case kGreater:
      return OptionalSecond(opcode::Greater, "=", opcode::GreaterEqual);
    case kTilde:
      return OptionalSecond(opcode::Not, "=", opcode::NotEqual);
    default:
      break;
  }
  // A range test: the body force opcodes must stay consecutive, with no other opcode among them.
  if (row->op >= opcode::Pfx && row->op <= opcode::Vmz)
    return BodyForce(row->op, row->word);
  if (row->op == opcode::Comm)
    return std::make_unique<CommInstruction>();
  return std::make_unique<Instruction>(row->op);
}

// A word that combines with a following one (such as "<" "=") when it
// carries no number itself.
std::unique_ptr<Instruction> Compiler::OptionalSecond(int alone, const char* second, int combined)
{
  // Peeking leaves a word that does not match in place, to be read as the next token. A number on
  // the current word stands between the two words, so "< 2 =" is two comparisons and not "<=".
  if (current_->GiveNumberCount() != 0 || !IsText(current_->PeekNext(), second))
    return std::make_unique<Instruction>(alone);
  current_ = current_->NextWord();
  // The number to come is now that of the second word: in "1 <= 2" the 2 is attached to "=".
  pendingNumber_ = current_->GiveNumberCount() > 0 ? current_ : nullptr;
  return std::make_unique<Instruction>(combined);
}

// The points are the numbers attached to the opening parenthesis. They are taken together here and
// pendingNumber_ is not set to that word, so they do not come out as number tokens. The "#", the
// argument and the ")" are left to ParseFunction.
std::unique_ptr<Instruction> Compiler::Table()
{
  Word* open = current_->NextWord();
  if (!IsText(open, "("))
    Fail("\"(#\" expected after Interpolate");
  current_ = open;
  const int n = open->GiveNumberCount();
  // Two points need four numbers: "0 0 1" is refused here, "0 0 1 1 2" by the parity test below.
  if (n <= 3)
    Fail("Interpolate needs at least 2 points");
  if (n % 2 != 0)
    Fail("Interpolate needs par number of points");
  return std::make_unique<InterpolateInstruction>(open->GiveReaVec());
}

// The name is read as text, since it is not a token of the language. The current word ends at the
// ")" and the result is a complete operand.
std::unique_ptr<Instruction> Compiler::BodyForce(int op, const std::string& keyword)
{
  Word* open = current_->NextWord();
  if (!IsText(open, "("))
    Fail("\"(\" expected after ", keyword);
  Word* name = open->NextWord();
  // Without a name the closing word is null too, so one test covers a missing name and a missing
  // parenthesis.
  Word* close = name ? name->NextWord() : nullptr;
  if (!IsText(close, ")"))
    Fail("\")\" expected at the end of", keyword);
  current_ = close;
  return std::make_unique<BodyForceInstruction>(op, name->Text());
}

// The keyword must be the current word on entry. On return it is the closing parenthesis, so the
// next token is the word after that.
std::string Compiler::ExpectNameArgument(const std::string& keyword)
{
  Word* open = current_->NextWord();
  if (!IsText(open, "("))
    Fail("\"(\" expected after ", keyword);
  Word* name = open->NextWord();
  Word* close = name ? name->NextWord() : nullptr;
  if (!IsText(close, ")"))
    Fail("\")\" expected at the end of ", keyword);
  current_ = close;
  return name->Text();
}

std::string Compiler::ExpectVariableArgument(const std::string& keyword)
{
  const std::string name = ExpectNameArgument(keyword);
  CheckVariableName(name);
  return name;
}

// In Vx(12) the 12 is attached to the "(", and is taken from there without passing through
// pendingNumber_. "Vx(1 2)" has two numbers there and "Vx(t)" none, so both are fatal. When no "("
// follows, nothing is consumed and index keeps its value.
bool Compiler::GiveIndexArgument(const std::string& word, int& index)
{
  if (!IsText(current_->PeekNext(), "("))
    return false;
  Word* open = current_->NextWord();
  current_ = open;
  if (open->GiveNumberCount() != 1)
    Fail("one integer expected after ", word);
  index = TruncateToInt(open->GiveNumber(1));
  Word* close = open->NextWord();
  if (!IsText(close, ")"))
    Fail("\"(.)\" expected after ", word);
  current_ = close;
  return true;
}

void Compiler::CheckVariableName(const std::string& word)
{
  for (const char* name : kVariableNames)
    if (SameWord(word, name))
      return;
  // The longer prefix has to come first: if "Sp" were tried on Sp_3, the rest "_3" would read as 0
  // and be refused. Indexes start at 1, so Sp0 is fatal.
  for (const char* prefix : {"Sp_", "Sp", "Ph_", "Ph"}) {
    const std::size_t n = std::char_traits<char>::length(prefix);
    if (word.size() >= n && SameWord(word.substr(0, n), prefix)) {
      const long long index = LeadingInteger(word.substr(n));
      if (index < 1)
        Fail("Wrong Variable index ", index);
      return;
    }
  }
  Fail("Unknown variable ", word);
}

// Instructions enter the list here, so that the stack count covers them; one appended directly
// would escape the capacity check.
void Compiler::Emit(std::unique_ptr<Instruction> instruction)
{
  depth_ += StackEffect(instruction->opcode);
  maxDepth_ = std::max(maxDepth_, depth_);
  list_->Append(std::move(instruction));
}

void Compiler::OperatorFail(int op, const char* text) const
{
  FatalError("Function ", GiveName(), " compiler error, operator ", OpcodeName(op), ": ", text);
}

// An if is recognised at the start of a statement: the whole expression, a parenthesised part, a
// function argument or a branch. So "1 + (if ... endif)" is accepted, while "1 + if ..." fails in
// ParsePrimary.
void Compiler::ParseStatement()
{
  // The outermost statement counts as a level, so 99 nested parentheses pass and the hundredth is
  // refused.
  if (++nesting_ > kMaxNesting)
    Fail("Expression nested more than ", kMaxNesting, " levels");
  std::unique_ptr<Instruction> first = Next();
  if (!first)
    Fail("expression code missing");
  if (first->opcode != opcode::If) {
    PushBack(std::move(first));
    ParseOr();
    --nesting_;
    return;
  }
  if (!Is(Next(), opcode::OpenParen))
    Fail("\"(\" expected after if");
  ParseOr();
  if (!Is(Next(), opcode::CloseParen))
    Fail("\")\" expected after if(...");
  // Held back until its condition is emitted, so that the value to test is on the stack when it
  // runs: "t 1 < if".
  Emit(std::move(first));
  if (!Is(Next(), opcode::Then))
    Fail("\"then\" expected after if(...)");
  ParseThenPart();
  std::unique_ptr<Instruction> otherwise = Next();
  if (!Is(otherwise, opcode::Else))
    FatalError("Function ", GiveName(), "compiler error: \"else\" missing");
  Emit(std::move(otherwise));
  // The else branch is a full statement, so an if nested there brings its own endif.
  ParseStatement();
  std::unique_ptr<Instruction> end = Next();
  if (!Is(end, opcode::Endif))
    Fail("\"endif\" missing");
  Emit(std::move(end));
  --nesting_;
}

// Parses the branch after then and the elif parts that follow. The first token that is not an elif
// goes back for ParseStatement, which expects it to be else.
void Compiler::ParseThenPart()
{
  ParseStatement();
  for (;;) {
    std::unique_ptr<Instruction> next = Next();
    if (!next)
      Fail("\"endif\" missing");
    if (next->opcode != opcode::Elif) {
      PushBack(std::move(next));
      return;
    }
    if (!Is(Next(), opcode::OpenParen))
      Fail("\"(\" expected after elif");
    // An else ends the previous branch ahead of each elif condition: "if (t<1) then 2 elif (t<2)
    // then 3 else 4 endif" becomes t 1 < if 2 else t 2 < elif 3 else 4 endif. Without it the stack
    // count would keep the value 2 of a branch that did not run.
    Emit(std::make_unique<Instruction>(opcode::Else));
    ParseOr();
    if (!Is(Next(), opcode::CloseParen))
      Fail("\")\" expected after elif(...");
    Emit(std::move(next));
    if (!Is(Next(), opcode::Then))
      Fail("\"then\" expected after elif(...)");
    ParseStatement();
  }
}

// operand, then while the next instruction is an operator of the level:
// operand, operator (left associative).
void Compiler::ParseOperators(void (Compiler::*operand)(), bool (*isOperator)(int op))
{
  for (;;) {
    std::unique_ptr<Instruction> next = Next();
    if (!next)
      return;
    if (!isOperator(next->opcode)) {
      // A token of a looser level, or a word such as ")" or then, climbs from level to level
      // through this push-back until a caller takes it.
      PushBack(std::move(next));
      return;
    }
    (this->*operand)();
    // Emitting before looking for another operator groups from the left: t^it^dt becomes t it ^ dt
    // ^, that is (t^it)^dt.
    Emit(std::move(next));
  }
}

void Compiler::ParseOr()
{
  ParseAnd();
  ParseOperators(&Compiler::ParseAnd, IsOr);
}

void Compiler::ParseAnd()
{
  ParseComparison();
  ParseOperators(&Compiler::ParseComparison, IsAnd);
}

// The comparisons share one level and may be chained: 1 < 2 = 1 becomes 1 2 < 1 =, which compares
// the result of the first with 1.
void Compiler::ParseComparison()
{
  ParseSum();
  ParseOperators(&Compiler::ParseSum, IsComparison);
}

// Only the first term may carry a sign; a "-" token at the start of a later term is a syntax
// error.
void Compiler::ParseSum()
{
  ParseSigned();
  ParseOperators(&Compiler::ParseProduct, IsSumOperator);
}

// A minus applies to the whole first product: -2^2 becomes 2 2 ^ chsgn(.), which is -4, and in -t
// * 2 + 3 the sign of t * 2 changes before 3 is added. A leading plus emits nothing.
void Compiler::ParseSigned()
{
  std::unique_ptr<Instruction> first = Next();
  if (!first)
    Fail("expression code missing");
  if (first->opcode == opcode::Plus) {
    ParseProduct();
  } else if (first->opcode == opcode::Minus) {
    ParseProduct();
    Emit(std::make_unique<Instruction>(opcode::ChangeSign));
  } else {
    PushBack(std::move(first));
    ParseProduct();
  }
}

// The decimal exponent is an operator of this level, looser than the power: in 2e3^2 the exponent
// is 3^2, giving 2 3 2 ^ (.)e10+(.).
void Compiler::ParseProduct()
{
  ParsePower();
  ParseOperators(&Compiler::ParsePower, IsProductOperator);
}

void Compiler::ParsePower()
{
  ParseFunction();
  ParseOperators(&Compiler::ParseFunction, IsPower);
}

// Keeps the function until its arguments are parsed and emits it after them. Other tokens go back
// for ParsePrimary.
void Compiler::ParseFunction()
{
  std::unique_ptr<Instruction> function = Next();
  if (!function)
    Fail("expression code missing");
  const int op = function->opcode;
  if (IsUnary(op) || IsTwoArgument(op)) {
    if (!Is(Next(), opcode::OpenParen))
      OperatorFail(op, "\"(\" expected after function ");
    ParseStatement();
    if (IsTwoArgument(op)) {
      // The first argument stops at the comma because no operator level takes that token.
      if (!Is(Next(), opcode::Comma))
        OperatorFail(op, "\",\" expected after function(... ");
      ParseStatement();
    }
    if (!Is(Next(), opcode::CloseParen))
      OperatorFail(op, "\")\" expected after function(... ");
    Emit(std::move(function));
  } else if (op == opcode::Interpolate) {
    if (!Is(Next(), opcode::Hash))
      Fail("\"#\" expected after Interpolate(#data...");
    ParseStatement();
    if (!Is(Next(), opcode::CloseParen))
      Fail("\")\" expected after Interpolate(#data#func...");
    Emit(std::move(function));
  } else {
    PushBack(std::move(function));
    ParsePrimary();
  }
}

void Compiler::ParsePrimary()
{
  std::unique_ptr<Instruction> primary = Next();
  if (!primary)
    Fail("expression code missing");
  if (primary->opcode == opcode::OpenParen) {
    // Parentheses emit nothing, since the order of the postfix list already expresses the
    // grouping.
    ParseStatement();
    if (!Is(Next(), opcode::CloseParen))
      Fail("Unbalanced parenthesis found");
    return;
  }
  // An operator or an if in the place of a value ends here, such as the "-" in "2 * -3".
  if (!IsOperand(primary->opcode))
    Fail("Syntax error ", OpcodeName(primary->opcode), " in function");
  Emit(std::move(primary));
}

}  // namespace fluvane
