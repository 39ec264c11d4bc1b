/*
 * Keeps the numbered user functions: Read parses one definition and stores its compiled form, and
 * EvaluateAll then runs them in turn for a time. References between functions go through GiveValue
 * and GiveChange, which hand out stored results and start no evaluation, so what a function sees
 * of another depends on the order of the numbers. Evaluation over nodes or at a point is separate
 * and does not give functions access to the table.
 */
#include "fluvane/functions/functbl.h"

#include "fluvane/input/input.h"
#include "fluvane/input/number.h"
#include "ground/base/error.h"
#include "ground/base/owningplex.h"

namespace fluvane {

FuncTbl::FuncTbl(std::unique_ptr<Compiler> compiler, int chunkSize, const std::string& name)
    : compiler_(std::move(compiler)), functions_(chunkSize, name)
{}

FuncTbl::~FuncTbl()
{
  // Within a destructor this virtual call runs FuncTbl's own Clear, even when the table is of a
  // derived class.
  Clear();
}

void FuncTbl::Read(Input& input)
{
  const std::string first = input.GiveFirstWord();
  if (!SameWord(first, "F"))
    FatalError("In function definition the first word must be \"F\". ", first, "?");
  const std::string open = input.GiveWordAfter(first);
  if (open != "(")
    FatalError("\"(\" missing in function definition. ", open, "?");
  Word* number = input.GiveLine().FindWord("(");
  if (number->GiveNumberCount() != 1)
    FatalError("Verify function number");
  // The number is truncated, so F(2.7) defines function 2.
  const int n = TruncateToInt(number->GiveNumber(1));
  const std::string close = input.GiveWordAfter(open);
  if (close != ")")
    FatalError("\")\" missing in function definition. ", close, "?");
  const std::string equal = input.GiveWordAfter(close);
  if (equal != "=")
    FatalError("\"=\" missing in function definition. ", equal, "?");
  // Compilation starts at the "=" word. Put refuses a number that is already taken.
  functions_.Put(n, std::make_unique<Function>(compiler_->Compile(input.GiveLine().FindWord("="))));
}

void FuncTbl::EvaluateAll(double t, double it, double dt, int step, const RunState& run)
{
  int cursor = 0;
  // With F(1) = 2*F(2), function 1 sees the value of function 2 from the previous pass.
  while (Function* f = functions_.Next(cursor))
    f->EvaluateTime(t, it, dt, step, *this, run);
}

Function* FuncTbl::GiveFunction(int n)
{
  return Exists(n) ? functions_.Get(n) : nullptr;
}

int FuncTbl::Exists(int n)
{
  return functions_.IsFree(n) ? 0 : 1;
}

int FuncTbl::IsConstant(int n)
{
  // A missing function counts as constant.
  return Exists(n) ? functions_.Get(n)->IsConstant() : 1;
}

int FuncTbl::IsVariable(int n)
{
  return Exists(n) ? functions_.Get(n)->IsVariable() : 0;
}

int FuncTbl::UsesNodalValues(int n, int flag)
{
  return Exists(n) ? functions_.Get(n)->UsesNodalValues(flag) : 1;
}

double FuncTbl::GiveValue(int n)
{
  // Number 0 stands for the factor 1 and is never looked up.
  return n == 0 ? 1.0 : functions_.Get(n)->GiveValue();
}

double FuncTbl::GiveChange(int n)
{
  return n == 0 ? 1.0 : functions_.Get(n)->GiveChange();
}

void FuncTbl::value(int n, double t, double it, double dt, const ReaVec& x, const ReaVec& y, const ReaVec& z,
                    const ReaVec& w, ReaVec& res, double def, const RunState& run)
{
  if (res.Length() == 0)
    FatalError("FuncTbl::value res vector is not correct");
  if (!Exists(n)) {
    res = def;
    return;
  }
  Function& f = *functions_.Get(n);
  EvaluationPoint point;
  point.t = t;
  point.it = it;
  point.dt = dt;
  // The first query of a function that is not variable returns -1, so it gets past this test and
  // is evaluated once even at t > 0. Later calls get 0 and leave res as the caller passed it.
  if (f.IsVariable() == 0) {
    if (t > 0.0)
      return;
    if (f.IsConstant() == 1) {
      res = f.Evaluate(point, run);
      return;
    }
  }
  const std::uint32_t length = res.Length();
  // The length decides for a whole vector: one that does not match res gives the default at every
  // node.
  const auto at = [length, def](const ReaVec& v, std::uint32_t i) { return v.Length() == length ? v[i] : def; };
  for (std::uint32_t i = 1; i <= length; ++i) {
    point.x = at(x, i);
    point.y = at(y, i);
    point.z = at(z, i);
    point.w = at(w, i);
    res[i] = f.Evaluate(point, run);
  }
}

double FuncTbl::EvaluateAt(int n, const EvaluationPoint& point, double def, const RunState& run)
{
  if (!Exists(n))
    return def;
  Function& f = *functions_.Get(n);
  f.Evaluate(point, run);
  return f.GiveValue();
}

void FuncTbl::Clear()
{
  DeleteEntries(functions_);
  functions_.Clear();
}

}  // namespace fluvane
