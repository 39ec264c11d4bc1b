/*
 * Writes small data files, reads functions from them through Input and checks both sides: the
 * converted values and changes of good cards, and the fatal message of each bad one. The
 * evaluations of one function build on each other, since its change is the step from the
 * previously stored value.
 */
#include "fluvane/functions/inputfunction.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const RunState kRun{};  // of no run

using test::WriteScratch;

TEST(InputFunctionTest, FunctionsCompileWithTheirUnits)
{
  const std::string name =
      WriteScratch("functions", "Speed \"if (t < 1) then 2*t else 36 endif\" [Km/h] Plain 2*t Hot \"300\" [K];");
  Input input(name);
  input.NextLine();
  std::unique_ptr<InputFunction> speed = input.GiveFunction("speed", magnitude::Velocity);
  std::unique_ptr<InputFunction> plain = input.GiveFunction("plain", magnitude::None);
  std::unique_ptr<InputFunction> hot = input.GiveFunction("hot", magnitude::Temperature);
  input.CheckLine();
  // At t = 0.5 the then branch gives 2*0.5 = 1 Km/h, which is handed out as 1/3.6.
  EXPECT_DOUBLE_EQ(speed->EvaluateTimeConverted(0.5, 0.0, 0.0, 1, kRun), 1.0 / 3.6);
  EXPECT_DOUBLE_EQ(speed->EvaluateTimeConverted(5.0, 0.0, 0.0, 2, kRun), 10.0);
  EXPECT_DOUBLE_EQ(speed->GiveValue(), 10.0);
  // The change is taken between the unconverted values 1 and 36 of the two evaluations above and
  // converted afterwards, giving 35/3.6.
  EXPECT_DOUBLE_EQ(speed->GiveChange(), (36.0 - 1.0) / 3.6);
  EXPECT_DOUBLE_EQ(plain->EvaluateTimeConverted(3.0, 0.0, 0.0, 1, kRun), 6.0);
  // A constant keeps its unconverted value and hands it out converted.
  EXPECT_NEAR(hot->EvaluateTimeConverted(1.0, 0.0, 0.0, 1, kRun), 300.0 - 273.16, 1e-12);
  // A second evaluation must not subtract 273.16 again from an already converted value.
  EXPECT_NEAR(hot->EvaluateTimeConverted(2.0, 0.0, 0.0, 2, kRun), 300.0 - 273.16, 1e-12);
  EXPECT_EQ(hot->IsConstant(), 1);
}

TEST(InputFunctionTest, BadFunctionCardsAreFatal)
{
  const auto card = [](const std::string& text, const char* word, int k) {
    // Numbers the scratch files across calls, as all cards are written before the loop runs the
    // first body.
    static int count = 0;
    const std::string name = WriteScratch("bad" + std::to_string(++count), text);
    // Captures by value, since the body runs after card has returned.
    return [name, word, k] {
      Input input(name);
      input.NextLine();
      input.GiveFunction(word, k)->EvaluateTimeConverted(0.0, 0.0, 0.0, 1, kRun);
    };
  };
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {card("F \"2*t\";", "F", magnitude::Velocity), "You must specify units for function F"},
      {card("F \"2*t\" Next;", "F", magnitude::Velocity), "You must specify units for function F"},
      {card("F;", "F", magnitude::None), "Input file error: Cannot read function F"},
      {card("G 1;", "F", magnitude::None), "Function F not found."},
      {card("F \"2*t+\";", "F", magnitude::None), "Function  compiler error: expression code missing"},
      {card("F \"F(1)\";", "F", magnitude::None), "Function evaluation: Can not evaluate instruction F(.)"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
