/*
 * Reads the top level of the data file into the run state, opens the output files and builds the
 * fluid, solid and total domains. ReadData comes first: it creates the internal units and, on a
 * restart, the restart reader that ReadDomains needs, and it sets the step from which OpenOutputs
 * names the earlier results. One shared reader walks the data file card by card, so the order of
 * the calls is the order of the file. Input that cannot be used ends in FatalError, while doubtful
 * input gives a Warning and the run goes on. The run state holds plain pointers to unit systems
 * owned here, which the destructor clears.
 */
#include "fluvane/driver/problem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <utility>

#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/number.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/alloc.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/writefailure.h"
#include "ground/base/outputfile.h"
#include "ground/base/threads.h"
#include "postfile/postinterface.h"

namespace fluvane {

namespace {

// Result words of "WriteResultsData" by result code (9 and 39 have none).
constexpr const char* kResultWords[40] = {
    nullptr,         "Initial",         "Velocity",         "VelocityStress",  "Pressure",
    "TotalPressure", "GradPressure",    "Temperature",      "GradTemperature", nullptr,
    "Beta",          "BetaVector",      "Pseudoconc",       "Energy",          "Density",
    "Viscosity",     "CompressFactor",  "Divergence",       "TauParameter",    "Distance",
    "EddyViscosity", "EddyKinEnergy",   "Epsilon",          "Omega",           "KTau",
    "dUdn",          "WallLawTau",      "Vorticity",        "Concentration",   "Variable",
    "UserDefFluid1", "UserDefFluid2",   "UserDefFluid3",    "UserDefSolid1",   "UserDefSolid2",
    "UserDefSolid3", "MeshDeformation", "EulerianVelocity", "SolidDensity",    nullptr};

// A standard-output line that also goes to the message stream.
template <class... Parts>
void Announce(const Parts&... parts)
{
  (std::cout << ... << parts) << std::endl;
  Message(parts...);
}

// The unit system of a card ("OutputUnits", "InternalUnits") on the next
// line, or the default system when the line is another card (pushed back).
// symbols: length, time, mass and temperature as read.
std::unique_ptr<Units> ReadUnits(Input& input, const std::string& card, std::string symbols[4])
{
  input.NextLine();
  std::string angle = "[rad]";
  symbols[0] = "[m]", symbols[1] = "[s]", symbols[2] = "[Kg]", symbols[3] = "[Gt]";
  if (!input.HasWord(card)) {
    // The line belongs to the next card, so it is given back for the following read to find.
    input.BackLine();
  } else {
    // Each HasWord counts as 0 or 1, so a card with only Length and Time gives 2 and is refused.
    // Angle and Temperature may be left out and then keep their defaults.
    const int given = input.HasWord("Length") + input.HasWord("Time") + input.HasWord("Mass");
    if (given != 3)
      FatalError(card, " (Length, Time and Mass) must be defined");
    symbols[0] = input.GiveWord("Length", "[m]");
    symbols[1] = input.GiveWord("Time", "[s]");
    symbols[2] = input.GiveWord("Mass", "[Kg]");
    angle = input.GiveWord("Angle", "[rad]");
    symbols[3] = input.GiveWord("Temperature", "[Gt]");
  }
  return std::make_unique<Units>(symbols[0], symbols[1], symbols[2], angle, symbols[3]);
}

// Steps and iterations above this many make a run that cannot end; the
// limit also keeps the counters far from integer overflow.
constexpr int kMaxCount = 100000000;

void RefuseEndlessCount(const char* word, int count)
{
  // Only the upper limit is tested: 100000000 passes and 100000001 is fatal. The callers have
  // already refused counts below 1.
  if (count > kMaxCount)
    FatalError("Wrong ", word, " ", count, ": at most ", kMaxCount);
}

// A continued run starts a new result file: the results of the run that
// wrote the restart at the given step are kept as "<result>.<step>", unless
// a file of that name holds them already (an earlier continuation from the
// same restart).
void KeepEarlierResults(const std::string& result, int step)
{
  // The results "case.res" of a run continued from step 40 are kept as "case.res.40".
  const std::string kept = result + "." + std::to_string(step);
  struct stat st;
  // lstat does not follow links, so even a dangling link at the kept name counts as taken and is
  // not replaced. stat does follow them, so a result that is a link to a regular file is still
  // kept. With no earlier result, or one that is not a regular file such as a device, there is
  // nothing to rename.
  if (lstat(kept.c_str(), &st) == 0 || stat(result.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return;
  if (std::rename(result.c_str(), kept.c_str()) != 0)
    FatalError(WriteFailure(kept, errno));
}

}  // namespace

// An output with a new extension has to be added to this list, or its leftovers stay on disk. The
// kept "<result>.<step>" files need no entry, as they are made by a rename.
void RemoveKilledRunsTemporaries(const std::string& name)
{
  // Every file a run or a tool writes for the case.
  for (const char* extension :
       {".err", ".war", ".for", ".mov", ".res", ".rst", ".tim", ".skon.res", ".skon.msh", ".bgm", ".sat", ".out.msh"})
    RemoveStaleTemporaries(name + extension);
}

bool CreateEmptyFile(const std::string& name, const char* extension)
{
  return EmptyLog(name + extension);
}

Problem::Problem(Input* input, const std::string& name, RunState& run) : State(run), DataInput(input), Name(name) {}

Problem::~Problem()
{
  // Total holds plain pointers to the other two domains, and all three were given the address of
  // the node list. Hence Total goes first, then the domains, then the nodes. The pool is a member
  // and is released only after this body.
  Total.reset();
  Fluid.reset();
  Solid.reset();
  DeleteEntries(GeometryNodes);
  // The flag is set from OpenOutputs until WriteFinalFiles, so it is still true here only when the
  // run ended before its final files.
  if (resultFileOpen_)
    postfile::PostCloseResultFile();
  resultFile_.Discard();
  RunState& run = State;
  // The run state belongs to the caller and outlives this object. A pointer is cleared only while
  // it still points to the system owned here, so that one set by someone else is left alone.
  for (auto [pointer, owned] :
       {std::pair{&run.outputUnits, OutputUnits.get()}, std::pair{&run.internalUnits, InternalUnits.get()},
        std::pair{&run.geometryUnits, GeometryUnits.get()}})
    if (*pointer == owned)
      *pointer = nullptr;
  // The run's vectors that started empty are given back with the run.
  run.meanVelocity.Resize(0);
  run.pressureOrigin.Resize(0);
}

void Problem::ReadData()
{
  // The log is emptied before the first warning, since emptying it later would wipe the warnings
  // already written.
  if (!CreateEmptyFile(Name, ".war"))
    FatalError(WriteFailure(Name + ".war", errno));
  // The run's first warning, when it runs fewer threads than were asked for.
  if (!ThreadsWarning().empty())
    Warning(0, ThreadsWarning());
  for (const std::string& text : IgnoredWords)
    WarnIgnored(text);
  RunState& run = State;
  Input& input = *DataInput;
  input.NextLine();
  // The caller must have set the space dimension before this point, as it decides which header is
  // accepted.
  const bool space = run.spaceDimension == 3;
  const char* header = space ? "FLUVANE_3D" : "FLUVANE_2D";
  if (!input.HasWord(header)) {
    // A file of the other dimension names the flag that it needs.
    if (input.HasWord(space ? "FLUVANE_2D" : "FLUVANE_3D"))
      FatalError(header, ": Incorrect input file format: the file is a ", space ? "2D" : "3D", " case, to be run with ",
                 space ? "-2D" : "-3D");
    FatalError(header, ": Incorrect input file format");
  }
  Announce("********** RUNNING FLUVANE ", run.spaceDimension == 3 ? "3D" : "2D", " **********");
  std::string symbols[4];
  OutputUnits = ReadUnits(input, "OutputUnits", symbols);
  run.outputUnits = OutputUnits.get();
  Message("OutPut Units for Fluvane are: ", symbols[0], ", ", symbols[1], ", ", symbols[2], ", ", symbols[3]);
  InternalUnits = ReadUnits(input, "InternalUnits", symbols);
  run.internalUnits = InternalUnits.get();
  // The reader gets its own copy of the internal units, and gets it before the first card whose
  // values carry a magnitude, such as Time_Increment or Gravity.
  input.SetUnits(std::make_unique<Units>(*InternalUnits));
  input.ExpectCard("ProblemDefinition");
  input.ExpectCard("GeneralData");
  ReadGeneralData();
  run.incrementSums = RunState::Filled(0.0);
  run.convergenceNorms = RunState::Filled(0.1);
  run.incrementRatios = RunState::Filled(1e100);
  run.referenceValues = RunState::Filled(1e-14);
  input.ExpectCard("PhysicalData");
  ReadPhysicalData();
  ReadResultsData();
  // Comes last because it needs both unit systems and the number of steps, and because it replaces
  // the step 1 set by ReadGeneralData.
  if (RestartFlag)
    ReadRestartHeader();
}

void Problem::OpenOutputs()
{
  // A record file that cannot be emptied is only marked here and does not stop the run, unlike the
  // result file below.
  for (int k = 0; k < 2; ++k)
    recordFileOff_[k] = !CreateEmptyFile(Name, kRecordExtensions[k]);
  const RunState& run = State;
  const std::string result = Name + ".res";
  // ReadRestartHeader set the step to the stored one plus 1, so the subtraction gives back the
  // step of the restart: stored 40, step 41, kept name ".res.40". This has to precede the Fresh
  // open, which starts the same name anew.
  if (RestartFlag)
    KeepEarlierResults(result, run.step - 1);
  // The post library receives a duplicate descriptor, so that it and resultFile_ can each close
  // their own. The duplicate is made only when the open succeeded.
  if (!resultFile_.Open(result, OutputFile::Mode::Fresh) ||
      postfile::PostOpenResultDescriptor(resultFile_.Duplicate(), run.postMode) != 0) {
    postfile::PostCloseResultFile();
    FatalError("Cannot open result file ", result);
  }
  resultFileOpen_ = true;
}

void Problem::ReadGeneralData()
{
  RunState& run = State;
  Input& input = *DataInput;
  // Read before the other counts, because OutPut_Start is limited by it further down.
  run.numberOfSteps = input.GiveInt("Number_of_Steps");
  if (run.numberOfSteps < 1)
    FatalError("Wrong Number of Steps");
  RefuseEndlessCount("Number_of_Steps", run.numberOfSteps);
  TimeIncrementFunction = input.GiveFunction("Time_Increment", magnitude::Time);
  const double dt = TimeIncrementFunction->EvaluateTimeConverted(0.0, 0.0, 0.0, 0, run);
  if (!(dt >= 1e-14))  // a not-a-number fails too
    FatalError("Too Small Time Increment found");
  // Both increments start equal, so the first step sees no change of increment.
  run.timeIncrement = run.previousIncrement = dt;
  run.startUpFlag = 1;
  run.step = 1;
  OutPut_Step = input.GiveInt("OutPut_Step");
  if (OutPut_Step < 1)
    FatalError("Wrong Output Steps");
  run.maxIterations = input.GiveInt("Max_Iterations");
  if (run.maxIterations < 1)
    FatalError("Max_Iterations must be >= 1");
  RefuseEndlessCount("Max_Iterations", run.maxIterations);
  run.iteration = 1;
  run.assemblingType = input.GiveIntMin("Assembling_Type", assembling::Nodal);
  Announce(run.assemblingType == assembling::Nodal ? "Running Nodal Integration Algorithm"
                                                   : "Running Elemental Integration Algorithm");
  if (input.HasWord("OutPut_Start")) {
    OutPut_Start = input.GiveInt("OutPut_Start");
    // A start beyond the end would suppress all results. With 200 steps a start of 500 becomes
    // 200, and WriteResults still writes the last step.
    if (OutPut_Start > run.numberOfSteps) {
      OutPut_Start = run.numberOfSteps;
      Warning(0, "Changed OutPut_Start to ", OutPut_Start);
    }
  }
  run.smoothField = input.HasWord("Smooth_Field");
  RestartFlag = input.HasWord("Restart");
  // A negative number is taken as 0.
  if (input.HasWord("Initial_Steps"))
    run.initialSteps = std::max(input.GiveInt("Initial_Steps"), 0);
  run.startUpControl = GiveStartUpControl(input.GiveWord("Start_Up_Control", ""));
  if (input.HasWord("OldLawOfTheWall"))
    WarnIgnored("OldLawOfTheWall no longer changes anything: ignored");
  run.giveWallLawForces = input.HasWord("GiveWallLawForces");
  run.backgroundMeshType = GiveBackgroundMeshType(input.GiveWord("Refine_Mesh", "None"));
  if (input.HasWord("NewRunVelocities")) {
    NewRunVelocities = input.GiveReaVec("NewRunVelocities", magnitude::None);
    // The smallest magnitude is tested, so a single level of zero refuses the whole vector.
    if (NewRunVelocities.MinAbs() < 1e-14)
      FatalError("Wrong definition of NewRunVelocities");
    StepsNewRunVelocities = input.GiveInt("StepsNewRunVelocities");
  }
  run.useTotalPressure = input.HasWord("Total_Pressure");
  run.floatabilityByDensity = input.HasWord("Floatability_By_Density");
}

void Problem::ReadPhysicalData()
{
  RunState& run = State;
  Input& input = *DataInput;
  // Null vectors of length 3 are set first, so that a case without Gravity can still be indexed by
  // component.
  run.gravity = ReaVec(3, 0.0);
  run.gravityDirection = ReaVec(3, 0.0);
  run.gravityNorm = 0.0;
  if (input.HasWord("Gravity")) {
    ReaVec g = input.GiveReaVec("Gravity", magnitude::Acceleration);
    if (g.Length() != 3)
      FatalError("Gravity must be three dimensional");
    // Components count from 1, so g[3] is the vertical one and normally negative.
    if (g[3] > 0)
      Warning(0, "Positive vertical gravity: Is this right?");
    run.gravity = g;
    run.gravityNorm = g.Norm();
    // A null vector keeps the null direction set above, which avoids a division by zero. Otherwise
    // the direction has length 1: gravity (0, 0, -9.81) has norm 9.81 and direction (0, 0, -1).
    if (run.gravityNorm < 1e-14) {
      Warning(0, "Null gravity vector found. Is it correct?");
    } else {
      run.gravityDirection = g;
      run.gravityDirection *= 1.0 / run.gravityNorm;
    }
  } else {
    Warning(0, "Gravity vector not defined. Taken null gravity vector");
  }
  if (run.spaceDimension == 2 && run.gravity[3] != 0.0)
    Warning(0, "Found OZ gravity in a 2D Problem. Is this correct?");
  run.pressureOrigin.Resize(0);
  run.pressureOriginGiven = 0;
  if (input.HasWord("Pres_Origin")) {
    ReaVec origin = input.GiveReaVec("Pres_Origin", magnitude::Length);
    if (origin.Length() != 3)
      FatalError("Origin of pressure must be three dimensional");
    run.pressureOrigin = origin;
    run.pressureOriginGiven = 1;
  }
  run.psedLength = input.GiveRealMin("Psed_Length", magnitude::Length, 1e-14);
}

void Problem::ReadResultsData()
{
  RunState& run = State;
  Input& input = *DataInput;
  // Without the card every result is written. With it, a result is written only if its word is
  // given, so a card with no such words turns off all that have one. Codes without a word are
  // skipped and keep 1.
  run.writeResultsFlags.fill(1);
  if (input.IsCard("WriteResultsData"))
    for (int k = 1; k <= 39; ++k)
      if (kResultWords[k])
        run.writeResultsFlags[static_cast<std::size_t>(k)] = input.HasWord(kResultWords[k]);
  run.postMode = 0;
  if (input.HasWord("Fluvane_PostMode")) {
    const std::string form = input.GiveWord("Fluvane_PostMode");
    // Any other word gives 0, the same as leaving Fluvane_PostMode out.
    run.postMode = SameWord(form, "AsciiZipped") ? 1 : SameWord(form, "Binary") ? 2 : 0;
  }
}

void Problem::ReadDomains()
{
  RunState& run = State;
  Input& input = *DataInput;
  input.ExpectCard("Nodes");
  const std::string unit = input.GiveWord("CoordinateUnits", "[m]");
  Message("Geometry Units for Fluvane are: ", unit);
  GeometryUnits = std::make_unique<Units>(unit, "[s]", "[Kg]", "[rad]", "[Gt]");
  run.geometryUnits = GeometryUnits.get();
  ReadDataNodes(input, GeometryNodes, InternalUnits->GiveConversionTo(*GeometryUnits, magnitude::Length), 3);
  const int n = GeometryNodes.Count();
  // Sized for the whole node list before the domains receive the addresses of these maps.
  for (IntVec* map : {&FluidGlobalToLocal, &SolidGlobalToLocal})
    map->Resize(n, 0);
  // The size follows from the node count, so the pool can only be made after the nodes are read:
  // 1000 nodes give 96000.
  Pool.emplace(96 * n);
  input.NextLine();
  if (input.HasWord("FluidDefinition")) {
    TimeTable timer("Reading Fluid");
    Fluid =
        std::make_unique<FluidDomain>(&GeometryNodes, &input, &FluidLocalToGlobal, &FluidGlobalToLocal, 1, 1, State);
    Fluid->SetInitialValues();
    // Read after the initial values, so that where both set a value the stored one stands. The
    // restart reader moves forward only through these calls, so fluid must come before solid, as
    // WriteRestart writes them.
    if (RestartFlag)
      Fluid->ReadRestart(*RestartInput, "Fluid");
    Fluid->ReadBoundaries(input);
    // Steps on to the next card for the tests below. Without a fluid the reader stays on its line,
    // which is then tested for SolidDefinition.
    input.NextLine();
    Fluid->InitialMeshDeformation();
  }
  if (input.HasWord("SolidDefinition")) {
    TimeTable timer("Reading Solid");
    Solid =
        std::make_unique<SolidDomain>(&GeometryNodes, &input, &SolidLocalToGlobal, &SolidGlobalToLocal, 2, 1, State);
    Solid->SetInitialValues();
    if (RestartFlag)
      Solid->ReadRestart(*RestartInput, "Solid");
    Solid->ReadBoundaries(input);
    input.NextLine();
  }
  if (!Fluid && !Solid)
    FatalError("Problem to be Solved not Defined");
  if (!input.HasWord("TotalDefinition"))
    FatalError("Wrong input file found. TotalDefinition is missing.");
  {
    TimeTable timer("Reading Total");
    // A domain that the case lacks is passed as null; the check above makes sure that at least one
    // exists.
    Total = std::make_unique<TotalDomain>(Fluid.get(), Solid.get(), &GeometryNodes, &input, State);
  }
  if (RestartFlag)
    RestartInput->ExpectCard("EndProblem");
}

void Problem::ReadRestartHeader()
{
  RunState& run = State;
  RestartInput = std::make_unique<Input>(Name + ".rst");
  RestartInput->ExpectCard("Problem");
  RestartInput->NextLine();
  const std::string rst = Name + ".rst";
  const int stored = RestartInput->GiveInt("Current_Step");
  if (stored < 0)
    FatalError("Wrong Current_Step ", stored, " found in restart file ", rst);
  // Read without a magnitude, because WriteRestart writes the time as it stands and a unit
  // conversion would change it.
  run.time = RestartInput->GiveReal("Total_Time", magnitude::None);
  // Written as a negated condition so that a not-a-number is refused along with negative and
  // infinite times.
  if (!(run.time >= 0.0 && std::isfinite(run.time)))
    FatalError("Wrong Total_Time ", run.time, " found in restart file ", rst);
  run.outputTime = OutputUnits->GiveConversionTo(*InternalUnits, magnitude::Time).Apply(run.time);
  // stored + 1 > Number_of_Steps, without passing the integer limit.
  if (stored >= run.numberOfSteps)
    FatalError("(Current_Step > Number_of_Steps) found in restart file. Increase Number_of_Steps to run a Restart.");
  // The run continues after the stored step. With 100 steps, a stored 99 leaves step 100 to
  // compute, while a stored 100 was refused above.
  run.step = stored + 1;
}

}  // namespace fluvane
