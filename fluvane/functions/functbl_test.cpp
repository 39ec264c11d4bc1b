/*
 * Tests the function table from card text to values: definitions are written to a scratch file,
 * read back through Input and compiled, then evaluated in time, over nodes or at a point. The
 * expected numbers fix the order in which functions see each other, the defaults for missing
 * functions and the cases in which a result is kept and not computed again. The last test goes
 * through the fatal messages of reading and evaluating.
 */
#include "fluvane/functions/functbl.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fluvane/functions/checkcompiler.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const RunState kRun{};  // of no run

using test::WriteScratch;

// A table holding the definitions of a file, one per card.
void ReadAll(FuncTbl& table, const std::string& text)
{
  // The closing End card is what stops the loop below.
  Input input(WriteScratch("table", text + "End;"));
  for (;;) {
    input.NextExpressionLine();
    if (SameWord(input.GiveLine().GiveFirstWord()->Text(), "End"))
      break;
    table.Read(input);
  }
  input.GiveFirstWord();
}

TEST(FuncTblTest, FunctionsReferToEachOtherInAscendingOrder)
{
  FuncTbl table(std::make_unique<Compiler>(), 4, "Test functions");
  // Covers a lower-case f and a number with a fraction, 2.7, which must land at index 2.
  ReadAll(table, "F(1) = 2*F(2);\nf ( 2.7 ) = t ;\nF(3) = F(0) + dF(2) + 3;\n");
  EXPECT_EQ(table.Exists(2), 1);
  table.EvaluateAll(1.0, 0.0, 0.0, 1, kRun);
  EXPECT_EQ(table.GiveValue(1), 0.0);  // function 2 not yet evaluated
  EXPECT_EQ(table.GiveValue(2), 1.0);
  // F(0) is 1, and dF(2) is 1 because the first evaluation counts the whole value as change.
  EXPECT_EQ(table.GiveValue(3), 1.0 + 1.0 + 3.0);
  table.EvaluateAll(1.0, 0.0, 0.0, 2, kRun);
  // Function 1 now finds the 1 that function 2 stored in the pass before: 2 * 1.
  EXPECT_EQ(table.GiveValue(1), 2.0);
  // Function 2 went from 1 to 1.
  EXPECT_EQ(table.GiveChange(2), 0.0);
  EXPECT_EQ(table.IsConstant(1), 0);
  EXPECT_EQ(table.IsConstant(3), 0);
}

TEST(FuncTblTest, QueriesOnMissingFunctionsGiveDefaults)
{
  FuncTbl table(std::make_unique<Compiler>(), 4, "Test functions");
  EXPECT_EQ(table.GiveValue(0), 1.0);
  EXPECT_EQ(table.GiveChange(0), 1.0);
  EXPECT_EQ(table.GiveFunction(7), nullptr);
  EXPECT_EQ(table.IsConstant(7), 1);
  EXPECT_EQ(table.IsVariable(7), 0);
  EXPECT_EQ(table.UsesNodalValues(7, 0), 1);
  // Number 7 has no function, so the default 2.5 comes back and the point is not used.
  EXPECT_EQ(table.EvaluateAt(7, EvaluationPoint{}, 2.5, kRun), 2.5);
  ReaVec res(3, 0.0);
  table.value(7, 0, 0, 0, ReaVec(), ReaVec(), ReaVec(), ReaVec(), res, -1.0, kRun);
  EXPECT_EQ(res[3], -1.0);
}

TEST(FuncTblTest, ValuesOverNodes)
{
  FuncTbl table(std::make_unique<CheckCompiler>(), 4, "Test functions");
  ReadAll(table,
          "F(1) = 5;\nF(2) = 1 + t;\nF(3) = 2 * X + t;\n"
          "F(4) = Interpolate(#0 0 1 1D1#t) ! 2.5 at 0.25\n;\n");
  ReaVec res(4, 0.0);
  // x3 is deliberately one short of res, while x4 matches it.
  const ReaVec x3(3, 1.0), x4(4, 3.0);
  table.value(1, 1.0, 0, 0, x3, res, res, res, res, 9.0, kRun);
  EXPECT_EQ(res[4], 5.0);
  // x shorter than res: every node takes the default as x.
  table.value(2, 2.0, 0, 0, x3, res, res, res, res, 9.0, kRun);
  EXPECT_EQ(res[1], 3.0);
  table.value(3, 2.0, 0, 0, x3, res, res, res, res, 9.0, kRun);
  // The default 9 stands in for x: 2 * 9 + 2.
  EXPECT_EQ(res[4], 20.0);
  table.value(3, 2.0, 0, 0, x4, res, res, res, res, 9.0, kRun);
  // With a matching vector the node's own x counts: 2 * 3 + 2.
  EXPECT_EQ(res[4], 8.0);
  // The fifth member of the point is t, giving 1 + 1.5.
  EXPECT_DOUBLE_EQ(table.EvaluateAt(2, EvaluationPoint{0, 0, 0, 0, 1.5, 0, 0}, 0.0, kRun), 2.5);
  // A table written in a card: its pairs are read as plain numbers between the '#'.
  table.value(4, 0.25, 0, 0, x4, res, res, res, res, 9.0, kRun);
  // The pairs are (0, 0) and (1, 10), with 1D1 read as 10, so a quarter of the way gives 2.5.
  EXPECT_DOUBLE_EQ(res[1], 2.5);
}

TEST(FuncTblTest, FunctionsOfPositionAreEvaluatedOnceAfterTheStart)
{
  FuncTbl table(std::make_unique<CheckCompiler>(), 4, "Test functions");
  ReadAll(table, "F(1) = 2 * X;\n");
  ReaVec res(2, 0.0);
  // The analysing call evaluates although t > 0, which gives 2 * 1.
  table.value(1, 1.0, 0, 0, ReaVec(2, 1.0), res, res, res, res, 0.0, kRun);
  EXPECT_EQ(res[2], 2.0);
  // The function is now known not to be variable, so with t > 0 the new x of 5 is ignored and res
  // keeps 2.
  table.value(1, 1.0, 0, 0, ReaVec(2, 5.0), res, res, res, res, 0.0, kRun);
  EXPECT_EQ(res[2], 2.0);
  // At t = 0 the nodes are evaluated again, giving 2 * 5.
  table.value(1, 0.0, 0, 0, ReaVec(2, 5.0), res, res, res, res, 0.0, kRun);
  EXPECT_EQ(res[2], 10.0);
}

TEST(FuncTblTest, BadDefinitionsAreFatal)
{
  const auto read = [](const std::string& text) {
    // Numbers the scratch files, so that the cases do not overwrite each other while the table of
    // cases is built.
    static int count = 0;
    const std::string name = WriteScratch("bad" + std::to_string(++count), text + "\nEnd;");
    // Only the file is written at once; reading waits until the returned body runs inside
    // EXPECT_FATAL.
    return [name] {
      FuncTbl table(std::make_unique<Compiler>(), 4, "Test functions");
      Input input(name);
      for (;;) {
        input.NextExpressionLine();
        if (SameWord(input.GiveLine().GiveFirstWord()->Text(), "End"))
          break;
        table.Read(input);
      }
      input.GiveFirstWord();
      // Needed for the references to missing functions, which compile without complaint and fail
      // only when evaluated.
      table.EvaluateAll(0, 0, 0, 1, kRun);
    };
  };
  // The two bad references differ: index 5 lies outside a table made with chunk size 4, while
  // index 2 is a gap between functions 1 and 3, and each has its own message.
  const struct {
    std::function<void()> body;
    std::string message;
  } cases[] = {
      {read("F(3) = 2*t;\nF(3) = t;"), "Repeated index 3 in Plex Test functions"},
      {read("G(1) = t;"), "In function definition the first word must be \"F\". G?"},
      {read("F 1 = t;"), "\"(\" missing in function definition. =?"},
      {read("F() = t;"), "Verify function number"},
      {read("F(1 2) = t;"), "Verify function number"},
      {read("F(1 ] = t;"), "\")\" missing in function definition. ]?"},
      {read("F(1) t;"), "\"=\" missing in function definition. t?"},
      {read("F(1);"), "\")\" must be followed by a word"},
      {read("F(0) = t;"), "Invalid Plex Test functions index 0"},
      {read("F(1) = F(5);"), "Invalid Plex Test functions index 5"},
      {read("F(1) = t;\nF(3) = F(2);"), "Do not exist index 2 in Plex Test functions"},
      {read("F(1) = t Extra;"), "Function  compiler error: Cannot compile instruction Extra"},
      {[] {
         FuncTbl table(std::make_unique<Compiler>(), 4, "Test functions");
         ReaVec empty;
         // An empty result vector is refused before the function number is looked up, so the empty
         // table does not matter.
         table.value(1, 0, 0, 0, empty, empty, empty, empty, empty, 0.0, kRun);
       },
       "FuncTbl::value res vector is not correct"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(c.body(), 1, test::FatalReport(c.message));
}

}  // namespace
}  // namespace fluvane
