/*
 * Runs a compiled expression as a stack machine. ExecuteList walks the instruction list, takes
 * operands from an EvaluationStack and pushes each result back, until a single value is left as
 * the answer. Arithmetic, comparisons and branches are handled here for every caller; an opcode
 * that needs outside input goes to the context, a template parameter that also decides the wording
 * of error messages. The position in the list is kept in the list itself, so two evaluations of
 * the same list must not overlap.
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "fluvane/functions/compiler.h"
#include "fluvane/functions/instruction.h"
#include "fluvane/input/number.h"
#include "ground/base/error.h"

namespace fluvane {

// Position and time values of one evaluation; the fourth value is carried
// for the caller and read by no evaluator of the base language.
struct EvaluationPoint {
  double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
  double t = 0.0, it = 0.0, dt = 0.0;
};

// The value stack of one evaluation, on the C++ stack. The compiler refuses
// expressions that need more values, so a push past the end or a pop of an
// empty stack means an unbalanced list.
class EvaluationStack {
 public:
  void Push(double v)
  {
    // Checked before the write, so a full stack ends in a fatal error and not in a write past the
    // array.
    if (count_ == Compiler::kStackCapacity)
      FatalError("Unbalanced function evaluation");
    values_[count_++] = v;
  }
  double Pop()
  {
    if (count_ == 0)
      FatalError("Unbalanced function evaluation");
    return values_[--count_];
  }
  int Count() const { return count_; }

 private:
  // Left uninitialised: only slots below count_ hold values, and Push writes a slot before Pop can
  // read it.
  double values_[Compiler::kStackCapacity];
  int count_ = 0;
};

// Executes the instructions every entry point shares; the context executes
// the others and names its cannot-evaluate message:
//   bool Context::Execute(const Instruction&, EvaluationStack&)
//   static constexpr const char* Context::kCannot
double InterpolateTable(const ReaVec& table, double v);
double Factorial(double v);
double Modulo(double a, double b);
double Heaviside(double a, double b);
[[noreturn]] void DomainError(const char* text);
[[noreturn]] void SyntaxGuard(int op);

// A context may name the function in the messages of an evaluation:
//   std::string Context::Prefix() const   ("Function <name>")
//   std::string Context::Name() const
template <class Context>
[[noreturn]] void EvaluationError(const Context& context, const char* text)
{
  // Decided at compile time, so a context without Prefix still compiles and gets the general
  // message of DomainError.
  if constexpr (requires { context.Prefix(); })
    FatalError(context.Prefix(), " evaluation error: ", text);
  else
    DomainError(text);
}

template <class Context>
[[noreturn]] void CannotEvaluate(const Context& context, int op)
{
  // A context without Prefix must supply kCannot, which already ends in the text that the opcode
  // name completes.
  if constexpr (requires { context.Prefix(); })
    FatalError(context.Prefix(), " error: Can not evaluate instruction ", OpcodeName(op));
  else
    FatalError(Context::kCannot, OpcodeName(op));
}

template <class Context>
[[noreturn]] void SyntaxError(const Context& context, int op)
{
  // Tests for Name and not Prefix, because this message puts the bare name in the middle of the
  // sentence.
  if constexpr (requires { context.Name(); })
    FatalError("Wrong function ", context.Name(), " syntaxis found evaluating instruction ", OpcodeName(op));
  else
    SyntaxGuard(op);
}

template <class Context>
double ExecuteList(InstructionList& list, Context& context)
{
  constexpr double kPi = 3.141592653589793;
  EvaluationStack s;
  // Scratch operands shared by all cases; a case must fill them itself, since they still hold what
  // an earlier instruction left.
  double a = 0.0, b = 0.0;
  // The right operand first, then the left one.
  const auto operands = [&] {
    b = s.Pop();
    a = s.Pop();
  };
  const std::size_t n = list.Size();
  for (list.cursor = 0; list.cursor < n;) {
    // The cursor moves on before the instruction runs, so the skips of the branch instructions
    // start from the one that follows.
    const Instruction& ins = list[list.cursor++];
    switch (ins.opcode) {
      case opcode::Number:
        s.Push(static_cast<const NumberInstruction&>(ins).value);
        break;
      case opcode::Pi:
        s.Push(kPi);
        break;
      case opcode::Infinite:
        s.Push(1e+100);
        break;
      case opcode::Exp:
        s.Push(std::pow(2.718281828459045, s.Pop()));
        break;
      case opcode::Sqrt:
        a = s.Pop();
        // Tested here so that the user gets a message; std::sqrt itself would only return a NaN.
        if (a < 0.0)
          EvaluationError(context, "sqrt(x) with x<0 error");
        s.Push(std::sqrt(a));
        break;
      case opcode::Sin:
        s.Push(std::sin(s.Pop()));
        break;
      case opcode::Cos:
        s.Push(std::cos(s.Pop()));
        break;
      case opcode::Tan:
        s.Push(std::tan(s.Pop()));
        break;
      case opcode::Asin:
        a = s.Pop();
        if (std::fabs(a) > 1.0)
          EvaluationError(context, "asin(x) with abs(x)>1 error");
        s.Push(std::asin(a));
        break;
      case opcode::Acos:
        a = s.Pop();
        if (std::fabs(a) > 1.0)
          EvaluationError(context, "acos(x) with abs(x)>1 error");
        s.Push(std::acos(a));
        break;
      case opcode::Atan:
        s.Push(std::atan(s.Pop()));
        break;
      case opcode::Sinh:
        s.Push(std::sinh(s.Pop()));
        break;
      case opcode::Cosh:
        s.Push(std::cosh(s.Pop()));
        break;
      case opcode::Tanh:
        s.Push(std::tanh(s.Pop()));
        break;
      case opcode::ChangeSign:
        s.Push(-s.Pop());
        break;
      case opcode::Abs:
        s.Push(std::fabs(s.Pop()));
        break;
      case opcode::Ln:
        a = s.Pop();
        // Zero passes this test on purpose of the comparison: ln(0) yields minus infinity and is
        // not an error.
        if (a < 0.0)
          EvaluationError(context, "ln(x) with x<0 error");
        s.Push(std::log(a));
        break;
      case opcode::Log:
        a = s.Pop();
        if (a < 0.0)
          EvaluationError(context, "log(x) with x<0 error");
        s.Push(std::log10(a));
        break;
      case opcode::Fac:
        a = s.Pop();
        // The truncated value is tested, so -0.5 counts as 0 and gives 1, while -1 is fatal.
        // Factorial has the same check, but only this one can put the context's prefix in the
        // message.
        if (TruncateToInt(a) < 0)
          EvaluationError(context, "fact(x) with x<0 error");
        s.Push(Factorial(a));
        break;
      case opcode::Int:
        s.Push(TruncateToInt(s.Pop()));
        break;
      case opcode::Not:
        // Only an exact 0 is false; every other value, NaN included, is true and gives 0.
        s.Push(s.Pop() == 0.0 ? 1.0 : 0.0);
        break;
      case opcode::ExponentPlus:
        operands();
        s.Push(a * std::pow(10.0, b));
        break;
      case opcode::ExponentMinus:
        operands();
        s.Push(a * std::pow(10.0, -b));
        break;
      case opcode::Power:
        operands();
        s.Push(std::pow(a, b));
        break;
      case opcode::Times:
        operands();
        s.Push(a * b);
        break;
      case opcode::Divide:
        operands();
        if (b == 0.0)
          EvaluationError(context, "a/x with x==0 error");
        s.Push(a / b);
        break;
      case opcode::Mod:
      case opcode::IMod:
        operands();
        // Uses the same rounding as Modulo, so its own zero check is not reached from here and the
        // message can name the function. For 1 mod 0.2 the divisor 0.7 truncates to 0, which is
        // fatal.
        if (TruncateToInt(b + 0.5) == 0)
          EvaluationError(context, "int(a) mod int(x) with int(x)==0 error");
        s.Push(Modulo(a, b));
        break;
      case opcode::Div:
      case opcode::IDiv:
        operands();
        if (b == 0.0)
          EvaluationError(context, "a div x with x==0 error");
        // Rounds a positive quotient to the nearest integer: 7 div 2 is 3.5 + 0.5, truncated to 4.
        // The rdiv form below drops the fraction and gives 3.
        s.Push(TruncateToInt(a / b + 0.5));
        break;
      case opcode::RMod:
      case opcode::DMod:
        operands();
        if (b == 0.0)
          EvaluationError(context, "a rmod x with x==0 error");
        // Gives the fractional part of the quotient, not a remainder: 7 rmod 2 is 3.5 - 3 = 0.5.
        s.Push(a / b - TruncateToInt(a / b));
        break;
      case opcode::RDiv:
      case opcode::DDiv:
        operands();
        if (b == 0.0)
          EvaluationError(context, "a rdiv x with x==0 error");
        s.Push(TruncateToInt(a / b));
        break;
      case opcode::Heaviside:
        operands();
        s.Push(Heaviside(a, b));
        break;
      case opcode::Min:
        operands();
        s.Push(b < a ? b : a);
        break;
      case opcode::Max:
        operands();
        s.Push(b > a ? b : a);
        break;
      case opcode::Greater:
        operands();
        // The comparison is stored as 1.0 or 0.0, so its result can be used as a number or as a
        // condition.
        s.Push(a > b);
        break;
      case opcode::Less:
        operands();
        s.Push(a < b);
        break;
      case opcode::GreaterEqual:
        operands();
        s.Push(a >= b);
        break;
      case opcode::LessEqual:
        operands();
        s.Push(a <= b);
        break;
      case opcode::Equal:
        operands();
        s.Push(a == b);
        break;
      case opcode::NotEqual:
        operands();
        s.Push(a != b);
        break;
      case opcode::Or:
        operands();
        // Both operands were computed before this instruction, so there is no short circuit: 0 &
        // (1/0) still fails on the division.
        s.Push(a != 0.0 || b != 0.0);
        break;
      case opcode::And:
        operands();
        s.Push(a != 0.0 && b != 0.0);
        break;
      case opcode::Plus:
        operands();
        s.Push(a + b);
        break;
      case opcode::Minus:
        operands();
        s.Push(a - b);
        break;
      case opcode::Interpolate:
        // The cast relies on the compiler pairing this opcode with an InterpolateInstruction; the
        // stack supplies only the position to look up.
        s.Push(InterpolateTable(static_cast<const InterpolateInstruction&>(ins).table, s.Pop()));
        break;
      case opcode::If:
      case opcode::Elif:
        // The condition is consumed whether it holds or not, so neither branch finds it on the
        // stack.
        if (s.Pop() == 0.0)
          list.SkipToElse();
        break;
      case opcode::Else:
        // Reached by running on from the branch before it, so that branch was taken and the
        // alternative has to be passed over.
        list.SkipToEndif();
        break;
      case opcode::Endif:
        break;
      case opcode::OpenParen:
      case opcode::CloseParen:
      case opcode::Then:
      case opcode::Comma:
        // Does not return, so there is no fall into the default case.
        SyntaxError(context, ins.opcode);
      default:
        // A context answers false for an opcode it does not know, which turns a value missing in
        // this kind of evaluation into a fatal error.
        if (!context.Execute(ins, s))
          CannotEvaluate(context, ins.opcode);
    }
  }
  // A balanced list leaves exactly one value: Pop fails if there is none, and the count test fails
  // if there are more.
  const double result = s.Pop();
  if (s.Count() != 0)
    FatalError("Unbalanced function evaluation");
  return result;
}

}  // namespace fluvane
