// Tool mode: small utilities run instead of an analysis.
#include <tcl.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "fluvane/domain/model/domain.h"
#include "fluvane/driver/problem.h"
#include "fluvane/driver/toolscan.h"
#include "fluvane/functions/checkcompiler.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/line.h"
#include "fluvane/input/number.h"
#include "fluvane/input/units.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error.h"
#include "ground/base/outputfile.h"
#include "platform/fatal/fatal.h"

namespace fluvane {

namespace {

// RunTool and the constructor compare these numbers with what GiveToolType returns. Their order
// matters as well: ReadsDataFile tests a range, so a new tool that needs a data file must fall
// between kSinkAndTrim and kWriteAverage.
enum ToolCode : int {
  kCheckUnits = 0,
  kCheckFunction = 1,
  kSinkAndTrim = 2,
  kInterpolateRst = 3,
  kCreateRst = 4,
  kWriteMesh = 5,
  kWriteBoundMesh = 6,
  kWriteAverage = 7,
  kTclScript = 8,
  kConvertUnits = 9
};

bool ReadsDataFile(int code)
{
  return code >= kSinkAndTrim && code <= kWriteAverage;
}

Units ToolUnits()
{
  return Units("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
}

int MagnitudeIndex(const Units& units, const std::string& name)
{
  for (int k = 0; k < magnitude::Count; ++k)
    if (SameWord(units.GiveMagnitude(k).name, name))
      return k;
  // FatalError does not return, which is why no value follows the loop.
  FatalError("Cannot find magnitude for: ", name, ".");
}

// Expects the unit text and then the name of a magnitude; the result of the check is the tool's
// result.
int CheckUnitsTool(const std::vector<std::string>& arguments)
{
  if (arguments.size() < 2)
    FatalError("Fluvane Tool Check_Units: Wrong argument found.");
  const Units units = ToolUnits();
  return units.CheckUnits(arguments[0], MagnitudeIndex(units, arguments[1]));
}

int CheckFunctionTool(const std::vector<std::string>& arguments)
{
  if (arguments.empty())
    FatalError("Fluvane Tool Check_Function: Wrong argument found.");
  const Line line(arguments[0], 1);
  CheckCompiler compiler;
  compiler.Compile(line.GiveFirstWord());
  return 1;
}

// Expects the value, two units and the name of a magnitude, in that order.
int ConvertUnitsTool(const std::vector<std::string>& arguments)
{
  if (arguments.size() < 4)
    FatalError("Fluvane Tool Convert_Units: Wrong argument found.");
  const int k = MagnitudeIndex(ToolUnits(), arguments[3]);
  const UnitConversion conversion = ConvertUnits(arguments[1], arguments[2], k);
  // A factor of 0 is taken as no conversion: nothing is printed and the tool gives 0.
  if (conversion.factor == 0.0)
    return 0;
  // The leading number, 0 without one; a number beyond double range is refused.
  const double value = std::strtod(arguments[0].c_str(), nullptr);
  // Also refuses "inf" and "nan", which strtod accepts as numbers.
  if (!std::isfinite(value))
    FatalError("Fluvane Tool Convert_Units: value ", arguments[0], " out of range");
  std::cout << conversion.Apply(value) << std::endl;
  return 1;
}

// "orandom n": "Devuelve n" as the interpreter's result.
int OrandomCmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])
{
  int n = 0;
  // objc counts the command word too, so 2 means one argument. With a null interpreter Tcl leaves
  // no message for a bad integer.
  if (objc != 2 || Tcl_GetIntFromObj(nullptr, objv[1], &n) != TCL_OK)
    return TCL_ERROR;
  std::string text = "Devuelve " + std::to_string(n);
  // TCL_VOLATILE makes Tcl take its own copy, needed because text ends with this function.
  Tcl_SetResult(interp, text.data(), TCL_VOLATILE);
  return TCL_OK;
}

int TclScriptTool()
{
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  Tcl_CreateObjCommand(interp, "orandom", OrandomCmd, nullptr, nullptr);
  // std::cout and Tcl's channel buffer separately. Flushing the one before the script and the
  // other after it keeps the output in order.
  std::cout.flush();
  const int status = Tcl_Eval(interp, "set a [orandom 2]; puts $a;");
  if (Tcl_Channel out = Tcl_GetStdChannel(TCL_STDOUT))
    Tcl_Flush(out);
  // The script ends with puts, whose result is empty, so success adds a blank line after "Devuelve
  // 2".
  if (status == TCL_OK)
    std::cout << Tcl_GetStringResult(interp) << std::endl;
  Tcl_DeleteInterp(interp);
  return 1;
}

// The node list of a raw data-file stream; owns its nodes.
struct ToolNodes : OwningPlex<Node> {
  ToolNodes() : OwningPlex(100, "All the Nodes") {}
};

}  // namespace

// Opens a data file just for the tools that read one; for the others DataInput stays null.
// ToolInput owns the file and DataInput points to the same object.
Problem::Problem(const std::string& name, const std::string& tool, RunState& run)
    : State(run), DataInput(nullptr), Name(name)
{
  if (!ReadsDataFile(GiveToolType(tool)))
    return;
  if (name.empty()) {
    std::cerr << "Option [ -name \"DataFileName\" ] required.\n";
    platform::EndFatal(1);
  }
  ToolInput = std::make_unique<Input>(name);
  DataInput = ToolInput.get();
}

int Problem::RunTool(const std::string& tool, const std::vector<std::string>& arguments)
{
  switch (GiveToolType(tool)) {
    case kCheckUnits:
      return CheckUnitsTool(arguments);
    case kCheckFunction:
      return CheckFunctionTool(arguments);
    case kSinkAndTrim:
      FatalError("Error: Tool ", tool, " not implemented");
    case kInterpolateRst:
    case kWriteMesh:
      WriteToolMeshes({"fluid", "solid"}, "Wrong node data in Write_Mesh tool");
      return 1;
    case kWriteBoundMesh:
      WriteToolMeshes({"body", "wbody", "frees", "flux"}, "Wrong node data in Write_BoundMesh tool");
      return 1;
    case kCreateRst:
      CreateRestartFromResults();
      return 1;
    case kWriteAverage:
      WriteAverages();
      return 1;
    case kTclScript:
      return TclScriptTool();
    default:
      return ConvertUnitsTool(arguments);
  }
}

// Reads the data file once from front to back: the nodes first, then the meshes that refer to
// them. A "type" whose word matches none of the kinds is passed over by the search for the next
// one.
void Problem::WriteToolMeshes(std::initializer_list<const char*> kinds, const char* noNodes)
{
  std::istream& stream = ToolInput->GiveStream();
  const std::string name = Name + ".out.msh";
  OutputFile file;
  if (!file.Open(name))
    FatalError("Error writing file ", name, " (", std::strerror(errno), ")");
  std::ostream& out = file.Out();
  if (!FindLineWith(stream, "nodes"))
    FatalError(noNodes);
  SkipToDigit(stream);
  ToolNodes nodes;
  ReadNodes(stream, nodes, 1.0, 3);
  while (FindLineWith(stream, "type")) {
    SkipToolSeparators(stream);
    std::string word;
    stream >> word;
    word = LowerWord(word);
    std::cout << word << std::endl;
    for (const char* kind : kinds)
      if (word.find(kind) != std::string::npos) {
        Mesh::ReadMeshFile(1, stream, nodes)->WritePostMesh(out, 1, 1, 1, 1);
        // "wbody" also contains "body". Without this break such a block would match twice, and the
        // second read would eat into the data after it.
        break;
      }
  }
  // Success is reported after the commit, so a failed write ends in the error instead.
  if (!file.Commit())
    FatalError("Error writing file ", name, " (", std::strerror(errno), ")");
  std::cout << "Success !!!" << std::endl;
}

void Problem::CreateRestartFromResults()
{
  // The model has to be read and initialised first, because the saved values are stored into the
  // fluid's vectors through its node numbering. They replace the initial values there.
  ReadData();
  ReadDomains();
  InitDomains();
  Input saved(Name + ".res.bak");
  ReadSavedResults(saved.GiveStream(), Fluid.get(), FluidGlobalToLocal, GeometryNodes.Last());
  RunState& run = State;
  // Step and time go back to 0 before the restart is written, so it carries the saved fields but
  // not their place in the old run.
  run.step = 0;
  run.time = 0.0;
  WriteRestart();
}

void Problem::WriteAverages()
{
  Warning(0, "Resuls are deleted. Need to be read from *.res.bak");
  // The averages need the nodes and lumped masses of an initialised fluid, so the model is set up
  // before the saved results are opened.
  ReadData();
  ReadDomains();
  InitDomains();
  Input saved(Name + ".res.bak");
  WriteSavedAverages(saved.GiveStream(), Fluid.get(), FluidGlobalToLocal, GeometryNodes.Last(), std::cout);
}

}  // namespace fluvane
