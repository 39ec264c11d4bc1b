#pragma once

#include <memory>
#include <string>

#include "fluvane/functions/compiler.h"
#include "fluvane/functions/functbl.h"
#include "fluvane/functions/function.h"
#include "fluvane/input/units.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"

namespace fluvane {

class FluidDomain;
class Input;
struct RunState;

// The compiler of the words that need a domain: coordinates, normals,
// strain-rate invariants, nodal variables by name, their gradients,
// neighbourhood statistics and extremes, and material membership.
class FluidCompiler : public Compiler {
 public:
  explicit FluidCompiler(FluidDomain* owner) : owner_(owner) {}
  std::unique_ptr<Instruction> GiveInstruction() override;

 private:
  // The word after the current one, which must be text; fatal otherwise.
  Word* Expect(const char* text, const std::string& message);

  FluidDomain* owner_;  // not owned
};

// A compiled function evaluated at the nodes of its owner domain; results
// are converted to internal units, the stored value and change are raw.
class FluidFunction : public Function {
 public:
  FluidFunction(std::unique_ptr<InstructionList> list, FluidDomain* owner, const UnitConversion& conversion,
                std::string name);

  double EvaluateConstant() override;
  int IsVariable() override;

  // also: Function::EvaluateFluid
  // Value at the node with that local index.
  double EvaluateFluid(int node);
  // The cache unless the flag is set and the function varies.
  double GiveFluidValue(int node, double* cache, int flag);

  const std::string& GiveName() const { return name_; }
  FluidDomain* GiveOwner() const { return owner_; }

 private:
  // The raw value in internal units; every property, condition and field a
  // fluid function gives must be finite, so any other value is fatal.
  double Converted(double raw) const;

  FluidDomain* owner_;  // not owned
  UnitConversion conversion_;
  std::string name_;
};

// A container of fluid functions that owns them.
class FluidFunctionList : public OwningPlex<FluidFunction> {
 public:
  using OwningPlex::OwningPlex;
};

// The function table of a set or domain: functions by unknown-type code
// (block form) or by number (older form), with their display names.
class FluidFuncTbl : public FuncTbl {
 public:
  FluidFuncTbl(int chunkSize, const Units* units, FluidDomain* owner);

  // "Function <unknown> <expression> [units]" lines up to the end word.
  void ReadVariableFunctions(Input& input, const std::string& endWord, const std::string& prefix);
  // "F ( n ) = expression" with a "Units" line after each, up to the end word.
  void ReadOldFunctions(Input& input, const std::string& endWord, const std::string& setName);

  FluidFunction* GiveFluidFunction(int n) { return static_cast<FluidFunction*>(GiveFunction(n)); }
  const std::string* GiveName(int n) const { return names_.IsFree(n) ? nullptr : names_.Get(n); }

 private:
  void PutName(int n, const std::string& name);

  FluidDomain* owner_;  // not owned
  const Units* units_;  // not owned
  OwningPlex<std::string> names_;
};

// also: Input::GiveFluidFunction
// The fluid function after the keyword word of the input's current line,
// named by the label (the keyword when null) in messages.
std::unique_ptr<FluidFunction> GiveFluidFunction(Input& input, const std::string& word, FluidDomain* owner, int k,
                                                 const std::string* label, const Units* units);

// Name of unknown n in the older function form, null outside 1..45.
const char* UnknownFieldName(int n);

// The value of a material (84) or body-force (100-111) instruction through
// the total domain registered in the run state.
double GlobalInfoFunction(const Instruction& instruction, int, int, int, int, const std::string& functionName,
                          const RunState& run);

}  // namespace fluvane
