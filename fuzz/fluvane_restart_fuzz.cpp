// Reads any text as the restart file of a run of the tank (water in a unit
// square, 11 x 11 nodes): the restart header and the fluid block through
// Problem::ReadDomains; a block that reads is written back and read again.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "fuzz/catchfatal.h"
#include "fuzz/scratchdir.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace {

int Node(int i, int j)
{
  return 1 + i + 11 * j;
}

// The tank's data file, asking for a restart.
std::string TankData()
{
  std::ostringstream out;
  out << "FLUVANE_2D;\nProblemDefinition;\n"
         "GeneralData Number_of_Steps 1000 Time_Increment \"0.1\" [s] OutPut_Step 2 Max_Iterations 3 Restart;\n"
         "PhysicalData Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 1 0 [m];\nNodes CoordinateUnits [m];\n";
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i)
      out << Node(i, j) << ' ' << 0.1 * i << ' ' << 0.1 * j << " 0\n";
  out << "FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;\n"
         "InitialDataFunctions;\nEndInitialDataFunctions;\nElmSets;\n"
         "Set 1 Type Fluid Name Water ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
         "Function Density \"1000\" [Kg/m3];\nFunction Viscosity \"0.001\" [Kg/m.s];\n"
         "EndPhysicalPropertiesFunctions;\nElements\n";
  int e = 1;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) {
      out << e++ << ' ' << Node(i, j) << ' ' << Node(i + 1, j) << ' ' << Node(i + 1, j + 1) << '\n';
      out << e++ << ' ' << Node(i, j) << ' ' << Node(i + 1, j + 1) << ' ' << Node(i, j + 1) << '\n';
    }
  out << "End Elements\nEndElmSets;\nBoundary;\n";
  for (int i = 0; i <= 10; ++i)
    out << "Node " << Node(i, 0) << " Velc 0 0 0;\nNode " << Node(0, i) << " Velc 0 0 0;\n";
  out << "EndBoundary;\nTotalDefinition;\nToleranceData;\nElmSets;\nEndElmSets;\n";
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzzing::EnterScratchDir("fluvane_restart_fuzz");
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  static const std::string tank = TankData();
  const std::string name = "tank.dat";
  std::ofstream(name, std::ios::binary | std::ios::trunc) << tank;
  fuzzing::WriteInputFile("tank.dat.rst", data, size);
  fluvane::RunState run;
  run.spaceDimension = 2;
  try {
    fluvane::Input input(name);
    fluvane::Problem problem(&input, name, run);
    problem.ReadData();
    problem.ReadDomains();
    // What was read is written in the file's own form and read back.
    std::ostringstream block;
    problem.Fluid->WriteRestart(block, "Fluid");
    std::ofstream("again.rst", std::ios::binary | std::ios::trunc) << block.str();
    fluvane::Input again("again.rst");
    problem.Fluid->ReadRestart(again, "Fluid");
  } catch (const platform::FatalExit&) {
  }
  return 0;
}
