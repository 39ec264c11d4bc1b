// fluvane: the flow solver. Reads the command line, names the logs, opens
// the coupling connection when asked, and runs one analysis or one tool.
#include <strings.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coupling/coupling.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/caselock.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/threads.h"
#include "platform/fatal/fatal.h"

namespace {

using namespace fluvane;

// The defaults describe a run with no options: 2D, full messages, no coupling. The two optionals
// select the mode in main: a tool wins over an analysis, and with neither set main prints the
// usage line and exits with 1.
struct CommandLine {
  int dimension = 2;
  int verbosity = 0;
  bool timeTableOff = false;
  int couplingMode = 0;  // 1 TCP, 2 DDE
  int port = 0, timeout = 0;
  std::optional<std::string> name, tool;
  std::vector<std::string> toolArguments;
  std::vector<std::string> ignored;  // arguments that are no option
};

// Letter case is ignored, so "-3d" selects 3D just as "-3D" does.
bool Is(const char* argument, const char* option)
{
  return strcasecmp(argument, option) == 0;
}

// The exit code when the command line ends the process, else nothing.
std::optional<int> ReadCommandLine(int argc, char** argv, CommandLine& line)
{
  // An option that takes arguments advances i itself past each one, so the loop's own increment
  // lands on the next option.
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool last = i + 1 >= argc;
    if (Is(a, "-3D")) {
      line.dimension = 3;
    } else if (Is(a, "-2D")) {
      line.dimension = 2;
    } else if (Is(a, "-name")) {
      if (last) {
        std::cerr << "Flag [ -name ] needs one argument \n";
        return 1;
      }
      line.name = argv[++i];
    } else if (Is(a, "-tool")) {
      if (last) {
        std::cerr << "Flag [ -tool ] needs one argument \n";
        return 1;
      }
      line.tool = argv[++i];
      // i already stands on the tool's name. For "fluvane -tool Check_Units a b", argc is 5 and i
      // is 2, so the range from argv + 3 to argv + 5 gives "a" and "b". The break keeps the tool's
      // arguments from being read as options of the solver, even those that look like them.
      line.toolArguments.assign(argv + i + 1, argv + argc);
      break;
    } else if (Is(a, "-verbose")) {
      if (last) {
        std::cerr << "Option [ -verbose ] needs one argument \n";
        return 1;
      }
      const char* level = argv[++i];
      // A higher number means fewer messages. A word other than these two is consumed as the level
      // but leaves the verbosity as it was.
      if (Is(level, "none"))
        line.verbosity = 2;
      else if (Is(level, "some"))
        line.verbosity = 1;
    } else if (Is(a, "-no_timetable")) {
      line.timeTableOff = true;
    } else if (Is(a, "-coupling") || Is(a, "-comm_dde")) {
      const bool dde = Is(a, "-comm_dde");
      const char* option = dde ? "-comm_dde" : "-coupling";
      const char* cannot = dde ? "Cannot initialise DDE communication.\n" : "Cannot initialise Brickor coupling.\n";
      // Both i + 1 and i + 2 must be valid indices. With the option at i = 1, argc = 4 passes (3 <
      // 4) and argc = 3 is refused.
      if (i + 2 >= argc) {
        std::cerr << "Option [ " << option << " ] needs two arguments (port & timeout) \n";
        return 2;
      }
      line.couplingMode = dde ? 2 : 1;
      // Text without leading digits converts to 0, so the range checks below refuse it along with
      // numbers that are too small.
      line.port = std::atoi(argv[++i]);
      line.timeout = std::atoi(argv[++i]);
      if (line.port < 1000) {
        std::cerr << cannot << "Wrong port ( <1000 ) given.";
        return 2;
      }
      if (line.timeout < 100) {
        std::cerr << cannot << "Wrong timeout ( <100 ) given.";
        return 2;
      }
    } else {
      // Kept instead of reported, because the logs are not named yet; main turns these into
      // warnings after ErrorInit.
      line.ignored.emplace_back(a);
    }
  }
  return std::nullopt;
}

// Runs after ErrorInit, so a failure is reported once the logs are named. In mode 0 neither branch
// is taken and status stays 0; only -1 stops the program.
void StartCoupling(const CommandLine& line)
{
  char error[kCouplingErrorSize] = {};
  int status = 0;
  if (line.couplingMode == 2) {
    std::cout << "Initialising DDE coupling" << std::endl;
    status = InitCouplingLibraryDDE(line.port, 0, line.timeout, error);
  } else if (line.couplingMode == 1) {
    std::cout << "Initialising coupling" << std::endl;
    status = InitCouplingLibrary(line.port, line.timeout, error);
  }
  if (status == -1)
    FatalError(std::string(error));
}

void WriteUsage(std::ostream& out, const char* program)
{
  out << "Use: " << program << " [ -2D ] [ -3D ] [ -name \"DataFileName\" ] "
      << "[ -tool \"Args\" ] [ -verbose [none/some] ] [ -coupling \"port\" \"timeout\" ] "
         "[ -comm_dde \"port\" ] [ -no_timetable ] \n";
}

// --help: the usage line and what each option does, on the standard output.
void WriteHelp(const char* program)
{
  WriteUsage(std::cout, program);
  std::cout << "\n"
               "  -2D, -3D            space dimension of the meshes (default 2D)\n"
               "  -name FILE          run the analysis of the data file FILE; every output is named\n"
               "                      FILE followed by its extension (.res .rst .for .mov .war .err .tim\n"
               "                      .skon.res .skon.msh .sat)\n"
               "  -tool NAME ARGS     run one tool instead of an analysis: Convert_Units, Check_Units,\n"
               "                      Check_Function, TCL_Script, Write_Mesh, Write_BoundMesh, Create_Rst,\n"
               "                      Write_Average, ... (letter case ignored); every argument after NAME\n"
               "                      is the tool's, so -name goes before -tool\n"
               "  -verbose some|none  some: no progress messages in FILE.war and a shorter step line\n"
               "                      (below); none: no warnings and no step line either\n"
               "  -coupling PORT TIMEOUT  exchange data with strakon or a peer over TCP (port >= 1000,\n"
               "                      time-out >= 100 ms)\n"
               "  -comm_dde PORT TIMEOUT  the same over DDE\n"
               "  -no_timetable       write no .tim file of CPU times\n"
               "  --help              this text\n"
               "\n"
               "After its own lines each step prints one line: the step out of the total, the iterations\n"
               "of the coupled loop and of each linear solve, and the elapsed and estimated remaining\n"
               "wall time.\n"
               "Exit codes: 0 normal end, 1 usage text or error (message in FILE.err), 2 refused\n"
               "coupling option.\n"
               "Example: fluvane -2D -name tank.dat\n";
}

}  // namespace

int main(int argc, char** argv)
{
  // Recognised only as the sole argument and in this exact case; beside other arguments it goes
  // through ReadCommandLine like any other word.
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    WriteHelp(argv[0]);
    return 0;
  }
  platform::InstallOutOfMemoryReport([] { FatalError("No more memory available."); });
  ConfigureThreads(argv);
  CommandLine line;
  if (const std::optional<int> code = ReadCommandLine(argc, argv, line))
    return *code;
  // A reference to the shared state, not a copy. The dimension and coupling mode are set here
  // before a Problem is built on it.
  RunState& run = ProgramRunState();
  run.spaceDimension = line.dimension;
  run.couplingMode = line.couplingMode;
  SetVerbosity(line.verbosity);
  TimeTable::SetOff(line.timeTableOff);
  if (!line.tool && !line.name) {
    WriteUsage(std::cerr, argv[0]);
    return 1;
  }
  // One analysis per case at a time: before the logs are named, so that a
  // refused second run reports on standard error and touches none of the
  // case's files.
  if (!line.tool && LockCase(*line.name + ".lock") == CaseLockState::Held)
    FatalError("Another run holds the case ", *line.name, " (", *line.name, ".lock): stopped");
  // An analysis gets here only if no other run was found holding the case, so the temporaries of a
  // run still working are not removed.
  if (line.name)
    RemoveKilledRunsTemporaries(*line.name);
  // A tool may run without -name; the null pointer then tells ErrorInit that there is no case
  // name.
  ErrorInit(line.name ? line.name->c_str() : nullptr);
  std::vector<std::string> ignored;
  for (const std::string& argument : line.ignored)
    ignored.push_back("Argument \"" + argument + "\" is no option of fluvane: ignored");
  StartCoupling(line);
  if (line.tool) {
    for (const std::string& text : ignored)
      WarnIgnored(text);
    // Optional because the timer is named after the case, which a tool may lack. Declared before
    // the problem, so it is destroyed after it.
    std::optional<TimeTable> timer;
    if (line.name)
      timer.emplace(line.name->c_str());
    Problem problem(line.name.value_or(""), *line.tool, run);
    problem.RunTool(*line.tool, line.toolArguments);
  } else {
    // The problem keeps to this order of declaration: it is given a pointer to input, and being
    // declared last it is destroyed first, while input and timer still exist.
    Input input(*line.name);
    TimeTable timer(line.name->c_str());
    Problem problem(&input, *line.name, run);
    // Handed over before Run, since the analysis path does not call WarnIgnored here as the tool
    // path does.
    problem.IgnoredWords = std::move(ignored);
    problem.Run();
  }
  // The problem, timer and input belong to the blocks above, so their destructors have finished
  // before the error logs are ended.
  ErrorEnd();
  return 0;
}
