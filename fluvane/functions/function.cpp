/*
 * Evaluates a compiled function and remembers its last value, its change and what kind of function
 * it is. An evaluation first asks whether the function is constant, in which case the stored value
 * is the answer; otherwise it runs the list with a context for a point or for a time and hands the
 * result to Store. The analysis scans the opcodes once and caches its verdict in constant_ and
 * variable_, where -1 means not yet known. Callers use that verdict to avoid evaluating again what
 * cannot have changed.
 */
#include "fluvane/functions/function.h"

#include <algorithm>

#include "fluvane/functions/functbl.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {

namespace {

// Instructions that several entry points execute alike.
bool ExecuteRandom(int op, EvaluationStack& s)
{
  // Seeding also yields the first number after the seed, so srand(5) - srand(5) is 0. The
  // generator is shared by the whole program, hence later rand calls in other functions are
  // affected too.
  if (op == opcode::Srand) {
    ProgramRandom().Seed(static_cast<std::uint32_t>(TruncateToInt(s.Pop())));
    s.Push(ProgramRandom().Next());
    return true;
  }
  if (op == opcode::Rand) {
    s.Push(ProgramRandom().Next());
    return true;
  }
  return false;
}

// At time 0 the argument is scaled by the factor. Afterwards the last increment is scaled, with a
// thousandth of the argument as lower limit: increment 0.5, factor 0.5 and argument 1000 give
// max(0.25, 1) = 1.
double AutoIncrement(double v, const RunState& run)
{
  if (run.time == 0.0)
    return v * run.autoFactor;
  return std::max(run.timeIncrement * run.autoFactor, v * 0.001);
}

// Supplies position and time. It has no case for step, maxV, F or dF, so a function using them is
// fatal at a point.
struct PointContext {
  static constexpr const char* kCannot = "Function error: Can not evaluate instruction ";
  const EvaluationPoint& p;
  const RunState& run;
  bool Execute(const Instruction& ins, EvaluationStack& s)
  {
    switch (ins.opcode) {
      case opcode::T:
        s.Push(p.t);
        return true;
      case opcode::It:
        s.Push(p.it);
        return true;
      case opcode::Dt:
        s.Push(p.dt);
        return true;
      case opcode::X:
        s.Push(p.x);
        return true;
      case opcode::Y:
        s.Push(p.y);
        return true;
      case opcode::Z:
        s.Push(p.z);
        return true;
      case opcode::Autodt:
        s.Push(AutoIncrement(s.Pop(), run));
        return true;
      default:
        return ExecuteRandom(ins.opcode, s);
    }
  }
};

// Refuses every opcode that ExecuteList does not handle itself, since a constant has no input to
// draw on.
struct ConstantContext {
  static constexpr const char* kCannot = "Constant Function evaluation error: Can not evaluate instruction ";
  bool Execute(const Instruction&, EvaluationStack&) { return false; }
};

// Must cover every opcode of MakesVariable, or a changing function would be frozen at its first
// value. The numbers are opcode values and have to follow any renumbering.
bool MakesNotConstant(int op)
{
  return op == 5 || op == 9 || op == 10 || op == 31 || op == 32 || (op >= 61 && op <= 93) || (op >= 100 && op <= 112);
}

// Body forces (100-111) change with the solution like the nodal values.
bool MakesVariable(int op)
{
  return op == 5 || op == 31 || op == 32 || (op >= 61 && op <= 63) || (op >= 70 && op <= 83) || op == 85 || op == 93 ||
         (op >= 100 && op <= 112);
}

bool IsNodalValue(int op)
{
  return op == 73 || (op >= 75 && op <= 83);
}

}  // namespace

bool TimeContext::Execute(const Instruction& ins, EvaluationStack& s)
{
  switch (ins.opcode) {
    case opcode::T:
      s.Push(t);
      return true;
    case opcode::It:
      s.Push(it);
      return true;
    case opcode::Dt:
      s.Push(dt);
      return true;
    case opcode::Step:
      s.Push(step);
      return true;
    case opcode::MaxV:
      s.Push(run.referenceVelocity);
      return true;
    case opcode::Autodt:
      s.Push(AutoIncrement(s.Pop(), run));
      return true;
    case opcode::F:
    case opcode::dF: {
      // Without a table the instruction is reported as one that cannot be evaluated.
      if (!table)
        return false;
      // Rounds a computed number to the nearest index, so 1.9999 still means function 2.
      const int n = TruncateToInt(s.Pop() + 0.5);
      s.Push(ins.opcode == opcode::F ? table->GiveValue(n) : table->GiveChange(n));
      return true;
    }
    default:
      return ExecuteRandom(ins.opcode, s);
  }
}

bool Function::ConstantShortcut(double& result)
{
  if (!IsConstant())
    return false;
  if (evaluated_) {
    change_ = 0.0;
  } else {
    // IsConstant has already put the result in value_, but the first evaluation still reports it
    // whole as the change, as Store does.
    evaluated_ = 1;
    change_ = value_;
  }
  result = value_;
  return true;
}

void Function::Store(double result)
{
  if (evaluated_) {
    change_ = result - value_;
  } else {
    change_ = result;
    evaluated_ = 1;
  }
  value_ = result;
}

double Function::Evaluate(const EvaluationPoint& point, const RunState& run)
{
  double result = 0.0;
  if (ConstantShortcut(result))
    return result;
  PointContext context{point, run};
  result = ExecuteList(*list_, context);
  // Comes after the list has run, so value and change are replaced together.
  Store(result);
  return result;
}

double Function::EvaluateTime(double t, double it, double dt, int step, FuncTbl& table, const RunState& run)
{
  double result = 0.0;
  if (ConstantShortcut(result))
    return result;
  TimeContext context{t, it, dt, step, &table, run};
  result = ExecuteList(*list_, context);
  Store(result);
  return result;
}

double Function::EvaluateConstant()
{
  // Reads the cached verdict directly: IsConstant calls this method, so asking it here would
  // recurse.
  if (constant_ == 1)
    return value_;
  ConstantContext context;
  const double result = ExecuteList(*list_, context);
  value_ = result;
  change_ = 0.0;
  return result;
}

double Function::GiveValueAt(const EvaluationPoint& point, double* cache, int flag, const RunState& run)
{
  // With flag 0 the short circuit leaves IsVariable unasked, so its single -1 is not used up. That
  // -1 passes the test and lets a function of position fill the cache once.
  if (flag == 0 || IsVariable() == 0)
    return *cache;
  *cache = Evaluate(point, run);
  return *cache;
}

int Function::UpdateAt(const EvaluationPoint& point, double* out, int flag, const RunState& run)
{
  // Returns 0 with out untouched, so the caller can tell that its old value still holds.
  if (flag == 0 || IsVariable() == 0)
    return 0;
  *out = Evaluate(point, run);
  return 1;
}

int Function::IsConstant()
{
  if (constant_ != -1)
    return constant_;
  if (variable_ == 1 || list_->Contains(MakesNotConstant)) {
    constant_ = 0;
    return 0;
  }
  // Must run before constant_ becomes 1, or EvaluateConstant would return the initial value_
  // without computing it.
  EvaluateConstant();
  variable_ = 0;
  constant_ = 1;
  return 1;
}

int Function::IsZero()
{
  return IsConstant() && value_ == 0.0 ? 1 : 0;
}

int Function::IsVariable()
{
  if (variable_ != -1)
    return variable_;
  if (constant_ == 1) {
    variable_ = 0;
    return 0;
  }
  if (list_->Contains(MakesVariable)) {
    variable_ = 1;
    return 1;
  }
  // Stores 0 for later calls but answers -1 now, which callers testing against 0 take as a request
  // to evaluate.
  variable_ = 0;
  return -1;
}

// Leaves the variable state alone: a function of time only stays variable.
int Function::UsesNodalValues(int)
{
  return list_->Contains(IsNodalValue) ? 1 : 0;
}

int Function::IsAnalysed()
{
  return constant_ != -1 && variable_ != -1 ? 1 : 0;
}

}  // namespace fluvane
