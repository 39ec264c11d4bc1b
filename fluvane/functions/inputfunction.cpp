/*
 * Turns an expression word of the data file into a compiled function and evaluates it over time;
 * its units conversion is applied only to what is handed out.
 */
#include "fluvane/functions/inputfunction.h"

#include "fluvane/functions/compiler.h"
#include "fluvane/input/input.h"

namespace fluvane {

double InputFunction::EvaluateTimeConverted(double t, double it, double dt, int step, const RunState& run)
{
  double result = 0.0;
  if (!ConstantShortcut(result)) {
    TimeContext context{t, it, dt, step, nullptr, run};
    result = ExecuteList(*list_, context);
    // Stores the unconverted result, because GiveValue converts value_ itself; a converted one
    // would be converted twice.
    Store(result);
  }
  return conversion_.Apply(result);
}

std::unique_ptr<InputFunction> Input::GiveFunction(const std::string& word, int k, const Units* units)
{
  Word* text = GiveFunctionWord(word);
  Line expression(text->Text(), 1);
  Compiler compiler;
  std::unique_ptr<InstructionList> list = compiler.Compile(expression.GiveFirstWord());
  return std::make_unique<InputFunction>(std::move(list), GiveFunctionUnits(text, word, k, units));
}

}  // namespace fluvane
