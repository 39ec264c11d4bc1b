#pragma once

#include <memory>
#include <string>

#include "fluvane/base/intvec.h"
#include "fluvane/base/plex.h"
#include "fluvane/base/reavec.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/domain/soliddomain.h"
#include "fluvane/domain/totaldomain.h"
#include "fluvane/functions/inputfunction.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/node.h"

namespace fluvane {

// Creates (or truncates) the file named after the data file with the
// extension, and closes it.
void CreateEmptyFile(const std::string& name, const char* extension);

// The driver of one flow analysis: reads the top level of the data file
// into the run state and builds the domains. Owns the node list, the
// domains and the restart reader; the data reader is the caller's.
class Problem {
 public:
  Problem(Input* input, const std::string& name);
  ~Problem();
  Problem(const Problem&) = delete;
  Problem& operator=(const Problem&) = delete;

  // Header, unit systems, general, physical and result data; opens the
  // result file "<name>.res".
  void ReadData();
  // The node list, the memory pool, the restart header and the fluid,
  // solid and total domains.
  void ReadDomains();

  std::unique_ptr<TotalDomain> Total;
  FluidDomain* Fluid = nullptr;  // deleted by the destructor
  SolidDomain* Solid = nullptr;  // deleted by the destructor
  Input* DataInput;              // not owned
  std::string Name;
  int OutPut_Step = 1;
  int OutPut_Start = 0;
  int RestartFlag = 0;
  int StepsNewRunVelocities = 0;
  int AccelerationIndex = 1;
  ReaVec NewRunVelocities;                               // acceleration levels; empty = none
  std::unique_ptr<InputFunction> TimeIncrementFunction;  // "Time_Increment"

  // The geometry's node list in data-file order; owns its nodes.
  Plex<Node> GeometryNodes{100, "All the Nodes of the geometry"};
  // Node maps of the two domains: global to local (0 outside) and back.
  IntVec FluidGlobalToLocal, FluidLocalToGlobal, SolidGlobalToLocal, SolidLocalToGlobal;
  std::unique_ptr<Input> RestartInput;
  // The unit systems that the run state points to.
  std::unique_ptr<Units> OutputUnits, InternalUnits, GeometryUnits;

 private:
  void ReadGeneralData();
  void ReadPhysicalData();
  void ReadResultsData();
  void ReadRestartHeader();
  bool resultFileOpen_ = false;
};

}  // namespace fluvane
