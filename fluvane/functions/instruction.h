#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ground/base/reavec.h"

namespace fluvane {

class BodyMesh;

// Opcodes of the compiled user functions; the opcode alone decides how an
// instruction is parsed and evaluated.
namespace opcode {
enum : int {
  OpenParen = 0,
  CloseParen = 1,
  Pi = 2,
  Exp = 3,
  Infinite = 4,
  MaxV = 5,
  ExponentMinus = 6,
  ExponentPlus = 7,
  Number = 8,
  F = 9,
  dF = 10,
  Reserved11 = 11,
  Interpolate = 12,
  Sqrt = 13,
  Sin = 14,
  Cos = 15,
  Tan = 16,
  Asin = 17,
  Acos = 18,
  Atan = 19,
  Sinh = 20,
  Cosh = 21,
  Tanh = 22,
  Asinh = 23,
  Acosh = 24,
  Atanh = 25,
  ChangeSign = 26,
  Abs = 27,
  Ln = 28,
  Log = 29,
  Fac = 30,
  Srand = 31,
  Rand = 32,
  If = 33,
  Then = 34,
  Elif = 35,
  Else = 36,
  Endif = 37,
  Power = 38,
  Times = 39,
  Divide = 40,
  Mod = 41,
  Div = 42,
  RMod = 43,
  RDiv = 44,
  Int = 45,
  Greater = 46,
  Less = 47,
  GreaterEqual = 48,
  LessEqual = 49,
  Equal = 50,
  NotEqual = 51,
  Not = 52,
  Or = 53,
  And = 54,
  Plus = 55,
  Minus = 56,
  Comma = 57,
  Hash = 58,
  Min = 59,
  Max = 60,
  T = 61,
  It = 62,
  Dt = 63,
  X = 64,
  Y = 65,
  Z = 66,
  NX = 67,
  NY = 68,
  NZ = 69,
  Invariant1 = 70,
  Invariant2 = 71,
  Invariant3 = 72,
  Variable = 73,
  IndexedVariable = 74,
  Dx = 75,
  Dy = 76,
  Dz = 77,
  MaxVar = 78,
  MinVar = 79,
  MaxS = 80,
  MinS = 81,
  MedS = 82,
  Aver = 83,
  Material = 84,
  Step = 85,
  Rhoc = 86,
  Rhos = 87,
  Thetac = 88,
  Thetas = 89,
  Phis = 90,
  XRot = 91,
  YRot = 92,
  Autodt = 93,
  Reserved94 = 94,
  IMod = 95,
  IDiv = 96,
  DMod = 97,
  DDiv = 98,
  Heaviside = 99,
  Pfx = 100,
  Vmz = 111,
  Comm = 112,
  Count = 113
};
}  // namespace opcode

// Writes the printed name of an opcode ("\"Unknown Instruction\"" for none).
std::ostream& PrintOpcode(std::ostream& stream, int op);
std::string OpcodeName(int op);

class Instruction {
 public:
  explicit Instruction(int op) : opcode(op) {}
  virtual ~Instruction() = default;
  int opcode;
};

class NumberInstruction : public Instruction {
 public:
  explicit NumberInstruction(double v) : Instruction(opcode::Number), value(v) {}
  double value;
};

// Table x1, y1, x2, y2 ... with the x ascending.
class InterpolateInstruction : public Instruction {
 public:
  explicit InterpolateInstruction(ReaVec t) : Instruction(opcode::Interpolate), table(std::move(t)) {}
  ReaVec table;
};

// Nodal variables of a domain; the fluid compiler binds them.
class VariableInstruction : public Instruction {
 public:
  explicit VariableInstruction(ReaVec* v) : Instruction(opcode::Variable), variable(v) {}
  ReaVec* variable;
};

class IndexedVariableInstruction : public Instruction {
 public:
  IndexedVariableInstruction(int i, ReaVec* v) : Instruction(opcode::IndexedVariable), index(i), variable(v) {}
  int index;
  ReaVec* variable;
};

class GradientInstruction : public Instruction {  // Dx, Dy, Dz
 public:
  GradientInstruction(int op, ReaVec* v) : Instruction(op), variable(v) {}
  ReaVec* variable;
};

class ExtremeInstruction : public Instruction {  // MaxVar, MinVar
 public:
  ExtremeInstruction(int op, ReaVec* v) : Instruction(op), variable(v) {}
  double time = -1.0;
  double cached = 0.0;
  ReaVec* variable;
};

class StatisticInstruction : public Instruction {  // MaxS, MinS, MedS, Aver
 public:
  StatisticInstruction(int op, ReaVec* v) : Instruction(op), variable(v) {}
  ReaVec* variable;
};

class MaterialInstruction : public Instruction {
 public:
  explicit MaterialInstruction(std::string n) : Instruction(opcode::Material), name(std::move(n)) {}
  int index = -1;  // element set, found on first evaluation
  std::string name;
};

class BodyForceInstruction : public Instruction {  // pfx ... vmz
 public:
  BodyForceInstruction(int op, std::string n) : Instruction(op), name(std::move(n)) {}
  int index = -1;
  std::string name;
  BodyMesh* body = nullptr;
};

class CommInstruction : public Instruction {
 public:
  CommInstruction() : Instruction(opcode::Comm) {}
  int id = -1;
  int step = -1;
  ReaVec ordinates;
  ReaVec abscissae;
};

// The compiled postfix list with the cursor that evaluations walk.
class InstructionList {
 public:
  void Append(std::unique_ptr<Instruction> instruction) { items_.push_back(std::move(instruction)); }
  std::size_t Size() const { return items_.size(); }
  const Instruction& operator[](std::size_t i) const { return *items_[i]; }
  Instruction& operator[](std::size_t i) { return *items_[i]; }
  bool Contains(bool (*predicate)(int op)) const;

  // Moves the cursor past the next "else" or "endif" of this level.
  void SkipToElse();
  // Moves the cursor past the "endif" of this level.
  void SkipToEndif();

  std::size_t cursor = 0;

 private:
  std::vector<std::unique_ptr<Instruction>> items_;
};

}  // namespace fluvane
