/*
 * Gives opcodes their printed names and moves the cursor of a compiled list over branches of an
 * if. Names come from one table indexed by the opcode number, so enum and table must stay in step.
 * Both skips work on the list's shared cursor: SkipToElse stops at the start of the alternative,
 * or behind the if when there is none, while SkipToEndif leaves the whole if.
 */
#include "fluvane/functions/instruction.h"

#include <sstream>

namespace fluvane {

namespace {

// Entry i names opcode i by position alone: "sqrt(.)" is entry 13 because Sqrt = 13. An opcode
// inserted in the enum without a string at the same place shifts the later names, and the compiler
// accepts this because a short table is filled up with nulls. Entries 8, 10, 11 and 94 are null.
// Between Pfx = 100 and Vmz = 111 the enum has no names, so the order here tells the numbers
// apart, such as 103 for vfx.
constexpr const char* kPrinted[opcode::Count] = {"(",
                                                 ")",
                                                 "pi",
                                                 "exp(.)",
                                                 "inf",
                                                 "Velocity Maximum",
                                                 "(.)e10-(.)",
                                                 "(.)e10+(.)",
                                                 nullptr,
                                                 "F(.)",
                                                 nullptr,
                                                 nullptr,
                                                 "interpolate",
                                                 "sqrt(.)",
                                                 "sin(.)",
                                                 "cos(.)",
                                                 "tan(.)",
                                                 "asin(.)",
                                                 "acos(.)",
                                                 "atan(.)",
                                                 "sinh(.)",
                                                 "cosh(.)",
                                                 "tanh(.)",
                                                 "asinh(.)",
                                                 "acosh(.)",
                                                 "atanh(.)",
                                                 "chsgn(.)",
                                                 "abs(.)",
                                                 "ln(.)",
                                                 "log(.)",
                                                 "fac(.)",
                                                 "srand(.)",
                                                 "rand",
                                                 "if",
                                                 "then",
                                                 "elif",
                                                 "else",
                                                 "endif",
                                                 "^",
                                                 "*",
                                                 "/",
                                                 "(.)mod(.)",
                                                 "(.)div(.)",
                                                 "(.)rmod(.)",
                                                 "(.)rdiv(.)",
                                                 "int(.)",
                                                 ">",
                                                 "<",
                                                 ">=",
                                                 "<=",
                                                 "=",
                                                 "~=",
                                                 "~",
                                                 "|",
                                                 "&",
                                                 "+",
                                                 "-",
                                                 ",",
                                                 "#",
                                                 "min(.,.)",
                                                 "max(.,.)",
                                                 "t",
                                                 "it",
                                                 "dt",
                                                 "x",
                                                 "y",
                                                 "z",
                                                 "nx",
                                                 "ny",
                                                 "nz",
                                                 "Invariant e(u) 1",
                                                 "Invariant e(u) 2",
                                                 "Invariant e(u) 3",
                                                 "Variable",
                                                 "Variable(.)",
                                                 "Dx(.)",
                                                 "Dy(.)",
                                                 "Dz(.)",
                                                 "MaxVar(.)",
                                                 "MinVar(.)",
                                                 "MaxS(.)",
                                                 "MinS(.)",
                                                 "MedS(.)",
                                                 "Aver(.)",
                                                 "Material Index - mat('name') -",
                                                 "Current Step",
                                                 "Rho_c",
                                                 "Rho_s",
                                                 "Theta_c",
                                                 "Theta_s",
                                                 "Phi_s",
                                                 "X Rotation",
                                                 "Y Rotation",
                                                 "Autodt(.)",
                                                 nullptr,
                                                 "imod(.,.)",
                                                 "idiv(.,.)",
                                                 "dmod(.,.)",
                                                 "ddiv(.,.)",
                                                 "heaviside(.,.)",
                                                 "Pressure Force - pfx('name') -",
                                                 "Pressure Force - pfy('name') -",
                                                 "Pressure Force - pfz('name') -",
                                                 "Viscous Force - vfx('name') -",
                                                 "Viscous Force - vfy('name') -",
                                                 "Viscous Force - vfz('name') -",
                                                 "Pressure Moment - pmx('name') -",
                                                 "Pressure Moment - pmy('name') -",
                                                 "Pressure Moment - pmz('name') -",
                                                 "Viscous Moment - vmx('name') -",
                                                 "Viscous Moment - vmy('name') -",
                                                 "Viscous Moment - vmz('name') -",
                                                 "comm(.,.)"};

}  // namespace

std::ostream& PrintOpcode(std::ostream& stream, int op)
{
  // The range test comes first, so -1 or 113 (Count) does not index the table. The null entries
  // share the fallback, so Number (8) prints it too.
  const char* name = op >= 0 && op < opcode::Count ? kPrinted[op] : nullptr;
  return stream << (name ? name : "\"Unknown Instruction\"");
}

std::string OpcodeName(int op)
{
  std::ostringstream out;
  // Reuses the stream form so that both spell an opcode alike: 9 gives "F(.)".
  PrintOpcode(out, op);
  return out.str();
}

// Stops at the first match and leaves the cursor alone, so a call does not disturb an evaluation
// under way. The predicate sees the opcode but no operands, and as a plain function pointer it can
// be a lambda only if that captures nothing. An empty list gives false.
bool InstructionList::Contains(bool (*predicate)(int op)) const
{
  for (const auto& item : items_)
    if (predicate(item->opcode))
      return true;
  return false;
}

// The cursor must already be past the If concerned; otherwise that If counts as nested and is
// skipped whole. Take If a If b Else c Endif Else d Endif, numbered from 0, with the cursor at 1:
// a is passed, the If at 2 goes to SkipToEndif, which returns with the cursor at 7, and the Else
// there ends the search with the cursor at 8, on d.
void InstructionList::SkipToElse()
{
  while (cursor < items_.size()) {
    // Advances before the test, so on return the cursor is behind the Else or Endif found, ready
    // for the next instruction.
    const int op = items_[cursor++]->opcode;
    if (op == opcode::If)
      SkipToEndif();
    else if (op == opcode::Else || op == opcode::Endif)
      return;
  }
}

// Ignores Else, so from inside a then branch it passes the else branch as well. In the list traced
// for SkipToElse, a start at 8 passes d and the Endif at 9 and leaves the cursor at 10, the end.
void InstructionList::SkipToEndif()
{
  // With no Endif left the cursor stops at Size() and the nested calls return one after another,
  // without reading past the items.
  while (cursor < items_.size()) {
    const int op = items_[cursor++]->opcode;
    // Each nested If opens one more call and its Endif ends that call, so an Endif seen here
    // belongs to this level.
    if (op == opcode::If)
      SkipToEndif();
    else if (op == opcode::Endif)
      return;
  }
}

}  // namespace fluvane
