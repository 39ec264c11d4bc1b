#pragma once

#include <memory>
#include <string>

#include "fluvane/functions/instruction.h"
#include "fluvane/input/line.h"
#include "ground/base/error.h"

namespace fluvane {

// Compiles the words of a card into a postfix instruction list by recursive
// descent. Derived compilers add words through GiveInstruction: they call
// NextToken first and handle the word it leaves (the current word), which
// must become one operand instruction (opcodes 64-84).
class Compiler {
 public:
  // Values an evaluation may hold at once; deeper expressions are refused.
  static constexpr int kStackCapacity = 30;

  Compiler() = default;
  Compiler(const Compiler&) = delete;
  Compiler& operator=(const Compiler&) = delete;
  virtual ~Compiler() = default;

  // Compiles the expression made of the words after the given word, with the
  // numbers attached to it and to them; the list belongs to the caller.
  std::unique_ptr<InstructionList> Compile(Word* word);

  void SetName(const std::string& name) { name_ = name; }
  virtual const std::string& GiveName() const { return name_; }

  // The next instruction, or null at the end of the expression.
  virtual std::unique_ptr<Instruction> GiveInstruction();

 protected:
  // The base tokenizer: null at the end and for a word it does not know,
  // which is then the current word (already marked used).
  std::unique_ptr<Instruction> NextToken();
  void PushBack(std::unique_ptr<Instruction> instruction);

  // "(" name ")" after a keyword; gives the name.
  std::string ExpectNameArgument(const std::string& keyword);
  // "(" variable name ")" after a keyword; gives the name.
  std::string ExpectVariableArgument(const std::string& keyword);
  // An optional "(n)" after a variable word: true and n when present.
  bool GiveIndexArgument(const std::string& word, int& index);
  void CheckVariableName(const std::string& word);

  // Fatal "Function <name> compiler error: <text>".
  template <class... Parts>
  [[noreturn]] void Fail(const Parts&... parts) const
  {
    FatalError("Function ", GiveName(), " compiler error: ", parts...);
  }

  Word* current_ = nullptr;

 private:
  std::unique_ptr<InstructionList> list_;
  std::string name_;
  std::unique_ptr<Instruction> pushed_;
  Word* pendingNumber_ = nullptr;  // the word whose first number comes next
  int depth_ = 0;
  int maxDepth_ = 0;
  int nesting_ = 0;

  std::unique_ptr<Instruction> Next() { return GiveInstruction(); }
  std::unique_ptr<Instruction> Keyword(const std::string& text);
  std::unique_ptr<Instruction> OptionalSecond(int alone, const char* second, int combined);
  std::unique_ptr<Instruction> BodyForce(int op, const std::string& keyword);
  std::unique_ptr<Instruction> Table();
  void Emit(std::unique_ptr<Instruction> instruction);
  [[noreturn]] void OperatorFail(int op, const char* text) const;

  void ParseStatement();
  void ParseThenPart();
  void ParseOr();
  void ParseAnd();
  void ParseComparison();
  void ParseSum();
  void ParseSigned();
  void ParseProduct();
  void ParsePower();
  void ParseFunction();
  void ParsePrimary();
  void ParseOperators(void (Compiler::*operand)(), bool (*isOperator)(int op));
};

}  // namespace fluvane
