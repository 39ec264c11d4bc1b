// res2vtk on the solvers' runs and the result writer's three forms, its
// files read back by an independent reader (VTK's own, Debian python3-vtk9,
// through tests/vtkread.py) and checked against the result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ground/base/outputfile.h"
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

// The text results with the units cut from strakon's result names, as the
// converter names its arrays ("Displacements (m)" becomes "Displacements").
void WriteWithoutUnits(const fs::path& from, const fs::path& to)
{
  static constexpr std::string_view kResult = "Result \"";
  std::string text;
  for (std::string line : e2e::Lines(e2e::ReadText(from))) {
    const std::size_t close = line.starts_with(kResult) ? line.find('"', kResult.size()) : std::string::npos;
    const std::size_t open = close == std::string::npos ? close : line.rfind(" (", close);
    if (open != std::string::npos && open >= kResult.size() && line[close - 1] == ')')
      line.erase(open, close - open);
    text += line + "\n";
  }
  e2e::WriteText(to, text);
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
    WriteWithoutUnits(dir / (base + ".res"), dir / "nounits.res");
    EXPECT_EQ(RunLogged(dir, kReader + "compare vtk/" + base + "." + c.collection + ".pvd nounits.res " + base +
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
    EXPECT_EQ(RunLogged(dir, kReader + "demo vtk/" + base + ".Demo.1/" + base + ".Demo.0000.vtu"), 0);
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

// The command line: usage, a missing mesh, unreadable, empty, swapped or
// mismatched input.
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
  e2e::WriteText(dir / "empty.res", "");
  e2e::WriteText(dir / "empty.msh", "");
  fs::create_directories(dir / "folder.res");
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
      {"empty.msh vtk", 1, "res2vtk: empty.msh holds neither results nor a mesh"},
      {"empty.res other.msh vtk", 1, "res2vtk: empty.res holds no results"},
      {"alone.res empty.msh vtk", 1, "res2vtk: empty.msh holds no mesh"},
      {"other.msh alone.res vtk", 1,
       "res2vtk: other.msh is a mesh and alone.res holds results: give the results first (res2vtk RESULTS MESH "
       "OUTDIR)"},
      {"folder.res other.msh vtk", 1, "res2vtk: folder.res is a directory"},
  };
  for (const Case& c : cases) {
    const int code = e2e::RunIn(dir, kRes2vtk + " " + c.args + " >out.txt 2>&1");
    const std::string out = e2e::ReadText(dir / "out.txt");
    EXPECT_EQ(code, c.code) << c.args << ": " << out;
    EXPECT_NE(out.find(c.out), std::string::npos) << c.args << ": " << out;
  }
  EXPECT_FALSE(fs::exists(dir / "vtk" / "alone.A.pvd"));
}

// Out of memory (a small gzip file of 200 MB of text, under a 150 MB
// address-space limit) in res2vtk's own words.
TEST(Res2Vtk, OutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
#else
  const fs::path dir = e2e::ScratchDir("res2vtk", "memory");
  ASSERT_EQ(e2e::RunIn(dir, "head -c 200000000 /dev/zero | gzip -1 >big.res"), 0);
  EXPECT_EQ(e2e::RunIn(dir, "ulimit -v 150000 && " + kRes2vtk + " big.res vtk >out.txt 2>&1"), 1);
  EXPECT_EQ(e2e::ReadText(dir / "out.txt"), "res2vtk: not enough memory to convert big.res\n");
#endif
}

// A mesh of two bars and the results "T" of an analysis "A" at the steps,
// each value the step plus the node's tenth.
void WriteBarsRun(const fs::path& dir, const std::vector<int>& steps, const std::string& results = "r.res")
{
  e2e::WriteText(dir / "m.msh",
                 "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\n"
                 "end coordinates\nElements\n1 1 2\n2 2 3\nend elements\n");
  std::string text = "Vistrel Post Results File 1.0\n";
  for (const int step : steps) {
    text += "Result \"T\" \"A\" " + std::to_string(step) + " Scalar OnNodes\nValues\n";
    for (int node = 1; node <= 3; ++node)
      text += std::to_string(node) + " " + std::to_string(step + 0.1 * node) + "\n";
    text += "End Values\n";
  }
  e2e::WriteText(dir / results, text);
}

// The files under the directory with their bytes, by path relative to it.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
    files[fs::relative(entry.path(), dir).string()] = entry.is_regular_file() ? e2e::ReadText(entry.path()) : "/";
  return files;
}

// The .pvd's members; empty when one of them is missing or not a whole .vtu.
std::vector<std::string> WholeMembers(const fs::path& pvd)
{
  std::vector<std::string> members;
  const std::string text = e2e::ReadText(pvd);
  for (std::size_t at = text.find("file=\""); at != std::string::npos; at = text.find("file=\"", at)) {
    at += 6;
    members.push_back(text.substr(at, text.find('"', at) - at));
    if (!e2e::ReadText(pvd.parent_path() / members.back()).ends_with("</VTKFile>\n"))
      return {};
  }
  return members;
}

// Killed at any point of a reconversion, the output directory holds the
// earlier collection as it was; the next conversion writes the new one whole
// and clears the rest.
TEST(Res2Vtk, KilledReconversionKeepsTheEarlierCollection)
{
  const fs::path reference = e2e::ScratchDir("res2vtk", "kill_reference");
  WriteBarsRun(reference, {1, 2, 3, 4, 5});
  ASSERT_EQ(RunLogged(reference, kRes2vtk + " r.res m.msh vtk"), 0);
  std::size_t bytes = 0;  // of the new collection, all written under temporary names
  for (const auto& [name, text] : Snapshot(reference / "vtk"))
    bytes += text == "/" ? 0 : text.size();
  for (const std::size_t after : {std::size_t{0}, std::size_t{700}, bytes / 2, bytes - 200, bytes - 1}) {
    SCOPED_TRACE(std::to_string(after) + " of " + std::to_string(bytes) + " bytes");
    const fs::path dir = e2e::ScratchDir("res2vtk", "killed_" + std::to_string(after));
    WriteBarsRun(dir, {1, 2});
    ASSERT_EQ(RunLogged(dir, kRes2vtk + " r.res m.msh vtk"), 0);
    const std::map<std::string, std::string> earlier = Snapshot(dir / "vtk");
    WriteBarsRun(dir, {1, 2, 3, 4, 5});
    EXPECT_NE(e2e::RunIn(dir, e2e::KillWrite(".tmp", after) + kRes2vtk + " r.res m.msh vtk >out.txt 2>&1"), 0);
    const std::map<std::string, std::string> left = Snapshot(dir / "vtk");
    for (const auto& [name, text] : earlier) {
      const auto found = left.find(name);
      EXPECT_TRUE(found != left.end() && found->second == text) << name;
    }
    EXPECT_EQ(WholeMembers(dir / "vtk" / "r.A.pvd").size(), 2u);
    ASSERT_EQ(RunLogged(dir, kRes2vtk + " r.res m.msh vtk"), 0);
    EXPECT_EQ(WholeMembers(dir / "vtk" / "r.A.pvd").size(), 5u);
    std::size_t files = 0;
    for (const auto& [name, text] : Snapshot(dir / "vtk"))
      files += text == "/" ? 0 : 1;
    EXPECT_EQ(files, 6u);  // the .pvd and its members, nothing else
  }
}

// A reconversion puts its members and their directory on the disk before
// its .pvd replaces the earlier one, syncs the .pvd before the rename and
// the directory after it; a first conversion, replacing nothing, syncs
// nothing.
TEST(Res2Vtk, ReconversionSyncsBeforeItReplaces)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "sync");
  WriteBarsRun(dir, {1, 2});
  ASSERT_EQ(RunLogged(dir, e2e::SyncLog(dir / "first.log") + kRes2vtk + " r.res m.msh vtk"), 0);
  EXPECT_EQ(e2e::ReadText(dir / "first.log").find("fsync"), std::string::npos) << e2e::ReadText(dir / "first.log");
  WriteBarsRun(dir, {1, 2, 3});
  ASSERT_EQ(RunLogged(dir, e2e::SyncLog(dir / "second.log") + kRes2vtk + " r.res m.msh vtk"), 0);
  const std::vector<std::string> log = e2e::Lines(e2e::ReadText(dir / "second.log"));
  // The first line that holds the text, or is it when whole.
  const auto at = [&log](const std::string& text, bool whole = false) {
    const auto found = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
      return whole ? line == text : line.find(text) != std::string::npos;
    });
    return static_cast<std::size_t>(found - log.begin());
  };
  const std::string out = fs::canonical(dir / "vtk").string();
  const std::size_t renamed = at("rename vtk/r.A.pvd", true);
  ASSERT_LT(renamed, log.size()) << e2e::ReadText(dir / "second.log");
  for (const char* member : {"/r.A.2/r.A.0000.vtu", "/r.A.2/r.A.0002.vtu"})
    EXPECT_LT(at("fsync " + out + member, true), renamed) << member;
  EXPECT_LT(at("fsync " + out + "/r.A.2", true), renamed);
  EXPECT_LT(at("fsync " + out + "/.r.A.pvd."), renamed);
  ASSERT_LT(renamed + 1, log.size());
  EXPECT_EQ(log[renamed + 1], "fsync " + out);
}

// No write follows a link planted at an output's final name or at the name a
// member's directory would take, and no sweep of killed runs removes or
// follows a link planted at a temporary name of the writer's form (a run
// that is gone); two conversions into one directory at once: the second is
// refused.
TEST(Res2Vtk, PlantedLinksAndTheDirectoryLock)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "links");
  WriteBarsRun(dir, {1, 2});
  fs::create_directories(dir / "vtk");
  fs::create_directories(dir / "victims");
  e2e::WriteText(dir / "victim", "victim\n");
  const pid_t gone = 999999999;
  std::vector<std::string> planted;
  for (const char* name : {"m.vtu", "r.A.pvd"}) {
    fs::create_symlink("../victim", dir / "vtk" / name);
    planted.push_back(fluvane::TemporaryName((dir / "vtk" / name).string(), gone));
    fs::create_symlink("../victim", planted.back());
  }
  fs::create_directory_symlink("../victims", dir / "vtk" / "r.A.1");
  ASSERT_EQ(RunLogged(dir, kRes2vtk + " m.msh vtk"), 0);
  ASSERT_EQ(RunLogged(dir, kRes2vtk + " r.res m.msh vtk"), 0);
  EXPECT_EQ(e2e::ReadText(dir / "victim"), "victim\n");
  EXPECT_TRUE(fs::is_empty(dir / "victims"));
  for (const char* name : {"m.vtu", "r.A.pvd"})
    EXPECT_FALSE(fs::is_symlink(dir / "vtk" / name)) << name;
  for (const std::string& link : planted)
    EXPECT_TRUE(fs::is_symlink(link)) << link;
  EXPECT_EQ(WholeMembers(dir / "vtk" / "r.A.pvd").size(), 2u);
  EXPECT_TRUE(fs::is_symlink(dir / "vtk" / "r.A.1"));  // not ours: left alone

  // Another process holding the directory's lock (flock(1) takes it as the
  // solvers' case lock does) while res2vtk runs.
  EXPECT_EQ(e2e::RunIn(dir, "flock vtk/res2vtk.lock " + kRes2vtk + " r.res m.msh vtk >held.txt 2>&1"), 1);
  EXPECT_NE(e2e::ReadText(dir / "held.txt").find("res2vtk: another conversion holds vtk (vtk/res2vtk.lock): stopped"),
            std::string::npos)
      << e2e::ReadText(dir / "held.txt");
}

// A reconversion gives its members and their directory the earlier ones'
// permission bits (0600 in 0700 stays so under a umask of 022); on a full
// disk it says so, the earlier collection kept.
TEST(Res2Vtk, ReconversionKeepsTheModesAndTellsAFullDisk)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "modes");
  WriteBarsRun(dir, {1, 2});
  ASSERT_EQ(RunLogged(dir, "umask 022; " + kRes2vtk + " r.res m.msh vtk"), 0);
  const std::vector<std::string> first = WholeMembers(dir / "vtk" / "r.A.pvd");
  ASSERT_EQ(first.size(), 2u);
  for (const std::string& member : first)
    fs::permissions(dir / "vtk" / member, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions((dir / "vtk" / first[0]).parent_path(), fs::perms::owner_all);
  WriteBarsRun(dir, {1, 2, 3});
  ASSERT_EQ(RunLogged(dir, "umask 022; " + kRes2vtk + " r.res m.msh vtk"), 0);
  const std::vector<std::string> second = WholeMembers(dir / "vtk" / "r.A.pvd");
  ASSERT_EQ(second.size(), 3u);
  for (const std::string& member : second)
    EXPECT_EQ(fs::status(dir / "vtk" / member).permissions(), fs::perms::owner_read | fs::perms::owner_write) << member;
  EXPECT_EQ(fs::status((dir / "vtk" / second[0]).parent_path()).permissions(), fs::perms::owner_all);

  const std::map<std::string, std::string> earlier = Snapshot(dir / "vtk");
  WriteBarsRun(dir, {1, 2, 3, 4});
  EXPECT_EQ(e2e::RunIn(dir, e2e::FullDisk(".vtu") + kRes2vtk + " r.res m.msh vtk >out.txt 2>&1"), 1);
  EXPECT_NE(e2e::ReadText(dir / "out.txt").find("No space left on device"), std::string::npos)
      << e2e::ReadText(dir / "out.txt");
  EXPECT_EQ(Snapshot(dir / "vtk"), earlier);
}

// A reconversion killed just before or just after each of its renames (each
// member's, then the .pvd's): the .pvd in place, the earlier or the new,
// names a members' folder with the earlier folder's bits (0750 under a umask
// of 022, where a new folder would be 0755).
TEST(Res2Vtk, KilledAroundItsRenamesKeepsTheFolderBits)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "killed_bits");
  WriteBarsRun(dir, {1, 2});
  const std::string convert = kRes2vtk + " r.res m.msh vtk >out.txt 2>&1";
  ASSERT_EQ(RunLogged(dir, "umask 022; " + kRes2vtk + " r.res m.msh vtk"), 0);
  constexpr fs::perms kEarlier = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions((dir / "vtk" / WholeMembers(dir / "vtk" / "r.A.pvd").at(0)).parent_path(), kEarlier);
  WriteBarsRun(dir, {1, 2, 3});
  int kills = 0;
  bool finished = false;
  for (int rename = 1; !finished && rename < 20; ++rename) {
    for (const bool after : {false, true}) {
      SCOPED_TRACE((after ? "after rename " : "at rename ") + std::to_string(rename));
      const std::string hook = after ? e2e::KillAfterRename(rename) : e2e::KillAtRename(rename, true);
      finished = e2e::RunIn(dir, "umask 022; " + hook + convert) == 0;
      kills += finished ? 0 : 1;
      const std::vector<std::string> members = WholeMembers(dir / "vtk" / "r.A.pvd");
      ASSERT_FALSE(members.empty());
      EXPECT_EQ(fs::status((dir / "vtk" / members[0]).parent_path()).permissions(), kEarlier) << members[0];
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(kills, 7);  // before and after the three members' renames and the .pvd's
}

// A reconversion by the owner of a collection whose members' folder is
// read-only (0555, an archived result): the new collection takes its place,
// its folder 0555 as well, the earlier one gone. An output folder the user
// may not write (0555) refuses the next one, the collection kept whole. Run
// as another user than root (as CI runs), so that the permissions bind.
TEST(Res2Vtk, ReconversionOverAReadOnlyCollection)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "read_only");
  WriteBarsRun(dir, {1, 2});
  const std::string user = geteuid() == 0 ? e2e::AsNobody() : "";
  ASSERT_EQ(e2e::RunIn(dir, geteuid() == 0 ? "chown -R 65534:65534 ." : "true"), 0);
  ASSERT_EQ(RunLogged(dir, user + kRes2vtk + " r.res m.msh vtk"), 0);
  ASSERT_EQ(WholeMembers(dir / "vtk" / "r.A.pvd").size(), 2u);
  fs::permissions(dir / "vtk" / "r.A.1", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::perms readOnly = fs::status(dir / "vtk" / "r.A.1").permissions();
  WriteBarsRun(dir, {1, 2, 3});
  ASSERT_EQ(RunLogged(dir, user + kRes2vtk + " r.res m.msh vtk"), 0);
  const std::vector<std::string> members = WholeMembers(dir / "vtk" / "r.A.pvd");
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0], "r.A.2/r.A.0000.vtu");
  EXPECT_EQ(fs::status(dir / "vtk" / "r.A.2").permissions(), readOnly);
  EXPECT_FALSE(fs::exists(dir / "vtk" / "r.A.1"));

  fs::permissions(dir / "vtk", readOnly);
  const std::map<std::string, std::string> earlier = Snapshot(dir / "vtk");
  WriteBarsRun(dir, {1, 2, 3, 4});
  EXPECT_EQ(e2e::RunIn(dir, user + kRes2vtk + " r.res m.msh vtk >out.txt 2>&1"), 1);
  EXPECT_NE(e2e::ReadText(dir / "out.txt").find("Permission denied"), std::string::npos)
      << e2e::ReadText(dir / "out.txt");
  EXPECT_EQ(Snapshot(dir / "vtk"), earlier);
  fs::permissions(dir / "vtk", fs::perms::owner_all);
}

// A lock that cannot be taken (a link at its name, dangling, or a directory
// there) stops the conversion before it writes anything.
TEST(Res2Vtk, StopsWithoutItsLock)
{
  struct Case {
    const char* name;
    void (*plant)(const fs::path& lock);
    const char* reason;
  };
  const Case cases[] = {
      {"link", [](const fs::path& lock) { fs::create_symlink("../made", lock); }, "(a link, never followed)"},
      {"directory", [](const fs::path& lock) { fs::create_directory(lock); }, "(Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = e2e::ScratchDir("res2vtk", std::string("lock_") + c.name);
    WriteBarsRun(dir, {1, 2});
    fs::create_directories(dir / "vtk");
    c.plant(dir / "vtk" / "res2vtk.lock");
    EXPECT_EQ(e2e::RunIn(dir, kRes2vtk + " r.res m.msh vtk >out.txt 2>&1"), 1);
    EXPECT_EQ(e2e::ReadText(dir / "out.txt"),
              std::string("res2vtk: cannot take the lock vtk/res2vtk.lock ") + c.reason + ": stopped\n");
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "vtk"))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"res2vtk.lock"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "made")));
  }
}

// A reconversion removes only what the earlier one wrote: a folder of the
// user's named as a members' folder keeps every file, and so does the
// earlier members' folder moved elsewhere and linked back.
TEST(Res2Vtk, ReconversionKeepsWhatItDidNotWrite)
{
  const fs::path dir = e2e::ScratchDir("res2vtk", "users_files");
  WriteBarsRun(dir, {1, 2});
  ASSERT_EQ(RunLogged(dir, kRes2vtk + " r.res m.msh vtk"), 0);
  fs::create_directories(dir / "vtk/r.A.2023");
  for (const char* file : {"r.A.notes.txt", "r.A.0000.vtu", "README"})
    e2e::WriteText(dir / "vtk/r.A.2023" / file, "the user's\n");
  fs::rename(dir / "vtk/r.A.1", dir / "moved");
  fs::create_directory_symlink("../moved", dir / "vtk/r.A.1");
  const std::map<std::string, std::string> users = Snapshot(dir / "vtk/r.A.2023");
  const std::map<std::string, std::string> moved = Snapshot(dir / "moved");
  WriteBarsRun(dir, {1, 2, 3});
  ASSERT_EQ(RunLogged(dir, kRes2vtk + " r.res m.msh vtk"), 0);
  EXPECT_EQ(WholeMembers(dir / "vtk/r.A.pvd").size(), 3u);
  EXPECT_EQ(Snapshot(dir / "vtk/r.A.2023"), users);
  EXPECT_EQ(Snapshot(dir / "moved"), moved);
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(fs::is_symlink(dir / "vtk/r.A.1"));
}

// A dump of a collection through VTK's own XML parser and reader, as
// ParaView reads it: per member its time, field data and point arrays.
constexpr char kPvdDump[] = R"(import os, sys
from vtkmodules.vtkIOXMLParser import vtkXMLDataParser
from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
parser = vtkXMLDataParser()
parser.SetFileName(sys.argv[1])
if not parser.Parse():
    sys.exit("VTK cannot parse " + sys.argv[1])
sets = parser.GetRootElement().FindNestedElementWithName("Collection")
for i in range(sets.GetNumberOfNestedElements()):
    d = sets.GetNestedElement(i)
    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(os.path.join(os.path.dirname(sys.argv[1]), d.GetAttribute("file")))
    reader.Update()
    grid = reader.GetOutput()
    if grid.GetNumberOfPoints() == 0:
        sys.exit("VTK cannot read " + d.GetAttribute("file"))
    field, points = grid.GetFieldData(), grid.GetPointData()
    print(d.GetAttribute("timestep"),
          " ".join(f"{field.GetArrayName(k)}={field.GetArray(k).GetTuple1(0):.9g}"
                   for k in range(field.GetNumberOfArrays())),
          "|" + "|".join(points.GetArrayName(k) for k in range(points.GetNumberOfArrays())))
)";

// The dump of the collection (read under an ASCII name beside it).
std::string Dump(const fs::path& dir, const fs::path& pvd)
{
  e2e::WriteText(dir / "pvddump.py", kPvdDump);
  fs::copy_file(pvd, pvd.parent_path() / "dumped.pvd", fs::copy_options::overwrite_existing);
  const std::string dumped = (pvd.parent_path() / "dumped.pvd").string();
  EXPECT_EQ(RunLogged(dir, std::string(kPython) + " pvddump.py '" + dumped + "'", "dump.txt"), 0);
  return e2e::ReadText(dir / "dump.txt");
}

// Results files whose names are not UTF-8 or hold control characters, and
// result names in Latin-1 with control characters: VTK reads every member.
TEST(Res2Vtk, NamesVtkReadsBack)
{
  if (!HaveVtk())
    GTEST_SKIP() << "python3-vtk9 is not installed";
  const fs::path dir = e2e::ScratchDir("res2vtk", "names");
  for (const std::string base : {"r\xe9s", "c\x01t", "a&b%41", "r\xc3\xa9s"}) {
    SCOPED_TRACE(base);
    WriteBarsRun(dir, {1, 2}, base + ".res");
    std::string results = e2e::ReadText(dir / (base + ".res"));
    for (std::size_t at = results.find("\"T\""); at != std::string::npos; at = results.find("\"T\"", at))
      results.replace(at, 3, "\"T\x02\xb0<\"");
    e2e::WriteText(dir / (base + ".res"), results);
    ASSERT_EQ(RunLogged(dir, kRes2vtk + " '" + base + ".res' m.msh vtk"), 0);
    EXPECT_EQ(Dump(dir, dir / "vtk" / (base + ".A.pvd")),
              "1 TimeValue=1 |T\\x02\xc2\xb0<\n2 TimeValue=2 |T\\x02\xc2\xb0<\n");
  }
}

// Each mode's frequency as the field data "Frequency" of its file, the
// frequency strakon prints; strakon's arrays without units.
TEST(Res2Vtk, ModeFrequenciesAndNoUnitsForStrakon)
{
  if (!HaveVtk())
    GTEST_SKIP() << "python3-vtk9 is not installed";
  const fs::path dir = e2e::ScratchDir("res2vtk", "frequencies");
  e2e::WriteText(dir / "modal.dat", e2e::ReadText(fs::path(EXAMPLES_DIR) / "strakon/modal/modal.dat"));
  ASSERT_EQ(RunLogged(dir, std::string(BIN_DIR) + "/strakon -p -a -i info.txt modal.dat"), 0);
  ASSERT_EQ(RunLogged(dir, kRes2vtk + " modal.moravel.res vtk"), 0);
  std::vector<std::string> printed;  // "Freq_k [Hz]= f" with f as %lf
  for (const std::string& line : e2e::Lines(e2e::ReadText(dir / "info.txt")))
    if (line.starts_with("Freq_"))
      printed.push_back(line.substr(line.find("= ") + 2));
  ASSERT_EQ(printed.size(), 3u);
  const std::vector<std::string> modes = e2e::Lines(Dump(dir, dir / "vtk" / "modal.moravel._Vibration_modes.pvd"));
  ASSERT_EQ(modes.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    double time = 0, frequency = 0;
    char names[200] = "";
    ASSERT_EQ(std::sscanf(modes[k].c_str(), "%lf TimeValue=%*g Frequency=%lf %199s", &time, &frequency, names), 3)
        << modes[k];
    EXPECT_EQ(time, k + 1.0);
    EXPECT_NEAR(frequency, std::stod(printed[k]), 1e-6) << modes[k];
    EXPECT_STREQ(names, "|Vibration_Mode");
  }
  const std::string statics = Dump(dir, dir / "vtk" / "modal.moravel.Dynamic.pvd");
  EXPECT_NE(statics.find("|Displacements"), std::string::npos) << statics;
  EXPECT_EQ(statics.find(" ("), std::string::npos) << statics;
}

// fluvane killed while writing its results: the whole steps convert, with a
// warning; fluvane's arrays keep their units.
TEST(Res2Vtk, FluvaneResultsCutInTheLastStep)
{
  if (!HaveVtk())
    GTEST_SKIP() << "python3-vtk9 is not installed";
  const fs::path dir = e2e::ScratchDir("res2vtk", "cut_run");
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/tank/tank.dat");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Number_of_Steps 3", "Number_of_Steps 6"},
                                 {"Pres_Origin 0 1 0 [m];",
                                  "Pres_Origin 0 1 0 [m];\nWriteResultsData Velocity "
                                  "Pressure TotalPressure Fluvane_PostMode Ascii;"}}) {
    ASSERT_NE(data.find(from), std::string::npos) << from;
    data.replace(data.find(from), from.size(), to);
  }
  e2e::WriteText(dir / "tank.dat", data);
  const std::string fluvane = std::string(BIN_DIR) + "/fluvane -2D -name tank.dat";
  ASSERT_EQ(RunLogged(dir, fluvane), 0);
  ASSERT_EQ(RunLogged(dir, fluvane + " -tool Write_Mesh"), 0);
  const std::string whole = e2e::ReadText(dir / "tank.dat.res");
  const std::size_t last = whole.rfind("\nResult ");
  ASSERT_NE(last, std::string::npos);
  e2e::WriteText(dir / "tank.dat.res", whole.substr(0, last + (whole.size() - last) / 2));  // mid-row
  const int code = e2e::RunIn(dir, kRes2vtk + " tank.dat.res vtk >out.txt 2>err.txt");
  const std::string err = e2e::ReadText(dir / "err.txt");
  EXPECT_EQ(code, 0) << err;
  EXPECT_NE(err.find("res2vtk: warning: tank.dat.res is cut in its last step (\"TURVEX\" step "), std::string::npos)
      << err;
  const std::vector<std::string> steps = e2e::Lines(Dump(dir, dir / "vtk" / "tank.dat.TURVEX.pvd"));
  std::size_t written = 0;
  for (std::size_t at = whole.find("\"TotalPressure (Pa)\""); at != std::string::npos;
       at = whole.find("\"TotalPressure (Pa)\"", at + 1))
    ++written;
  EXPECT_EQ(steps.size() + 1, written);
  EXPECT_NE(steps.back().find("|TotalPressure (Pa)"), std::string::npos) << steps.back();
}

}  // namespace
