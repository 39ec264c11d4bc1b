#pragma once

#include <memory>

#include "fluvane/functions/evaluation.h"
#include "fluvane/functions/instruction.h"

namespace fluvane {

class FuncTbl;
struct RunState;

// A compiled user expression with the state its evaluations leave: the last
// value, the change from the value before, and the cached verdicts whether
// it is constant and whether it depends on time, step, random numbers or
// the solution. MaxV and Autodt read the run state an evaluation is given.
class Function {
 public:
  explicit Function(std::unique_ptr<InstructionList> list) : list_(std::move(list)) {}
  Function(const Function&) = delete;
  Function& operator=(const Function&) = delete;
  virtual ~Function() = default;

  // At a point: position and time values.
  virtual double Evaluate(const EvaluationPoint& point, const RunState& run);
  // At a time; the table answers F(n) and dF(n).
  virtual double EvaluateTime(double t, double it, double dt, int step, FuncTbl& table, const RunState& run);
  // Without input; the change becomes 0.
  virtual double EvaluateConstant();
  // The cache unless the flag is set and the function is variable.
  virtual double GiveValueAt(const EvaluationPoint& point, double* cache, int flag, const RunState& run);
  // 1 and out updated when the flag is set and the function is variable.
  virtual int UpdateAt(const EvaluationPoint& point, double* out, int flag, const RunState& run);
  virtual int IsConstant();
  virtual int IsZero();
  // 1 or 0 once analysed; -1 on the analysing call of a function that is
  // not variable, so that callers evaluate it once.
  virtual int IsVariable();
  virtual int UsesNodalValues(int unused);
  virtual int IsAnalysed();
  virtual double GiveValue() { return value_; }
  virtual double GiveChange() { return change_; }

  const InstructionList& GiveInstructions() const { return *list_; }

 protected:
  // Step 1 of every entry point but the constant one: true and the value
  // when the function is constant.
  bool ConstantShortcut(double& result);
  // Value and change after a completed evaluation.
  void Store(double result);

  std::unique_ptr<InstructionList> list_;
  int constant_ = -1;
  int variable_ = -1;
  int evaluated_ = 0;
  double value_ = 0.0;
  double change_ = 0.0;
};

// Executes the instructions of a time evaluation; F and dF need a table,
// MaxV and Autodt the run state.
struct TimeContext {
  static constexpr const char* kCannot = "Function evaluation: Can not evaluate instruction ";
  double t, it, dt;
  int step;
  FuncTbl* table;
  const RunState& run;
  bool Execute(const Instruction& ins, EvaluationStack& s);
};

}  // namespace fluvane
