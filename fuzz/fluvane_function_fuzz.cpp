// Compiles any text as a user function and evaluates it every way the base
// language allows, as function 1 of a table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fluvane/functions/checkcompiler.h"
#include "fluvane/functions/functbl.h"
#include "fluvane/functions/runstate.h"
#include "fuzz/catchfatal.h"
#include "ground/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    fluvane::Line line(text, 1);
    fluvane::CheckCompiler compiler;
    fluvane::Function f(compiler.Compile(line.GiveFirstWord()));
    fluvane::EvaluationPoint point{1.5, -2.0, 0.25, 0.0, 3.0, 2.0, 0.1};
    const fluvane::RunState run{};
    f.IsVariable();
    f.Evaluate(point, run);
    f.Evaluate(point, run);
    fluvane::FuncTbl table(std::make_unique<fluvane::Compiler>(), 4, "Fuzz functions");
    f.EvaluateTime(3.0, 2.0, 0.1, 4, table, run);
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
