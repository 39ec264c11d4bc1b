// Any text as the saved results (".res.bak") that Create_Rst and
// Write_Average scan, on a fixed model of four nodes (two triangles) read
// once in a scratch directory of its own.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fluvane/driver/problem.h"
#include "fluvane/driver/toolscan.h"
#include "fluvane/functions/runstate.h"
#include "fuzz/catchfatal.h"
#include "fuzz/scratchdir.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace {

const char* const kModel =
    "FLUVANE_2D;\nProblemDefinition;\nGeneralData Number_of_Steps 1 Time_Increment \"0.1\" [s] OutPut_Step 1 "
    "Max_Iterations 1;\n"
    "PhysicalData Gravity 0 -9.81 0 [m/s2];\nNodes CoordinateUnits [m];\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n"
    "FluidDefinition Solve_NavierStokes Integration_Scheme "
    "Backward_Euler;\nInitialDataFunctions;\nEndInitialDataFunctions;\nElmSets;\n"
    "Set 1 Type Fluid Name Water ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
    "Function Density \"1000\" [Kg/m3];\nFunction Viscosity \"0.001\" [Kg/m.s];\n"
    "EndPhysicalPropertiesFunctions;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEndElmSets;\n"
    "Boundary;\nEndBoundary;\nTotalDefinition;\nToleranceData;\nElmSets;\nEndElmSets;\n";

// Built once and kept to the end of the process: destroying it after the
// run state at exit would touch a destroyed object.
fluvane::Problem& Model()
{
  static fluvane::RunState run;
  static fluvane::Problem* problem = [] {
    std::ofstream("model.dat") << kModel;
    run.spaceDimension = 2;
    auto* input = new fluvane::Input("model.dat");
    auto* model = new fluvane::Problem(input, "model.dat", run);
    model->ReadData();
    model->ReadDomains();
    model->InitDomains();
    return model;
  }();
  return *problem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("fluvane_resbak_fuzz");
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  fluvane::Problem& model = Model();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int n = model.GeometryNodes.Last();
  try {
    std::istringstream saved(text);
    fluvane::ReadSavedResults(saved, model.Fluid.get(), model.FluidGlobalToLocal, n);
  } catch (const platform::FatalExit&) {
  }
  try {
    std::istringstream saved(text);
    std::ostringstream out;
    fluvane::WriteSavedAverages(saved, model.Fluid.get(), model.FluidGlobalToLocal, n, out);
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
