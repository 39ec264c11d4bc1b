/*
 * Checks the compilers through text: an expression goes in as a line and its postfix list comes
 * back as one string, in which precedence, associativity and branch layout are visible. Data that
 * the printed names leave out, such as table values and indexes, is read from the instructions
 * themselves. The last test gives wrong expressions to a compiler named "f" and compares the fatal
 * messages.
 */
#include "fluvane/functions/compiler.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fluvane/functions/checkcompiler.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// The postfix listing: numbers as %g, other instructions by printed name.
std::string Listing(const InstructionList& list)
{
  std::string out;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    if (i)
      out += ' ';
    // The opcode is tested before the cast, which is valid for a number instruction alone.
    if (list[i].opcode == opcode::Number) {
      // With %g a number has at most six significant digits, so 32 characters are ample.
      char number[32];
      std::snprintf(number, sizeof number, "%g", static_cast<const NumberInstruction&>(list[i]).value);
      out += number;
    } else {
      // Some printed names hold a fixed placeholder: a body force lists as pfx('name') whatever
      // its argument, so a listing cannot show that the name was kept.
      out += OpcodeName(list[i].opcode);
    }
  }
  return out;
}

std::unique_ptr<InstructionList> CompileText(Compiler& compiler, const std::string& text)
{
  // The words live as long as this Line, which ends on return, so the tests read the list after
  // its words are gone and the instructions must hold their own data.
  Line line(text, 1);
  return compiler.Compile(line.GiveFirstWord());
}

// Uses a new compiler for each expression, so that no listing depends on an earlier one.
std::string Compiled(const std::string& text)
{
  Compiler compiler;
  return Listing(*CompileText(compiler, text));
}

TEST(CompilerTest, ListingsFollowPrecedenceAndAssociativity)
{
  // The row with "|" and "&" covers several levels at once: both comparisons come first, then 0 ~,
  // then & and last |. The elif row shows the else that is put ahead of the second condition.
  const struct {
    const char* text;
    const char* listing;
  } cases[] = {
      {"3", "3"},
      {"-2^2", "2 2 ^ chsgn(.)"},
      {"t^it^dt", "t it ^ dt ^"},
      {"-t * 2 + 3", "t 2 * chsgn(.) 3 +"},
      {"+t - 3", "t 3 -"},
      {"1 < 2 = 1", "1 2 < 1 ="},
      {"1 <= 2 | 3 ~= 4 & ~(0)", "1 2 <= 3 4 ~= 0 ~ & |"},
      {"2e-3", "2 3 (.)e10-(.)"},
      {"2E3", "2 3 (.)e10+(.)"},
      {"2e+3", "2 3 (.)e10+(.)"},
      {"2e(1+1)", "2 1 1 + (.)e10+(.)"},
      {"2e3^2", "2 3 2 ^ (.)e10+(.)"},
      {"7 mod 2 div 3", "7 2 (.)mod(.) 3 (.)div(.)"},
      {"max(t, sin(pi)) + heaviside(t,1)", "t pi sin(.) max(.,.) t 1 heaviside(.,.) +"},
      {"if (t < 1) then 0 else 1 endif", "t 1 < if 0 else 1 endif"},
      {"if (t<1) then 2 elif (t<2) then 3 else 4 endif", "t 1 < if 2 else t 2 < elif 3 else 4 endif"},
      {"1 + (if (t < 1) then 0 else 1 endif)", "1 t 1 < if 0 else 1 endif +"},
      {"Interpolate(#-1 0 1 10#t)", "t interpolate"},
      {"F(1)*dF(2) + step + rand + srand(3) + autodt(1) + maxV + infinite",
       "1 F(.) 2 \"Unknown Instruction\" * Current Step + rand + 3 srand(.) + 1 Autodt(.) + "
       "Velocity Maximum + inf +"},
      {"pfx(hull) + comm(1, 2) + xrot(0.1)", "Pressure Force - pfx('name') - 1 2 comm(.,.) + 0.1 X Rotation +"},
      {"asinh(1)", "1 asinh(.)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Compiled(c.text), c.listing) << c.text;
}

TEST(CompilerTest, InstructionsCarryTheirData)
{
  Compiler compiler;
  // The list is t, interpolate, pfx and +, at positions 0 to 3, hence the casts at 1 and 2 below.
  std::unique_ptr<InstructionList> list = CompileText(compiler, "Interpolate(#-1 0 1 10#t) + pfx(hull)");
  const auto& table = static_cast<const InterpolateInstruction&>((*list)[1]).table;
  // Four numbers make two points. The table counts from 1, so table[4] is the last number, 10.
  ASSERT_EQ(table.Length(), 4u);
  EXPECT_EQ(table[1], -1.0);
  EXPECT_EQ(table[4], 10.0);
  const auto& body = static_cast<const BodyForceInstruction&>((*list)[2]);
  EXPECT_EQ(body.opcode, opcode::Pfx);
  EXPECT_EQ(body.name, "hull");
  // The compiler records the name and leaves the pointer to the body null.
  EXPECT_EQ(body.body, nullptr);
  // The same compiler compiles any number of expressions.
  EXPECT_EQ(Listing(*CompileText(compiler, "2 * t")), "2 t *");
}

TEST(CompilerTest, CheckCompilerAcceptsDomainWords)
{
  CheckCompiler compiler;
  // Sp_3 has its index in the name and lists as Variable, while sp2(4) has an index argument and
  // lists as Variable(.). The lower case of sp2 and nz shows that case is ignored.
  EXPECT_EQ(Listing(*CompileText(compiler, "Sp_3 + sp2(4) + MaxS(Pr) + Mat(steel) + X * nz + dx(Vx_)")),
            "Variable Variable(.) + MaxS(.) + Material Index - mat('name') - + x nz * + Dx(.) +");
  std::unique_ptr<InstructionList> list = CompileText(compiler, "Vx(12)");
  // The listing would show Variable(.) for any index, so the 12 is read from the instruction.
  EXPECT_EQ(static_cast<const IndexedVariableInstruction&>((*list)[0]).index, 12);
}

TEST(CompilerTest, WrongExpressionsAreFatal)
{
  // Gives back a callable and compiles nothing yet, so the table below can be built before a fatal
  // error occurs. The text and the flag are captured by value because the parameters are gone when
  // the callable runs.
  const auto compile = [](const std::string& text, bool check = false) {
    return [text, check] {
      std::unique_ptr<Compiler> compiler = check ? std::make_unique<CheckCompiler>() : std::make_unique<Compiler>();
      compiler->SetName("f");
      CompileText(*compiler, text);
    };
  };
  // Thirty rounds give 31 ones, all on the stack before the first addition, one more than
  // kStackCapacity. The nesting reaches 31 levels, far below its own limit, so the stack check is
  // the one that refuses it.
  std::string deep = "1";
  for (int i = 0; i < 30; ++i)
    deep = "1+(" + deep + ")";
  // Needs one value on the stack, so the capacity check cannot refuse it; the 101 parentheses go
  // past the nesting limit.
  const std::string nested = std::string(101, '(') + "1" + std::string(101, ')');
  // Rows with true use CheckCompiler, for words that the base compiler does not know. The word foo
  // appears in both kinds because the two compilers refuse it with different messages.
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {compile("2 3"), "Function f compiler error: Consecutive numbers error in function"},
      {compile("sin 3"), "Function f compiler error, operator sin(.): \"(\" expected after function "},
      {compile("max(1 2)"), "Function f compiler error: Consecutive numbers error in function"},
      {compile("max(1)"), "Function f compiler error, operator max(.,.): \",\" expected after function(... "},
      {compile("sin(1"), "Function f compiler error, operator sin(.): \")\" expected after function(... "},
      {compile("2 * -3"), "Function f compiler error: Syntax error - in function"},
      {compile("if (t<1) then 0 endif"), "Function fcompiler error: \"else\" missing"},
      {compile("if t then 0 else 1 endif"), "Function f compiler error: \"(\" expected after if"},
      {compile("if (t then 0 else 1 endif"), "Function f compiler error: \")\" expected after if(..."},
      {compile("if (t) 0 else 1 endif"), "Function f compiler error: \"then\" expected after if(...)"},
      {compile("if (t) then 0 else 1"), "Function f compiler error: \"endif\" missing"},
      {compile("if (t) then 0 elif t then 1 else 2 endif"), "Function f compiler error: \"(\" expected after elif"},
      {compile("if (t) then 0 elif (t then 1 else 2 endif"),
       "Function f compiler error: \")\" expected after elif(..."},
      {compile("if (t) then 0 elif (t) 1 else 2 endif"),
       "Function f compiler error: \"then\" expected after elif(...)"},
      {compile("1 + if (t<1) then 0 else 1 endif"), "Function f compiler error: Syntax error if in function"},
      {compile("(1 + 2"), "Function f compiler error: Unbalanced parenthesis found"},
      {compile("1 + 2)"), "Function f compiler error: Instruction \")\" can not be compiled"},
      {compile("1 +"), "Function f compiler error: expression code missing"},
      {compile("foo"), "Function f compiler error: Cannot compile instruction foo"},
      {compile("Interpolate(#0 0 1#t)"), "Function f compiler error: Interpolate needs at least 2 points"},
      {compile("Interpolate(#0 0 1 1 2#t)"), "Function f compiler error: Interpolate needs par number of points"},
      {compile("Interpolate t"), "Function f compiler error: \"(#\" expected after Interpolate"},
      {compile("Interpolate(0 0 1 1)"), "Function f compiler error: \"#\" expected after Interpolate(#data..."},
      {compile("Interpolate(#0 0 1 1#t"), "Function f compiler error: \")\" expected after Interpolate(#data#func..."},
      {compile("pfx hull"), "Function f compiler error: \"(\" expected after pfx"},
      {compile("pfx(hull"), "Function f compiler error: \")\" expected at the end ofpfx"},
      {compile("Sp0", true), "Function f compiler error: Wrong Variable index 0"},
      {compile("foo", true), "Function f compiler error: Unknown variable foo"},
      {compile("MaxS(Pr", true), "Function f compiler error: \")\" expected at the end of MaxS"},
      {compile("Mat steel", true), "Function f compiler error: \"(\" expected after Mat"},
      {compile("Vx(1 2)", true), "Function f compiler error: one integer expected after Vx"},
      {compile("Vx(1 t", true), "Function f compiler error: \"(.)\" expected after Vx"},
      {compile(deep), "Function f compiler error: Expression needs more than 30 values to be evaluated"},
      {compile(nested), "Function f compiler error: Expression nested more than 100 levels"},
  };
  // The expression is compiled inside the macro, so the fatal error is raised where it is
  // expected.
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
