// strakon's command line, message files and model reading, run as a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"
#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

const char* const NoMesh = "problem type 3d\nunits_names\nSI N m Pa kg 1 1 1 1\nend\nunits_res SI\n";

const char* const OneBeam =
    "problem type = 3d\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n"
    "1 0 0 0\n2 1 0 0\nend coordinates\nelements\n1 1 2\nend elements\n";

TEST(StrakonEntry, UsageWithoutArgumentsAndForUnknownOptions)
{
  const fs::path dir = ScratchDir("strakon", "usage");
  const std::string program = std::string(BIN_DIR) + "/strakon";
  const std::string usage =
      "error. usage: " + program +
      " [-p|c|a|t|d] [-r0] [-fluvanecoupling port timeout] [-i infofile] [-e errorfile] [-w warningfile] "
      "inputfile [outputfile]\n"
      "    -p: write mesh Vistrel file\n"
      "    -i: write some information in file 'infofile'\n"
      "    -e: write error messages in file 'errorfile'\n"
      "    -w: write warning messages in file 'warningfile'\n"
      "    -a: write default info,warning and error files\n"
      "    -c: calc concrete\n"
      "    -t: Interpolate pressures from Fluvane 3D\n"
      "    -d: Compare two Vistrel post results files\n"
      "    -fluvanecoupling: make coupled analysis with Fluvane\n"
      "    -r0: inhibit renumbering of the nodes\n";
  for (const char* arguments : {"", "-i", "-q m.dat", "-a a.dat b.dat c.dat"}) {
    EXPECT_EQ(RunStrakon(dir, arguments), 2) << arguments;
    EXPECT_EQ(ReadText(dir / "stdout.txt"), usage) << arguments;
  }
  EXPECT_FALSE(fs::exists(dir / "a.err"));
}

TEST(StrakonEntry, DefaultMessageFilesAndMissingMesh)
{
  const fs::path dir = ScratchDir("strakon", "nomesh");
  WriteText(dir / "m.dat", NoMesh);
  EXPECT_EQ(RunStrakon(dir, "-a m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "m.err"), "error: it is necessary at least one mesh\n");
  EXPECT_EQ(ReadText(dir / "m.info"),
            "\n-----------ERROR---------------\nerror: it is necessary at least one mesh\n\n");
  EXPECT_TRUE(fs::exists(dir / "m.war"));
  EXPECT_EQ(ReadText(dir / "m.war"), "");
  // The message reaches the terminal as well.
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "error: it is necessary at least one mesh\n");
}

TEST(StrakonEntry, BaseNameKeepsDottedDirectories)
{
  const fs::path dir = ScratchDir("strakon", "dotted");
  fs::create_directories(dir / "run.v2");
  WriteText(dir / "run.v2" / "model", NoMesh);
  EXPECT_EQ(RunStrakon(dir, "-a run.v2/model"), 2);
  EXPECT_EQ(ReadText(dir / "run.v2" / "model.err"), "error: it is necessary at least one mesh\n");
  EXPECT_TRUE(fs::exists(dir / "run.v2" / "model.info"));
}

TEST(StrakonEntry, ErrorsWithoutErrorFileGoToTheMessageBox)
{
  const fs::path dir = ScratchDir("strakon", "nofile");
  EXPECT_EQ(RunStrakon(dir, "-a missing.dat"), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "ERROR!\ncan't open file missing.dat\n");
  EXPECT_FALSE(fs::exists(dir / "missing.err"));

  WriteText(dir / "m.dat", NoMesh);
  EXPECT_EQ(RunStrakon(dir, "m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "ERROR!\nerror: it is necessary at least one mesh\n");

  EXPECT_EQ(RunStrakon(dir, "-e - m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "stdout.txt"), "error: it is necessary at least one mesh\n");
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "");

  EXPECT_EQ(RunStrakon(dir, "-e no/such/dir/m.err m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"),
            "ERROR!\nError: Could not open file 'no/such/dir/m.err'\n"
            "ERROR!\nCould not open file no/such/dir/m.err\n");
}

TEST(StrakonEntry, RefusedBlocksAndOptionsNameThemselves)
{
  const fs::path dir = ScratchDir("strakon", "refused");
  struct Case {
    const char* text;
    const char* message;
  } table[] = {
      {"table\nend\n", "can't find word ***tablename*** in input file\n"},
      {"analysis_type Dynamic\n", "can't find word ***dynamics_analysis_type*** in input file\n"},
      {"colour red\n", "Unknown key name=colour\n"},
  };
  for (const Case& c : table) {
    WriteText(dir / "m.dat", std::string(OneBeam) + c.text);
    EXPECT_EQ(RunStrakon(dir, "-e m.err m.dat"), 2) << c.text;
    EXPECT_EQ(ReadText(dir / "m.err"), c.message) << c.text;
  }
  // A structural model is no design-run input: no problem header.
  EXPECT_EQ(RunStrakon(dir, "-a -c m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "m.res"), "Error, header file not correct\n");
  // The tools take the whole argument list (here too short for either) and
  // open no message file.
  fs::remove(dir / "m.err");
  for (const char* option : {"-t", "-d", "-c"}) {
    EXPECT_EQ(RunStrakon(dir, std::string("-a ") + option + " m.dat"), 2) << option;
    EXPECT_FALSE(fs::exists(dir / "m.err"));
  }
}

// One run of a case at a time: while another process holds the case's
// lock, an analysis and a design run of it stop at once and leave its files
// as they were; a lock file that nobody holds is taken over, and removed at
// the end of the run.
TEST(StrakonEntry, OneRunPerCase)
{
  const fs::path dir = ScratchDir("strakon", "lock");
  CopyExample("cantilever", dir, "m.dat");
  ASSERT_EQ(RunStrakon(dir, "-a m.dat"), 0) << ReadText(dir / "m.err");
  EXPECT_FALSE(fs::exists(dir / "m.lock"));
  const std::string results = ReadText(dir / "m.moravel.res");
  const std::string info = ReadText(dir / "m.info");
  const int held = open((dir / "m.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  for (const char* arguments : {"-a m.dat", "-c m.dat"}) {
    EXPECT_EQ(RunStrakon(dir, arguments), 2) << arguments;
    EXPECT_EQ(ReadText(dir / "stderr.txt"), "ERROR!\nerror: another run holds the case m (m.lock)\n") << arguments;
    EXPECT_EQ(ReadText(dir / "m.moravel.res"), results) << arguments;
    EXPECT_EQ(ReadText(dir / "m.info"), info) << arguments;
    EXPECT_FALSE(fs::exists(dir / "m.res")) << arguments;
  }
  close(held);
  EXPECT_EQ(RunStrakon(dir, "-a m.dat"), 0) << ReadText(dir / "m.err");
  EXPECT_FALSE(fs::exists(dir / "m.lock"));
}

TEST(StrakonEntry, CouplingBounds)
{
  const fs::path dir = ScratchDir("strakon", "coupling");
  WriteText(dir / "m.dat", OneBeam);
  EXPECT_EQ(RunStrakon(dir, "-e m.err -fluvanecoupling 1000 5000 m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "m.err"), "error: port number in fluvanecoupling must be bigger than 1000");
  EXPECT_EQ(RunStrakon(dir, "-e m.err -fluvanecoupling 1001 100 m.dat"), 2);
  EXPECT_EQ(ReadText(dir / "m.err"), "error: timeout in fluvanecoupling must be bigger than 100");

  // No peer answers within the time-out: the run ends with the library's
  // reason inside the entry's message.
  const std::string port = std::to_string(20000 + getpid() % 20000);
  EXPECT_EQ(RunStrakon(dir, "-e m.err -i m.info -fluvanecoupling " + port + " 200 m.dat"), 2);
  const std::string error = ReadText(dir / "m.err");
  const std::string prefix = "Failed when initializing coupling with Fluvane (";
  EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
  EXPECT_EQ(error.substr(error.size() - 2), ")\n") << error;
  EXPECT_EQ(ReadText(dir / "m.info"), "Connecting with fluvane...\n\n-----------ERROR---------------\n" + error + "\n");
}

// The listing file is opened only after the whole model has been read; the
// example has no materials or supports, so the run ends in the analysis.
TEST(StrakonEntry, ExampleModelIsReadCompletely)
{
  const fs::path dir = ScratchDir("strakon", "frame");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "strakon" / "frame" / "frame.dat", dir / "frame.dat");
  EXPECT_EQ(RunStrakon(dir, "-a -p frame.dat listing.txt"), 2);
  EXPECT_TRUE(fs::exists(dir / "listing.txt"));
  EXPECT_TRUE(fs::exists(dir / "frame.info"));

  WriteText(dir / "nomesh.dat", NoMesh);
  EXPECT_EQ(RunStrakon(dir, "-a nomesh.dat nomesh_listing.txt"), 2);
  EXPECT_FALSE(fs::exists(dir / "nomesh_listing.txt"));
}

// A run to the end: sixty combined cases (more than a fixed-size per-case
// store would hold) with the supports given before the cases. Case i
// scales the tip load of the cantilever example by i/10, so case 60 gives
// six times its beam-theory values: tip deflection 6 x 0.004 m, support
// force -6 x 3000 N and moment -6 x 6000 N m. Even cases name the load
// case in capitals: names match without regard to case.
TEST(StrakonEntry, SixtyCombinedCasesAfterTheSupports)
{
  const fs::path dir = ScratchDir("strakon", "sixty");
  std::string text = ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "cantilever" / "cantilever.dat");
  const std::string load = "11 0 3000 0 0 0 0\n";
  ASSERT_NE(text.find(load), std::string::npos);
  text.replace(text.find(load), load.size(), "11 0 3000 0 0 0 0 name=Tip\n");
  text += "combined_load_cases\nactive\n";
  for (int i = 1; i <= 60; ++i)
    text += "combined_load name=C" + std::to_string(i) + " type=deformation\n" + std::to_string(i / 10.0) +
            (i % 2 ? ", Tip\nend\n" : ", TIP\nend\n");
  text += "end\n";
  WriteText(dir / "many.dat", text);
  ASSERT_EQ(RunStrakon(dir, "-a many.dat"), 0) << ReadText(dir / "many.err");
  EXPECT_EQ(ReadText(dir / "many.err"), "");
  const std::string results = ReadText(dir / "many.moravel.res");
  const std::size_t displacements = results.find("Result \"Displacements (m)\" \"C60\" 1 Vector OnNodes\n");
  ASSERT_NE(displacements, std::string::npos);
  EXPECT_NE(results.find("\n11 0 0.024 0\nEnd Values\n", displacements), std::string::npos);
  const std::size_t reactions = results.find("Result \"Reactions (N)\" \"C60\" 1 Vector OnNodes\n");
  ASSERT_NE(reactions, std::string::npos);
  EXPECT_NE(results.find("\n1 0 -18000 0\nEnd Values\n", reactions), std::string::npos);
  EXPECT_NE(results.find("\n1 0 0 -36000\nEnd Values\n", reactions), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "many.moravel.msh"));
  // The information file ends with the total time in minutes and seconds
  // (two significant digits each).
  const std::string info = ReadText(dir / "many.info");
  const std::size_t last = info.rfind("\nTotal time = ");
  ASSERT_NE(last, std::string::npos) << info;
  double minutes = -1.0, seconds = -1.0;
  int consumed = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + last, "\nTotal time = %lf min. = %lf seg.\n%n", &minutes, &seconds, &consumed),
            2);
  EXPECT_EQ(last + consumed, info.size());
  EXPECT_GE(seconds, 0.0);
  EXPECT_NEAR(minutes * 60.0, seconds, 0.1 * seconds);
}

// The mesh file is written with -p or when the input asks for smoothing
// that respects material borders; without an information file nothing is
// reported anywhere.
TEST(StrakonEntry, MeshFileWhenAskedAndSilentWithoutInformationFile)
{
  const fs::path dir = ScratchDir("strakon", "meshfile");
  const std::string example = ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "cantilever" / "cantilever.dat");
  WriteText(dir / "plain.dat", example);
  WriteText(dir / "borders.dat", example + "DoSmoothingMaterials\n");
  struct Case {
    const char* arguments;
    const char* mesh;
    bool written;
  } table[] = {
      {"-e e.txt plain.dat", "plain.moravel.msh", false},
      {"-p -e e.txt plain.dat", "plain.moravel.msh", true},
      {"-e e.txt borders.dat", "borders.moravel.msh", true},
  };
  for (const Case& c : table) {
    fs::remove(dir / c.mesh);
    EXPECT_EQ(RunStrakon(dir, c.arguments), 0) << c.arguments;
    EXPECT_EQ(fs::exists(dir / c.mesh), c.written) << c.arguments;
    EXPECT_EQ(ReadText(dir / "stdout.txt"), "") << c.arguments;
    EXPECT_EQ(ReadText(dir / "stderr.txt"), "") << c.arguments;
    EXPECT_EQ(ReadText(dir / "e.txt"), "") << c.arguments;
  }
  const std::string mesh = ReadText(dir / "plain.moravel.msh");
  EXPECT_EQ(mesh.substr(0, mesh.find('\n') + 1), "MESH    dimension = 3 ElemType Linear  Nnode = 2\n");
  EXPECT_NE(mesh.find("\n   11               2               0               0\n"), std::string::npos);
}

// Beside an information file, an analysis prints its phases with their wall
// times on standard output: reading, numbering, assembling, each case's
// solve, the results, each natural frequency as the eigen solver finds it,
// the time history.
TEST(StrakonEntry, AnalysisWithInformationFilePrintsItsPhases)
{
  const fs::path dir = ScratchDir("strakon", "phases");
  CopyExample("modal", dir, "modal.dat");
  ASSERT_EQ(RunStrakon(dir, "-a modal.dat"), 0) << ReadText(dir / "modal.err");
  const char* const phases[] = {"Reading modal.dat: 11 nodes, ",
                                "Numbering the equations: 66 equations, ",
                                "Assembling the stiffness matrix: ",
                                "Load case 1 of 1: factorising (skyline LDLt) and solving: ",
                                "Smoothing and writing the results: ",
                                "  mode 1: 31.5",
                                "  mode 2: ",
                                "  mode 3: ",
                                "Natural modes: 3 modes, ",
                                "Modal time history: 10 steps, ",
                                "Results in modal.moravel.res"};
  std::vector<std::string> lines = e2e::Lines(ReadText(dir / "stdout.txt"));
  ASSERT_EQ(lines.size(), std::size(phases)) << ReadText(dir / "stdout.txt");
  // The modes in the order of their numbers, whichever converged first.
  std::sort(lines.begin() + 5, lines.begin() + 8);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].rfind(phases[k], 0), 0u) << lines[k];
    if (phases[k][0] != ' ' && k + 1 < lines.size()) {
      EXPECT_EQ(lines[k].substr(lines[k].size() - 2), " s") << lines[k];
    }
  }
  // A 1.8751^2 / (2 pi) sqrt(E Iz / (m L^4)) = 31.58 Hz cantilever: the
  // printed frequencies are those of the information file.
  EXPECT_NE(ReadText(dir / "modal.info").find("Freq_1 [Hz]= 31.5"), std::string::npos);

  // The iterative solver says so.
  CopyExample("portal", dir, "portal.dat", {{"Solver Automatic", "Solver SparseKelt 1e-12 1e-10 1000"}});
  ASSERT_EQ(RunStrakon(dir, "-a portal.dat"), 0) << ReadText(dir / "portal.err");
  EXPECT_NE(ReadText(dir / "stdout.txt").find("Load case 1 of 3 'Design': iterating (conjugate gradients): "),
            std::string::npos)
      << ReadText(dir / "stdout.txt");
}

// A rerun keeps the modes the user gave the outputs, the results and mesh
// that each run removes first among them.
TEST(StrakonEntry, RerunKeepsTheOutputsModes)
{
  const fs::path dir = ScratchDir("strakon", "modes");
  WriteText(dir / "m.dat", ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "cantilever" / "cantilever.dat"));
  ASSERT_EQ(RunStrakon(dir, "-p -a m.dat"), 0);
  const char* const outputs[] = {"m.moravel.res", "m.moravel.msh", "m.info"};
  for (const char* name : outputs)
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(RunStrakon(dir, "-p -a m.dat"), 0);
  for (const char* name : outputs)
    EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
}

// The temporary files that a killed run left beside its outputs are removed
// by the next run, also those of outputs it does not write (the mesh).
TEST(StrakonEntry, NextRunRemovesStaleTemporaryFiles)
{
  const fs::path dir = ScratchDir("strakon", "stale");
  WriteText(dir / "m.dat", ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "cantilever" / "cantilever.dat"));
  // Left by a run whose process is gone.
  std::vector<fs::path> stale;
  for (const char* name : {"m.moravel.res", "m.moravel.msh", "m.detailed.xml"})
    stale.push_back(fluvane::TemporaryName(dir / name, 999999999));
  for (const fs::path& name : stale)
    WriteText(name, "partial");
  ASSERT_EQ(RunStrakon(dir, "-e e.txt m.dat"), 0) << ReadText(dir / "e.txt");
  for (const fs::path& name : stale)
    EXPECT_FALSE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::exists(dir / "m.moravel.res"));
}

// A run that ends on a fatal message with its results file open (a second
// load case without loads, found once the first one's results are written)
// removes that file's temporary as it exits.
TEST(StrakonEntry, AFatalEndRemovesItsTemporaries)
{
  const fs::path dir = ScratchDir("strakon", "fatal_end");
  std::string model = ReadText(fs::path(EXAMPLES_DIR) / "strakon" / "portal" / "portal.dat");
  const std::string last = "combined_load name=Wind\n1.0, Wind\nend\n";
  model.replace(model.find(last), last.size(), last + "combined_load name=Empty\n0.0, Dead\nend\n");
  model.insert(model.find("mesh\n"), "DoSmoothing 0.1\n");
  WriteText(dir / "p.dat", model);
  EXPECT_EQ(RunStrakon(dir, "-e e.txt p.dat"), 2);
  EXPECT_NE(ReadText(dir / "e.txt").find("Error: loadcase 'Empty' has no loads"), std::string::npos)
      << ReadText(dir / "e.txt");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

}  // namespace
