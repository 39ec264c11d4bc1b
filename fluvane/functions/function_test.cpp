/*
 * Tests single functions compiled from text, without reading cards. Most cases build a new
 * function through Make or At and compare one result, so no cached verdict or earlier value
 * carries over; the analysis test instead keeps its functions and queries them repeatedly, because
 * there the order of the calls decides the answers. Random numbers come from a generator shared by
 * the program, so that test seeds it before comparing. Errors are checked by their full message,
 * which also shows which kind of evaluation raised them.
 */
#include "fluvane/functions/function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fluvane/functions/checkcompiler.h"
#include "fluvane/functions/functbl.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

constexpr double kPi = 3.141592653589793;

// Uses CheckCompiler, as the table tests do for expressions with X. The line is only needed while
// compiling; the function keeps the instruction list.
std::unique_ptr<Function> Make(const std::string& text)
{
  Line line(text, 1);
  CheckCompiler compiler;
  return std::make_unique<Function>(compiler.Compile(line.GiveFirstWord()));
}

// A run state of no run: time 0, automatic factor 1.
const RunState kRun{};

// Each call compiles anew, so t and the run state are the only inputs that vary between calls with
// the same text.
double At(const std::string& text, double t = 0.0, const RunState& run = kRun)
{
  EvaluationPoint point;
  point.t = t;
  return Make(text)->Evaluate(point, run);
}

TEST(FunctionTest, OperatorsAndFunctionsMatchHandValues)
{
  // Some rows fix how text is read and not only arithmetic: 2^3^2 groups from the left, (2^3)^2 =
  // 64, -2^2 is -(2^2) = -4, and 1 < 2 = 1 compares the result 1 of the first comparison with 1.
  const struct {
    const char* text;
    double t, expected;
  } cases[] = {
      {"7 mod 2.6", 0, 1},    // 7 remainder 3
      {"(0-7) mod 3", 0, 0},  // truncated -6.5 is -6
      {"7 mod (0-3)", 0, 1},  // the divisor -3 + 0.5 truncates to -2
      {"7 div 2", 0, 4},      // 3.5 + 0.5 truncated
      {"7 rdiv 2", 0, 3},
      {"7 rmod 2", 0, 0.5},
      {"imod(7, 2.6) + idiv(7, 2) + ddiv(7, 2) + dmod(7, 2)", 0, 1 + 4 + 3 + 0.5},
      {"heaviside(0, 1)", 0, 0.5},
      {"heaviside(0-2, 1)", 0, 0},
      {"heaviside(2, 1)", 0, 1},
      {"heaviside(0.5, 1)", 0, 0.5 * (1.5 + 1 / kPi)},
      {"min(2, 2) + max(3, 3)", 0, 5},
      {"min(t, 2) + 10 * max(t, 2)", 1, 21},
      {"1 | 0", 0, 1},
      {"0 & 1", 0, 0},
      {"~(0) + ~(3)", 0, 1},
      {"fac(4.9)", 0, 24},
      {"fac(0)", 0, 1},
      {"fac(0-0.5)", 0, 1},
      {"asin(1)", 0, kPi / 2},
      {"2^3^2", 0, 64},
      {"-2^2", 0, -4},
      {"1.5e3 + 2e-2 + 2e(1+1)", 0, 1500 + 0.02 + 200},
      {"exp(1) + ln(exp(2)) + log(1000)", 0, std::exp(1.0) + 2 + 3},
      {"int(0-2.7) + abs(0-3) + sqrt(16)", 0, -2 + 3 + 4},
      {"sinh(1) - cosh(1) + tanh(0) + atan(1) + cos(pi) + tan(0)", 0, std::sinh(1.0) - std::cosh(1.0) + kPi / 4 - 1},
      {"infinite", 0, 1e100},
      {"1 < 2 = 1", 0, 1},
      {"3 >= 3 & 2 <= 1", 0, 0},
      {"Interpolate(#0 0 1 10#t)", -1, 0},
      {"Interpolate(#0 0 1 10#t)", 0.25, 2.5},
      {"Interpolate(#0 0 1 10#t)", 5, 10},
      {"Interpolate(#-1 0 1 10 3 -10#t)", 2, 0},
      {"if (t < 1) then 2 elif (t < 2) then 3 else 4 endif", 0.5, 2},
      {"if (t < 1) then 2 elif (t < 2) then 3 else 4 endif", 1.5, 3},
      {"if (t < 1) then 2 elif (t < 2) then 3 else 4 endif", 2.5, 4},
      {"if (t < 1) then (if (t < 0) then 10 else 20 endif) else 30 endif", -1, 10},
      {"if (t < 1) then (if (t < 0) then 10 else 20 endif) else 30 endif", 0.5, 20},
      {"if (t < 1) then (if (t < 0) then 10 else 20 endif) else 30 endif", 2, 30},
      {"5 + (if (t > 0) then 1 else (if (t < 0) then 2 else 3 endif) endif) * 10", 0, 35},
  };
  // The tolerance grows with the expected value, since a fixed one would be useless for 1e100; the
  // added 1 keeps it above zero where the expected value is 0.
  for (const auto& c : cases)
    EXPECT_NEAR(At(c.text, c.t), c.expected, 1e-12 * (1 + std::fabs(c.expected))) << c.text;
  // Kept out of the table because subtracting equal infinities gives NaN, which fits no tolerance.
  EXPECT_EQ(At("ln(0)"), -std::numeric_limits<double>::infinity());
}

TEST(FunctionTest, PointValuesAndRunState)
{
  EvaluationPoint point{1, 2, 3, 4, 5, 6, 7};
  // Each member has its own decimal place: 1 + 20 + 300 + 5000 + 60000 + 700000. The 4 in w must
  // not appear anywhere.
  EXPECT_DOUBLE_EQ(Make("x + 10*y + 100*z + 1000*t + 1e4*it + 1e5*dt")->Evaluate(point, kRun), 765321.0);
  // At time 0 the argument is multiplied by the factor, here 1 * 1.
  EXPECT_DOUBLE_EQ(At("autodt(1)"), 1.0);
  RunState run;
  run.time = 2.0;
  run.timeIncrement = 0.5;
  run.autoFactor = 0.5;
  run.referenceVelocity = 3.0;
  EXPECT_DOUBLE_EQ(At("autodt(1000)", 0.0, run), 1.0);  // larger of 0.25 and 1
  // The scaled increment 0.5 * 0.5 now exceeds the limit 1 * 0.001.
  EXPECT_DOUBLE_EQ(At("autodt(1)", 0.0, run), 0.25);
  FuncTbl table(std::make_unique<Compiler>(), 4, "Table");
  // Evaluated at a time and not at a point, because only the time context knows maxV.
  EXPECT_DOUBLE_EQ(Make("2 * maxV")->EvaluateTime(0, 0, 0, 1, table, run), 6.0);
}

TEST(FunctionTest, RandomNumbersFollowTheSharedGenerator)
{
  // Fixes the start of the sequence, whatever other tests drew before.
  ProgramRandom().Seed(1);
  std::unique_ptr<Function> f = Make("rand");
  const EvaluationPoint point;
  // Three calls on one function must give three numbers, so rand may not be treated as constant.
  EXPECT_EQ(f->Evaluate(point, kRun), 41);
  EXPECT_EQ(f->Evaluate(point, kRun), 18467);
  EXPECT_EQ(f->Evaluate(point, kRun), 6334);
  // 5 * 214013 + 2531011 = 3601076, >> 16 is 54.
  EXPECT_EQ(At("srand(5)"), 54);
  // Each srand restarts the sequence, so both operands are the same first number.
  EXPECT_EQ(At("srand(5) - srand(5)"), 0);
}

TEST(FunctionTest, ConstantAndVariableAnalyses)
{
  const EvaluationPoint point;
  std::unique_ptr<Function> constant = Make("2 + 3");
  EXPECT_EQ(constant->IsAnalysed(), 0);
  EXPECT_EQ(constant->Evaluate(point, kRun), 5);
  // The first evaluation has no value before it, so the change is the value itself.
  EXPECT_EQ(constant->GiveChange(), 5);
  EXPECT_EQ(constant->Evaluate(point, kRun), 5);
  EXPECT_EQ(constant->GiveChange(), 0);
  EXPECT_EQ(constant->IsConstant(), 1);
  // Gives 0 and not -1, because the constant verdict above had already settled this one.
  EXPECT_EQ(constant->IsVariable(), 0);
  EXPECT_EQ(constant->IsAnalysed(), 1);
  EXPECT_EQ(Make("0 * 7")->IsZero(), 1);

  std::unique_ptr<Function> position = Make("sin(1) + x");
  // The analysing call answers -1, which only has to differ from 0; the next call gives the cached
  // 0.
  EXPECT_NE(position->IsVariable(), 0);
  EXPECT_EQ(position->IsVariable(), 0);
  // The argument is a plain number, yet xrot alone keeps the function from being constant.
  EXPECT_EQ(Make("xrot(0.1)")->IsConstant(), 0);

  // Asking about nodal values leaves a function of time variable.
  std::unique_ptr<Function> time = Make("2 * t");
  EXPECT_EQ(time->UsesNodalValues(0), 0);
  EXPECT_EQ(time->IsVariable(), 1);
  EXPECT_EQ(Make("Vx + 1")->UsesNodalValues(0), 1);
  // A body force changes with the solution: evaluated again every time.
  std::unique_ptr<Function> force = Make("2 * pfx(Hull)");
  // Asked twice to show that the cached answer stays 1, unlike that of a function of position.
  EXPECT_EQ(force->IsVariable(), 1);
  EXPECT_EQ(force->IsVariable(), 1);

  EvaluationPoint later;
  later.t = 3.0;
  double cache = -1.0;
  // With the flag at 0 the cache comes back as it is and nothing is evaluated.
  EXPECT_EQ(time->GiveValueAt(later, &cache, 0, kRun), -1.0);
  // The flag is set and the function depends on t, so 2 * 3 is computed and also written to the
  // cache.
  EXPECT_EQ(time->GiveValueAt(later, &cache, 1, kRun), 6.0);
  EXPECT_EQ(cache, 6.0);
  double out = -1.0;
  // A constant reports no update even with the flag set, and out keeps its -1.
  EXPECT_EQ(constant->UpdateAt(later, &out, 1, kRun), 0);
  EXPECT_EQ(time->UpdateAt(later, &out, 1, kRun), 1);
  EXPECT_EQ(out, 6.0);
  // GiveValueAt had stored 6 and UpdateAt computed 6 again, so the change is 0.
  EXPECT_EQ(time->GiveChange(), 0.0);
}

TEST(FunctionTest, EvaluationErrorsAreFatal)
{
  // Wraps the evaluation in a body, so the fatal error occurs inside EXPECT_FATAL and not while
  // the table is built.
  const auto evaluate = [](const std::string& text) { return [text] { At(text); }; };
  // The two asinh rows reach different contexts. Alone, asinh(1) is taken for a constant and fails
  // during the analysis; with t added the function is not constant and fails at the point. The row
  // 0 & (1/0) shows that the right operand is computed even when the left one is 0.
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {evaluate("1 / 0"), "Function evaluation error: a/x with x==0 error"},
      {evaluate("sqrt(0-1)"), "Function evaluation error: sqrt(x) with x<0 error"},
      {evaluate("asin(2)"), "Function evaluation error: asin(x) with abs(x)>1 error"},
      {evaluate("acos(0-2)"), "Function evaluation error: acos(x) with abs(x)>1 error"},
      {evaluate("ln(0-1)"), "Function evaluation error: ln(x) with x<0 error"},
      {evaluate("log(0-1)"), "Function evaluation error: log(x) with x<0 error"},
      {evaluate("fac(0-1)"), "Function evaluation error: fact(x) with x<0 error"},
      {evaluate("1 mod 0.2"), "Function evaluation error: int(a) mod int(x) with int(x)==0 error"},
      {evaluate("1 div 0"), "Function evaluation error: a div x with x==0 error"},
      {evaluate("1 rmod 0"), "Function evaluation error: a rmod x with x==0 error"},
      {evaluate("1 rdiv 0"), "Function evaluation error: a rdiv x with x==0 error"},
      {evaluate("0 & (1/0)"), "Function evaluation error: a/x with x==0 error"},
      {evaluate("t + asinh(1)"), "Function error: Can not evaluate instruction asinh(.)"},
      {evaluate("t + Vx"), "Function error: Can not evaluate instruction Variable"},
      {evaluate("asinh(1)"), "Constant Function evaluation error: Can not evaluate instruction asinh(.)"},
      {[] {
         FuncTbl table(std::make_unique<Compiler>(), 4, "Table");
         // A time evaluation has no position, so t succeeds and X is the instruction reported.
         Make("t + X")->EvaluateTime(0, 0, 0, 1, table, kRun);
       },
       "Function evaluation: Can not evaluate instruction x"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
