// res2vtk on the solvers' runs and the result writer's three forms, its
// files read back by an independent reader (VTK's own, Debian python3-vtk9,
// through tests/vtkread.py) and checked against the result files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2erun.h"

namespace {

namespace fs = e2e::fs;

constexpr char kPython[] = "/usr/bin/python3";
const std::string kRes2vtk = std::string(BIN_DIR) + "/res2vtk";
const std::string kReader = std::string(kPython) + " -W ignore " EXAMPLES_DIR "/../tests/vtkread.py ";
constexpr int kNoReader = 77;  // vtkread.py's exit code without a reader

// Whether a reader of VTK files is installed: VTK (python3-vtk9 or ParaView's
// python3-paraview) or meshio.
bool HaveVtk()
{
  return std::system((kReader + "reader >/dev/null 2>&1").c_str()) == 0;
}

// Runs the command in dir with its output in log; gives the exit code and
// shows the log when it is not 0.
int RunLogged(const fs::path& dir, const std::string& command, const char* log = "run.log")
{
  const int code = e2e::RunIn(dir, command + " >" + log + " 2>&1 </dev/null");
  if (code != 0)
    ADD_FAILURE() << command << ":\n" << e2e::ReadText(dir / log);
  return code;
}

// The tank at rest with its results in the given form, converted.
TEST(Res2Vtk, FluvaneTankInEveryForm)
{
  if (!HaveVtk())
    GTEST_SKIP() << "no reader of VTK files is installed";
  for (const char* form : {"Ascii", "AsciiZipped", "Binary"}) {
    SCOPED_TRACE(form);
    const fs::path dir = e2e::ScratchDir("res2vtk", std::string("tank_") + form);
    std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/tank/tank.dat");
    const std::string origin = "Pres_Origin 0 1 0 [m];";
    ASSERT_NE(data.find(origin), std::string::npos);
    data.replace(data.find(origin), origin.size(),
                 origin + "\nWriteResultsData Velocity Pressure TotalPressure Fluvane_PostMode " + form + ";");
    e2e::WriteText(dir / "tank.dat", data);
    const std::string fluvane = std::string(BIN_DIR) + "/fluvane -2D -name tank.dat";
    ASSERT_EQ(RunLogged(dir, fluvane), 0);
    ASSERT_EQ(RunLogged(dir, fluvane + " -tool Write_Mesh"), 0);
    ASSERT_EQ(RunLogged(dir, kRes2vtk + " tank.dat.res vtk"), 0);  // finds tank.dat.out.msh
    EXPECT_EQ(RunLogged(dir, kReader + "tank vtk/tank.dat.TURVEX.pvd", "tank.log"), 0);
    if (std::string(form) == "Ascii") {
      EXPECT_EQ(RunLogged(dir, kReader + "compare vtk/tank.dat.TURVEX.pvd tank.dat.res tank.dat.out.msh 1 60 121"), 0);
    }
  }
}

// Runs strakon -p -a on the example (its result form changed from text to
// binary when binary) in a fresh directory and converts its results into vtk/.
fs::path ConvertedStrakon(const std::string& name, bool binary)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", name + (binary ? "_binary" : "_text"));
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "strakon" / name / (name + ".dat"));
  const std::string ascii = "WriteAsciiResults\n";
  if (binary && data.find(ascii) != std::string::npos)
    data.erase(data.find(ascii), ascii.size());
  e2e::WriteText(dir / (name + ".dat"), data);
  EXPECT_EQ(RunLogged(dir, std::string(BIN_DIR) + "/strakon -p -a " + name + ".dat"), 0);
  EXPECT_EQ(RunLogged(dir, kRes2vtk + " " + name + ".moravel.res vtk"), 0);
  return dir;
}

// Mode shapes and a time history of beams (Gauss-point results as cell
// data), a plate of shell triangles (stress tensors on Gauss points) and
// hexahedra with nodal stresses, against the text result files.
TEST(Res2Vtk, StrakonModesBeamsShellsAndSolids)
{
  if (!HaveVtk())
    GTEST_SKIP() << "no reader of VTK files is installed";
  struct Case {
    const char* example;
    const char* collection;
    const char* nodes;
  };
  const Case cases[] = {{"modal", "_Vibration_modes", "1 6 11"},
                        {"modal", "Dynamic", "2 11"},
                        {"plate", "Estatic", "1 41 81"},
                        {"solid", "Estatic", "1 2 20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.collection);
    const fs::path dir = ConvertedStrakon(c.example, false);
    const std::string base = std::string(c.example) + ".moravel";
    EXPECT_EQ(RunLogged(dir, kReader + "compare vtk/" + base + "." + c.collection + ".pvd " + base + ".res " + base +
                                 ".msh " + c.nodes),
              0);
  }
}

// Binary results (Gauss-point rows held once per element) convert to what
// the text results of the same run give.
TEST(Res2Vtk, StrakonBinaryResultsLikeText)
{
  if (!HaveVtk())
    GTEST_SKIP() << "no reader of VTK files is installed";
  const fs::path text = ConvertedStrakon("modal", false);
  const fs::path binary = ConvertedStrakon("modal", true);
  EXPECT_NE(e2e::ReadText(binary / "modal.moravel.res").substr(0, 2), "Vi");  // not text
  for (const char* collection : {"Dynamic", "_Vibration_modes"}) {
    const std::string pvd = std::string("/vtk/modal.moravel.") + collection + ".pvd";
    EXPECT_EQ(RunLogged(binary, kReader + "same '" + text.string() + pvd + "' '" + binary.string() + pvd + "'"), 0);
  }
}

// The result writer's demonstration file (mesh and results in one file) in
// its three forms.
TEST(Res2Vtk, ResultWriterForms)
{
  if (!HaveVtk())
    GTEST_SKIP() << "no reader of VTK files is installed";
  const fs::path dir = e2e::ScratchDir("res2vtk", "forms");
  ASSERT_EQ(RunLogged(dir, std::string(HARNESS_DIR) + "/postfile_demo"), 0);
  for (const char* form : {"ascii", "zipped", "binary"}) {
    SCOPED_TRACE(form);
    const std::string base = std::string("demo.") + form;
    ASSERT_EQ(RunLogged(dir, kRes2vtk + " " + base + ".res vtk"), 0);
    EXPECT_EQ(RunLogged(dir, kReader + "demo vtk/" + base + ".Demo.0000.vtu"), 0);
  }
}

// Every element layout the solvers write lands in VTK's node order.
TEST(Res2Vtk, ElementLayoutsInVtkOrder)
{
  if (!HaveVtk())
    GTEST_SKIP() << "no reader of VTK files is installed";
  const fs::path dir = e2e::ScratchDir("res2vtk", "layouts");
  const int code = e2e::RunIn(dir, kReader + "layouts " + kRes2vtk + " . >run.log 2>&1 </dev/null");
  if (code == kNoReader)
    GTEST_SKIP() << "VTK's parametric coordinates need VTK, and meshio reads the files";
  EXPECT_EQ(code, 0) << e2e::ReadText(dir / "run.log");
}

// The command line: usage, a missing mesh, unreadable or mismatched input.
TEST(Res2Vtk, CommandLineAndBadInput)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "command_line");
  e2e::WriteText(dir / "alone.res",
                 "Vistrel Post Results File 1.0\nResult \"T\" \"A\" 1 Scalar OnNodes\nValues\n1 2\nEnd Values\n");
  e2e::WriteText(dir / "other.msh",
                 "MESH    dimension = 3 ElemType Linear  Nnode = 2\nCoordinates\n5 0 0 0\n6 1 0 0\nend coordinates\n"
                 "Elements\n1 5 6\nend elements\n");
  e2e::WriteText(dir / "prism.msh", "MESH dimension 3 ElemType Prisma Nnode 7\nCoordinates\nend coordinates\n");
  e2e::WriteText(dir / "broken.res", "Vistrel Post Results File 1.0\nResult \"T\" \"A\" 1 Tensor OnNodes\n");
  struct Case {
    const char* args;
    int code;
    const char* out;  // found in the standard output and error
  };
  const Case cases[] = {
      {"--help", 0, "usage: res2vtk RESULTS [MESH] OUTDIR"},
      {"", 1, "usage: res2vtk"},
      {"a b c d", 1, "usage: res2vtk"},
      {"missing.res vtk", 1, "res2vtk: cannot open missing.res"},
      {"alone.res vtk", 1, "holds no mesh and no alone.msh or alone.out.msh lies beside it"},
      {"alone.res other.msh vtk", 1, "res2vtk: result \"T\" names node 1, which the mesh lacks"},
      {"prism.msh vtk", 1, "res2vtk: no VTK cell for the 7-node Prisma"},
      {"broken.res other.msh vtk", 1, "unknown result type \"Tensor\" at line 2"},
      {"other.msh vtk", 0, "vtk/other.vtu"},
  };
  for (const Case& c : cases) {
    const int code = e2e::RunIn(dir, kRes2vtk + " " + c.args + " >out.txt 2>&1");
    const std::string out = e2e::ReadText(dir / "out.txt");
    EXPECT_EQ(code, c.code) << c.args << ": " << out;
    EXPECT_NE(out.find(c.out), std::string::npos) << c.args << ": " << out;
  }
  EXPECT_FALSE(fs::exists(dir / "vtk" / "alone.A.pvd"));
}

}  // namespace
