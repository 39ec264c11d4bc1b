#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/inputfunction.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/node.h"
#include "ground/base/alloc.h"
#include "ground/base/intvec.h"
#include "ground/base/outputfile.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// Creates (or truncates) the file named after the data file with the
// extension, and closes it: false, with errno set, when no empty file could
// be put at that name, or the file there is one the run could not append to
// (read-only), which is then left as it was.
[[nodiscard]] bool CreateEmptyFile(const std::string& name, const char* extension);
// Removes the temporaries that killed runs left for every output of the case
// (under the writer's rule: runs of this machine, boot and PID namespace
// that are gone).
void RemoveKilledRunsTemporaries(const std::string& name);

// The force and the motion record files, after the data-file name.
inline constexpr const char* kRecordExtensions[2] = {".for", ".mov"};

// The driver of one flow analysis: reads the top level of the data file
// into the run state and builds the domains on it. Owns the node list, the
// domains and the restart reader; the data reader and the run state are the
// caller's.
class Problem {
 public:
  Problem(Input* input, const std::string& name, RunState& run);
  // Tool mode: the data-file name (empty for none) and the tool's name.
  Problem(const std::string& name, const std::string& tool, RunState& run);
  ~Problem();
  Problem(const Problem&) = delete;
  Problem& operator=(const Problem&) = delete;

  // Header, unit systems, general, physical and result data; with
  // "Restart" the restart header.
  void ReadData();
  // The node list, the memory pool and the fluid, solid and total domains.
  void ReadDomains();
  // Once the data are read and checked, so that a refused run leaves the
  // previous run's results as they were: empties ".for" and ".mov", keeps
  // the earlier results of a restart as "<name>.res.<step>" and opens the
  // result file "<name>.res".
  void OpenOutputs();

  // The whole analysis after construction: reading, initialisation,
  // start-up phase, time loop and final files.
  void Run();
  void InitDomains();
  void InitialPhase();
  void NewTimeStep();
  void SolvePreUncoupled();
  void BeginIteration();
  void SolveCoupled();
  // 1 when the step's iteration ends.
  int CheckConvergence();
  void SolvePostUncoupled();
  void CheckSteadyState();
  void FinishTimeStep();
  void AccelerationPhase();
  // Results before the loop, after every step, and the final files.
  void WriteInitialResults();
  void WriteResults();
  void WriteFinalFiles();
  // One tool of the tool mode with its arguments: 1 when it ran, the check's
  // answer of Check_Units, 0 for a conversion of factor 0.
  int RunTool(const std::string& tool, const std::vector<std::string>& arguments);

  RunState& State;  // not owned
  // The run's memory pool, given back with the run after the domains.
  std::optional<RunPool> Pool;
  std::unique_ptr<TotalDomain> Total;
  std::unique_ptr<FluidDomain> Fluid;
  std::unique_ptr<SolidDomain> Solid;
  Input* DataInput;  // not owned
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
  std::unique_ptr<Input> ToolInput;  // the tool mode's own reader
  // Words of the command line that the run ignores: each a warning of
  // ReadData, after the warning log was emptied.
  std::vector<std::string> IgnoredWords;

 private:
  void ReadGeneralData();
  void ReadPhysicalData();
  void ReadResultsData();
  void ReadRestartHeader();
  // dt from the "Time_Increment" function; fatal below 1e-14.
  void EvaluateTimeIncrement();
  // The domains' own new step, as the start-up and acceleration intervals
  // call it.
  void DomainsNewTimeStep();
  // One interval of the start-up or acceleration phase after the new step.
  void SolveInterval(bool withBeginIteration);
  // Appends the ".for" and ".mov" records of the step.
  void WriteForcesAndMotion();
  // The restart file "<name>.rst" from scratch.
  void WriteRestart();
  bool resultFileOpen_ = false;
  // The results, standing under their name from the start of the run.
  OutputFile resultFile_;
  // A ".for" or ".mov" that cannot be opened: one warning for both.
  bool recordFileWarned_ = false;
  // Per record file (as kRecordExtensions): it could not be emptied at the
  // start, so no record is appended to an earlier run's.
  bool recordFileOff_[2] = {false, false};

  // Tool mode
  // Meshes of the kinds found after words with "type" into ".out.msh".
  void WriteToolMeshes(std::initializer_list<const char*> kinds, const char* noNodes);
  // ".rst" at step 0 from the saved results ".res.bak".
  void CreateRestartFromResults();
  // Mean pressure or temperature of each block of ".res.bak".
  void WriteAverages();
};

}  // namespace fluvane
