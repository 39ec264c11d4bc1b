/*
 * Turns the words that the base tokenizer does not know into operand instructions, with null where
 * a bound variable would stand, so that a function can be parsed without a domain. Plain words are
 * tried first, then Mat, then the words that take a variable argument; what is left must be a
 * variable name, with or without an index.
 */
#include "fluvane/functions/checkcompiler.h"

#include "fluvane/input/number.h"

namespace fluvane {

namespace {

struct ArgumentRow {
  const char* word;
  const char* keyword;  // as written in messages
  int op;
};

constexpr ArgumentRow kArgumentWords[] = {{"maxs", "MaxS", opcode::MaxS},
                                          {"mins", "MinS", opcode::MinS},
                                          {"meds", "MedS", opcode::MedS},
                                          {"aver", "Aver", opcode::Aver},
                                          {"maxvar", "MaxVar", opcode::MaxVar},
                                          {"minvar", "MinVar", opcode::MinVar},
                                          {"dx", "dx", opcode::Dx},
                                          {"dy", "dy", opcode::Dy},
                                          {"dz", "dz", opcode::Dz}};

constexpr struct {
  const char* word;
  int op;
} kPlainWords[] = {{"X", opcode::X},   {"Y", opcode::Y},   {"Z", opcode::Z},
                   {"NX", opcode::NX}, {"NY", opcode::NY}, {"NZ", opcode::NZ}};

}  // namespace

std::unique_ptr<Instruction> CheckCompiler::GiveInstruction()
{
  std::unique_ptr<Instruction> instruction = NextToken();
  // A null instruction with a null current word is the end of the expression; with a current word
  // it is a word still to be classified here.
  if (instruction || !current_)
    return instruction;
  const std::string word = current_->Text();
  for (const auto& row : kPlainWords)
    if (SameWord(word, row.word))
      return std::make_unique<Instruction>(row.op);
  if (SameWord(word, "Mat"))
    return std::make_unique<MaterialInstruction>(ExpectNameArgument("Mat"));
  for (const ArgumentRow& row : kArgumentWords) {
    if (!SameWord(word, row.word))
      continue;
    // The name is checked and then dropped; the call also moves the current word to the closing
    // parenthesis.
    ExpectVariableArgument(row.keyword);
    // The tests go from the highest opcodes down and their order matters: testing MaxVar first
    // would also catch MaxS.
    if (row.op >= opcode::MaxS)
      return std::make_unique<StatisticInstruction>(row.op, nullptr);
    if (row.op >= opcode::MaxVar)
      return std::make_unique<ExtremeInstruction>(row.op, nullptr);
    return std::make_unique<GradientInstruction>(row.op, nullptr);
  }
  CheckVariableName(word);
  int index = 0;
  if (GiveIndexArgument(word, index))
    return std::make_unique<IndexedVariableInstruction>(index, nullptr);
  return std::make_unique<VariableInstruction>(nullptr);
}

}  // namespace fluvane
