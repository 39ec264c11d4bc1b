// The flow solver end to end: its command line, water at rest in the tank
// example (results against the hydrostatic pressure, restart, force and
// motion records, final files), restarts and the start-up phase.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "coupling/peerprocess_testing.h"
#include "ground/base/outputfile.h"
#include "postfile/binaryreader.h"
#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";

using Changes = std::vector<std::pair<std::string, std::string>>;

// An example's data file in a scratch directory, with text replacements.
fs::path ExampleDir(const std::string& example, const std::string& name, const Changes& changes)
{
  const fs::path dir = e2e::ScratchDir("fluvane_run", name);
  const std::string file = example + ".dat";
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane" / example / file);
  for (const auto& [from, to] : changes) {
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      data.replace(at, from.size(), to);
  }
  e2e::WriteText(dir / file, data);
  return dir;
}

// The tank example in a scratch directory, with text replacements.
fs::path TankDir(const std::string& name, const Changes& changes = {})
{
  return ExampleDir("tank", name, changes);
}

struct Outcome {
  int code;
  std::string out, err, log;
};

// fluvane with the options in dir; its streams and its error log.
// A hook, when given, stands before the command (e2e::FullDisk).
Outcome Fluvane(const fs::path& dir, const std::string& options, const std::string& hook = "")
{
  Outcome r;
  r.code = e2e::RunIn(dir, hook + kFluvane + " " + options + " > stdout.txt 2> stderr.txt");
  r.out = e2e::ReadText(dir / "stdout.txt");
  r.err = e2e::ReadText(dir / "stderr.txt");
  r.log = e2e::ReadText(dir / "tank.dat.err");
  return r;
}

std::string ErrorBlock(const std::string& text)
{
  return "\n\n ERROR DETECTED :\n\n\n -->\t" + text + "\n";
}

int Count(const std::string& text, const std::string& part)
{
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// The blocks of a text result file by name (with its label) and step:
// each node's values.
using Blocks = std::map<std::pair<std::string, std::string>, std::map<int, std::vector<double>>>;

Blocks ReadResults(const fs::path& file)
{
  Blocks blocks;
  std::istringstream in(e2e::ReadText(file));
  std::map<int, std::vector<double>>* block = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Result \"", 0) == 0) {
      const std::size_t close = line.find('"', 8);
      const std::string name = line.substr(8, close - 8);
      const std::size_t analysisEnd = line.find('"', line.find('"', close + 1) + 1);
      std::istringstream rest(line.substr(analysisEnd + 1));
      std::string step;
      rest >> step;
      block = &blocks[{name, step}];
    } else if (block && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
      std::istringstream values(line);
      int node = 0;
      values >> node;
      for (double x; values >> x;)
        (*block)[node].push_back(x);
    } else if (line == "End Values") {
      block = nullptr;
    }
  }
  return blocks;
}

// The step-5 result blocks and the last restart of the run in split equal
// those of the uninterrupted run in whole.
void ExpectSameEnd(const fs::path& whole, const fs::path& split)
{
  const Blocks a = ReadResults(whole / "tank.dat.res"), b = ReadResults(split / "tank.dat.res");
  int compared = 0;
  for (const auto& [key, values] : a)
    if (key.second == "0.5") {
      ASSERT_EQ(b.count(key), 1u) << key.first;
      EXPECT_EQ(b.at(key), values) << key.first;
      ++compared;
    }
  EXPECT_GE(compared, 10);
  EXPECT_EQ(e2e::ReadText(split / "tank.dat.rst"), e2e::ReadText(whole / "tank.dat.rst"));
}

TEST(FluvaneRun, CommandLine)
{
  const fs::path dir = TankDir("command_line");
  const std::string usage = "Use: " + kFluvane +
                            " [ -2D ] [ -3D ] [ -name \"DataFileName\" ] [ -tool \"Args\" ] [ -verbose [none/some] ] "
                            "[ -coupling \"port\" \"timeout\" ] [ -comm_dde \"port\" ] [ -no_timetable ] \n";
  struct Case {
    const char* options;
    std::string err;
    int code;
  } cases[] = {
      {"", usage, 1},
      // A missing argument is a failed run.
      {"-name", "Flag [ -name ] needs one argument \n", 1},
      {"-tool", "Flag [ -tool ] needs one argument \n", 1},
      {"-verbose", "Option [ -verbose ] needs one argument \n", 1},
      {"-verbose loud", usage, 1},  // the word is consumed, no option is left
      {"-coupling 999 100", "Cannot initialise Brickor coupling.\nWrong port ( <1000 ) given.", 2},
      {"-coupling 1000 99", "Cannot initialise Brickor coupling.\nWrong timeout ( <100 ) given.", 2},
      {"-coupling 1000", "Option [ -coupling ] needs two arguments (port & timeout) \n", 2},
      {"-comm_dde x 500", "Cannot initialise DDE communication.\nWrong port ( <1000 ) given.", 2},
      {"-comm_dde 1000", "Option [ -comm_dde ] needs two arguments (port & timeout) \n", 2},
  };
  for (const Case& c : cases) {
    const Outcome r = Fluvane(dir, c.options);
    EXPECT_EQ(r.code, c.code) << c.options;
    EXPECT_EQ(r.err, c.err) << c.options;
  }
  const Outcome tool = Fluvane(dir, "-tool Check_Units");
  EXPECT_EQ(tool.code, 1);
  EXPECT_NE(tool.err.find("Fluvane Tool Check_Units: Wrong argument found."), std::string::npos) << tool.err;
}

// A run that stops says why on the terminal too, in the console form of
// its error block; a file of the other dimension names the flag it needs.
TEST(FluvaneRun, FatalMessagesReachTheTerminal)
{
  const fs::path dir = TankDir("terminal");
  std::string three = e2e::ReadText(dir / "tank.dat");
  three.replace(three.find("FLUVANE_2D"), 10, "FLUVANE_3D");
  e2e::WriteText(dir / "three.dat", three);
  struct Case {
    const char* options;
    const char* log;
    std::string text;
  } cases[] = {
      {"-3D -name tank.dat", "tank.dat.err",
       "FLUVANE_3D: Incorrect input file format: the file is a 2D case, to be run with -2D"},
      {"-2D -name three.dat", "three.dat.err",
       "FLUVANE_2D: Incorrect input file format: the file is a 3D case, to be run with -3D"},
      {"-2D -name absent.dat", "absent.dat.err", "Cannot find input file \"absent.dat\""},
  };
  for (const Case& c : cases) {
    const Outcome r = Fluvane(dir, c.options);
    EXPECT_EQ(r.code, 1) << c.options;
    EXPECT_EQ(e2e::ReadText(dir / c.log), ErrorBlock(c.text)) << c.options;
    // The blank line that names the logs, then the console form of the block.
    EXPECT_EQ(r.err, "\n\n\n" + c.text + "\n") << c.options;
  }
}

// A run refused for its data keeps the results of the run before it: the
// typo is found before any output is opened.
TEST(FluvaneRun, RefusedRunKeepsTheEarlierResults)
{
  const fs::path dir = TankDir("refused");
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0);
  const char* const outputs[] = {"tank.dat.res", "tank.dat.for", "tank.dat.mov", "tank.dat.tim", "tank.dat.rst"};
  std::map<std::string, std::string> before;
  for (const char* f : outputs)
    before[f] = e2e::ReadText(dir / f);
  ASSERT_NE(before["tank.dat.for"], "");
  const std::string good = e2e::ReadText(dir / "tank.dat");
  // A typo in the general data, one in the mesh, one in a restart.
  const std::pair<std::string, std::string> typos[] = {
      {"OutPut_Step 2", "OutPut_Step 0"},
      {"End Elements", "201 2 13 1\nEnd Elements"},
      {"Number_of_Steps 3", "Number_of_Steps 2 Restart"},
  };
  for (const auto& [from, to] : typos) {
    std::string data = good;
    data.replace(data.find(from), from.size(), to);
    e2e::WriteText(dir / "tank.dat", data);
    const Outcome r = Fluvane(dir, "-2D -name tank.dat");
    EXPECT_EQ(r.code, 1) << to;
    EXPECT_NE(r.log, "") << to;
    for (const char* f : outputs)
      EXPECT_EQ(e2e::ReadText(dir / f), before[f]) << to << ": " << f;
  }
}

// One run of a case at a time: a run that waits for its coupling peer holds
// the case, and a second run in the same directory stops at once without
// touching its files. Killed, the first run leaves its lock file behind,
// which the next run takes over.
TEST(FluvaneRun, OneRunPerCase)
{
  const fs::path dir = TankDir("lock");
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0);
  EXPECT_FALSE(fs::exists(dir / "tank.dat.lock"));
  const std::string results = e2e::ReadText(dir / "tank.dat.res");
  const std::string port = std::to_string(fluvane::couplingtest::FreePort());
  // The first run in the background of the shell that RunIn moved into dir;
  // killed however the test ends.
  struct Killed {
    fs::path dir;
    ~Killed() { e2e::RunIn(dir, "kill -9 $(cat first.pid) 2>/dev/null"); }
  } first{dir};
  ASSERT_EQ(e2e::RunIn(dir, "true; " + kFluvane + " -coupling " + port +
                                " 60000 -2D -name tank.dat > first.txt 2>&1 & echo $! > first.pid"),
            0);
  for (int i = 0; i < 500 && e2e::ReadText(dir / "first.txt").find("Initialising coupling") == std::string::npos; ++i)
    usleep(10000);
  ASSERT_NE(e2e::ReadText(dir / "first.txt").find("Initialising coupling"), std::string::npos);
  const Outcome second = Fluvane(dir, "-2D -name tank.dat");
  e2e::RunIn(dir, "kill -9 $(cat first.pid)");
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.err, "\n\nAnother run holds the case tank.dat (tank.dat.lock): stopped\n");
  EXPECT_EQ(second.out, "");
  EXPECT_FALSE(fs::exists(dir / "tank.dat.err"));
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.res"), results);
  // The killed run's lock file stays; the kernel released its lock.
  for (int i = 0; i < 500 && e2e::RunIn(dir, "kill -0 $(cat first.pid) 2>/dev/null") == 0; ++i)
    usleep(10000);
  EXPECT_TRUE(fs::exists(dir / "tank.dat.lock"));
  const Outcome third = Fluvane(dir, "-2D -name tank.dat");
  EXPECT_EQ(third.code, 0) << third.log;
  EXPECT_FALSE(fs::exists(dir / "tank.dat.lock"));
}

TEST(FluvaneRun, CouplingStart)
{
  const fs::path dir = TankDir("coupling");
  const std::string port = std::to_string(fluvane::couplingtest::FreePort());
  const Outcome alone = Fluvane(dir, "-coupling " + port + " 300 -2D -name tank.dat");
  EXPECT_EQ(alone.code, 1);
  EXPECT_EQ(alone.out, "\nInitialising coupling\n");
  EXPECT_EQ(alone.log.rfind("\n\n ERROR DETECTED :\n\n\n -->\tFailed as server, timeout (", 0), 0u) << alone.log;
  // With a peer on the port the analysis runs.
  const std::string peer = std::string(HARNESS_DIR) + "/couplingpeer tcp " + port + " 20000 > peer.txt 2>&1 & ";
  // The peer runs in the background of the shell that RunIn moved into dir.
  const int code = e2e::RunIn(dir, "true; " + peer + kFluvane + " -coupling " + port +
                                       " 20000 -2D -name tank.dat > out.txt; c=$?; wait; exit $c");
  EXPECT_EQ(code, 0) << e2e::ReadText(dir / "tank.dat.err");
  EXPECT_EQ(e2e::ReadText(dir / "peer.txt"), "init 0\n");
}

TEST(FluvaneRun, TankAtRest)
{
  const fs::path dir = TankDir("tank");
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(Count(r.out, "****************** Initialising New Time Step ******************\n"), 3);
  EXPECT_EQ(Count(r.out, "****************** Finishing  This  Time Step ******************\n"), 3);
  EXPECT_NE(r.out.find("VarIncrRatio(Vel) 0\n"), std::string::npos);
  EXPECT_NE(r.out.find("AutoFact_Time_Increment 10\n"), std::string::npos);
  EXPECT_NE(r.out.find("STEP = 1, TIME = 0.1: Converged after 1 iterations.\n"), std::string::npos);

  const Blocks blocks = ReadResults(dir / "tank.dat.res");
  const char* const totals[] = {"Velocity (m/s)", "Fluid Stress (Pa)",        "Density (Kg/m3)",   "Viscosity (Kg/m.s)",
                                "Pressure (Pa)",  "Pressure Gradient (N/m3)", "TotalPressure (Pa)"};
  for (const char* step : {"0", "0.2", "0.3"}) {
    for (const char* name : totals)
      EXPECT_EQ(blocks.count({name, step}), 1u) << name << " at " << step;
    for (const char* name : {"Divergence (1/s)", "Tau Parameter (s)", "Vorticity (1/s)"})
      EXPECT_EQ(blocks.count({name, step}), 1u) << name << " at " << step;
    const auto& velocity = blocks.at({"Velocity (m/s)", step});
    ASSERT_EQ(velocity.size(), 121u);
    for (const auto& [node, v] : velocity)
      EXPECT_EQ(v, std::vector<double>(3, 0.0)) << node;
    // Node 1 + i + 11 j lies at y = 0.1 j.
    for (const auto& [node, p] : blocks.at({"TotalPressure (Pa)", step})) {
      const double y = 0.1 * ((node - 1) / 11);
      EXPECT_NEAR(p[0], 9810 * (1 - y), 1e-9 * 9810) << node;
    }
    EXPECT_EQ(blocks.at({"Density (Kg/m3)", step}).at(60)[0], 1000.0);
  }
  EXPECT_EQ(blocks.count({"Velocity (m/s)", "0.1"}), 0u);  // not an output step
  EXPECT_EQ(blocks.at({"Tau Parameter (s)", "0.2"}).at(61)[0], 0.05);
  EXPECT_EQ(blocks.at({"Tau Parameter (s)", "0"}).at(61)[0], 0.0);

  const std::string restart = e2e::ReadText(dir / "tank.dat.rst");
  EXPECT_EQ(restart.rfind(
                "Problem;\nCurrent_Step = 3 ,\tTotal_Time = 0.30000000000000004;\nFluid;\n_VeltX_\tlen = 121;\n", 0),
            0u)
      << restart.substr(0, 200);
  EXPECT_NE(restart.find("\nEndFluid;\nEndProblem;\n"), std::string::npos);
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.for"), "\n0\t\n0.1\t\n0.2\t");
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.mov"), "\n0.1\t\n0.2\t\n0.3\t");
  const std::string skon = e2e::ReadText(dir / "tank.dat.skon.res");
  EXPECT_EQ(skon.rfind("FORCE           2    0.3   2    1    1    1", 0), 0u) << skon.substr(0, 100);
  int zeroLines = 0;
  for (int node = 1; node <= 121; ++node)
    zeroLines += Count(skon, "\t" + std::to_string(node) + "\t0\t0\t0\n");
  EXPECT_EQ(zeroLines, 121);
  const std::string mesh = e2e::ReadText(dir / "tank.dat.skon.msh");
  EXPECT_NE(mesh.find("Coordinates\n    1              0              0              0\n"), std::string::npos);
  EXPECT_NE(mesh.find("\nElements\nend elements"), std::string::npos);
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.sat"), "");
  EXPECT_TRUE(fs::exists(dir / "tank.dat.tim"));
  EXPECT_EQ(r.log, "");
}

// The pressure that a boundary line prescribes, with its unit or in the
// BoundaryUnits (Pa), is the physical pressure at the node in the results,
// in water and in a fluid of half its density; a unit of another magnitude
// stops the run.
TEST(FluvaneRun, PrescribedPressureKeepsItsUnit)
{
  const struct Case {
    const char* name;
    const char* density;
    const char* pressure;
    double expected;  // Pa at node 112, on the free surface
  } cases[] = {
      {"water_mpa", "1000", "Pres 2 [MPa];", 2e6},
      {"light_mpa", "500", "Pres 2 [MPa];", 2e6},
      {"water_bar", "1000", "Pres 1.5 [bar];", 1.5e5},
      {"water_bare", "1000", "Pres 2;", 2.0},
  };
  for (const Case& c : cases) {
    const fs::path dir = TankDir(std::string("pressure_") + c.name,
                                 {{"Function Density \"1000\"", std::string("Function Density \"") + c.density + "\""},
                                  {"Node 112 Pres 0;", std::string("Node 112 ") + c.pressure}});
    ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0) << e2e::ReadText(dir / "tank.dat.err");
    const Blocks blocks = ReadResults(dir / "tank.dat.res");
    const auto block = blocks.find({"Pressure (Pa)", "0.3"});
    ASSERT_NE(block, blocks.end()) << c.name;
    EXPECT_NEAR(block->second.at(112).at(0), c.expected, 1e-9 * c.expected) << c.name;
  }
  const fs::path dir = TankDir("pressure_velocity_unit", {{"Node 112 Pres 0;", "Node 112 Pres 2 [m/s];"}});
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.log, ErrorBlock("\"[m/s]\" has not \"Pressure\" Dimensions.\nWrong units definition."));
}

// A word that the run ignores (an argument that is no option, a word of a
// set's card that the set does not read, GOZ without Center_of_Gravity, the
// "OldLawOfTheWall" of older data files)
// gives a warning, in the warning log and on standard error, and changes
// nothing: the results are byte for byte those of the run without it.
TEST(FluvaneRun, IgnoredWordsWarnAndChangeNothing)
{
  struct Case {
    const char* name;
    const char* example;
    const char* dimension;
    Changes changes;
    const char* options;
    const char* warning;
  } cases[] = {
      {"flag", "tank", "-2D", {}, " -fast", "Argument \"-fast\" is no option of fluvane: ignored"},
      {"set_header",
       "tank",
       "-2D",
       {{"Name Water ElmType", "Name Water Sharp_Angel 0.5 ElmType"}},
       "",
       "Terms that don't have sense found in input file, ignored: Sharp_Angel 0.5\n\tSet 1 Type Fluid Name Water "
       "Sharp_Angel 0.5 ElmType Triangle NNode 3"},
      {"goz",
       "freefall",
       "-3D",
       {{"Name Box InvisWall", "Name Box InvisWall GOZ \"0.5\" [m]"}},
       "",
       "Box: GOZ is ignored without Center_of_Gravity"},
      {"old_law",
       "tank",
       "-2D",
       {{"Max_Iterations 3;", "Max_Iterations 3 OldLawOfTheWall;"}},
       "",
       "OldLawOfTheWall no longer changes anything: ignored"},
  };
  for (const Case& c : cases) {
    const std::string file = std::string(c.example) + ".dat";
    const std::string run = std::string(c.dimension) + " -name " + file;
    const fs::path plain = ExampleDir(c.example, std::string("plain_") + c.name, {});
    const fs::path dir = ExampleDir(c.example, std::string("ignored_") + c.name, c.changes);
    ASSERT_EQ(e2e::RunIn(plain, kFluvane + " " + run + " > stdout.txt 2> stderr.txt"), 0) << c.name;
    ASSERT_EQ(e2e::RunIn(dir, kFluvane + " " + run + c.options + " > stdout.txt 2> stderr.txt"), 0) << c.name;
    EXPECT_NE(
        e2e::ReadText(dir / (file + ".war")).find(std::string("\t***       WARNING!       ***\n -->\t") + c.warning),
        std::string::npos)
        << c.name << "\n"
        << e2e::ReadText(dir / (file + ".war"));
    EXPECT_NE(e2e::ReadText(dir / "stderr.txt").find(std::string("Warning: ") + c.warning), std::string::npos)
        << c.name << "\n"
        << e2e::ReadText(dir / "stderr.txt");
    EXPECT_EQ(e2e::ReadText(plain / (file + ".war")).find(c.warning), std::string::npos) << c.name;
    for (const char* extension : {".res", ".mov", ".for"})
      EXPECT_EQ(e2e::ReadText(dir / (file + extension)), e2e::ReadText(plain / (file + extension)))
          << c.name << extension;
  }
}

TEST(FluvaneRun, BinaryResultsHoldTheSameValues)
{
  const fs::path dir = TankDir("binary", {{"Pres_Origin 0 1 0 [m];",
                                           "Pres_Origin 0 1 0 [m];\nWriteResultsData Velocity Pressure TotalPressure "
                                           "Fluvane_PostMode Binary;"}});
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0) << e2e::ReadText(dir / "tank.dat.err");
  const postfile::BinaryPostData data = postfile::ReadBinaryPostFile((dir / "tank.dat.res").string());
  const postfile::BinaryResult* total = data.FindResult("TotalPressure (Pa)", "0.3");
  ASSERT_NE(total, nullptr);
  ASSERT_EQ(total->rows.size(), 121u);
  for (const postfile::BinaryRow& row : total->rows)
    EXPECT_NEAR(row.values[0], 9810 * (1 - 0.1 * ((row.entity - 1) / 11)), 1e-3) << row.entity;
  const postfile::BinaryResult* velocity = data.FindResult("Velocity (m/s)", "0.2");
  ASSERT_NE(velocity, nullptr);
  EXPECT_EQ(velocity->rows.size(), 121u);
  EXPECT_EQ(data.FindResult("Density (Kg/m3)", "0.2"), nullptr);  // not selected
}

TEST(FluvaneRun, FilesThatCannotBeWritten)
{
  for (const char* file : {"tank.dat.res", "tank.dat.rst"}) {
    const fs::path dir = TankDir(std::string("full") + file);
    const Outcome r = Fluvane(dir, "-2D -name tank.dat", e2e::FullDisk(file));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.log, ErrorBlock(std::string("Failed writing to ") + file + " (No space left on device)"));
  }
  // Force and motion records that cannot be opened: one warning, the run
  // goes on.
  const fs::path dir = TankDir("records");
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0);
  fs::remove(dir / "tank.dat.mov");
  fs::create_directory(dir / "tank.dat.mov");
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  EXPECT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(Count(e2e::ReadText(dir / "tank.dat.war"), "Cannot open file tank.dat.mov"), 1);
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.for"), "\n0\t\n0.1\t\n0.2\t");
}

TEST(FluvaneRun, ExportsTheCouplingFunctions)
{
  const fs::path dir = e2e::ScratchDir("fluvane_run", "exports");
  ASSERT_EQ(e2e::RunIn(dir, "nm -D --defined-only " + kFluvane + " > symbols.txt"), 0);
  const std::string symbols = e2e::ReadText(dir / "symbols.txt");
  for (const char* name : {" InitCouplingLibrary\n", " InitCouplingLibraryDDE\n", " RetrieveCouplingHeader\n",
                           " RetrieveCouplingData\n", " SendCouplingData\n"})
    EXPECT_NE(symbols.find(name), std::string::npos) << name;
}

// The step-5 blocks of a run restarted after step 3 equal those of an
// uninterrupted run.
TEST(FluvaneRun, RestartContinues)
{
  const fs::path whole = TankDir("whole", {{"Number_of_Steps 3", "Number_of_Steps 5"}});
  ASSERT_EQ(Fluvane(whole, "-2D -name tank.dat").code, 0);
  const fs::path split = TankDir("split");
  ASSERT_EQ(Fluvane(split, "-2D -name tank.dat").code, 0);
  const std::string first = e2e::ReadText(split / "tank.dat.res");
  const std::string data = e2e::ReadText(split / "tank.dat");
  std::string restarted = data;
  restarted.replace(restarted.find("Number_of_Steps 3"), 17, "Number_of_Steps 5 Restart");
  e2e::WriteText(split / "tank.dat", restarted);
  const Outcome r = Fluvane(split, "-2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(Count(r.out, "Initialising New Time Step"), 2);
  EXPECT_NE(r.out.find("STEP = 4, TIME = 0.4: Converged"), std::string::npos) << r.out;
  ExpectSameEnd(whole, split);
  // The results of the first run are kept under the step of its restart.
  EXPECT_EQ(e2e::ReadText(split / "tank.dat.res.3"), first);
}

// A run killed in the middle of its second restart write (step 4) leaves
// the restart of step 2 complete under the final name; continued from it,
// the run ends with the results of an uninterrupted run.
TEST(FluvaneRun, KilledDuringRestartWriteContinues)
{
  const fs::path whole = TankDir("kill_whole", {{"Number_of_Steps 3", "Number_of_Steps 5"}});
  ASSERT_EQ(Fluvane(whole, "-2D -name tank.dat").code, 0);
  const std::size_t size = e2e::ReadText(whole / "tank.dat.rst").size();
  const fs::path split = TankDir("killed", {{"Number_of_Steps 3", "Number_of_Steps 5"}});
  const std::string hook = e2e::KillWrite(".tank.dat.rst.", size + size / 2);
  EXPECT_NE(e2e::RunIn(split, hook + kFluvane + " -2D -name tank.dat > stdout.txt 2> stderr.txt"), 0);
  const std::string rst = e2e::ReadText(split / "tank.dat.rst");
  EXPECT_EQ(rst.rfind("Problem;\nCurrent_Step = 2 ,", 0), 0u) << rst.substr(0, 40);
  EXPECT_TRUE(rst.ends_with("EndProblem;\n"));
  const std::vector<fs::path> partial = e2e::Temporaries(split / "tank.dat.rst");
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_LT(fs::file_size(partial[0]), size);
  std::string data = e2e::ReadText(split / "tank.dat");
  data.replace(data.find("Number_of_Steps 5"), 17, "Number_of_Steps 5 Restart");
  e2e::WriteText(split / "tank.dat", data);
  const Outcome r = Fluvane(split, "-2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  EXPECT_EQ(Count(r.out, "Initialising New Time Step"), 3);
  EXPECT_TRUE(e2e::Temporaries(split / "tank.dat.rst").empty());
  ExpectSameEnd(whole, split);
}

// A run killed in its first instants leaves the temporaries of whichever
// outputs it had begun (made here by the writer itself in a process then
// killed): a whole run after it removes them all, its own outputs in place.
TEST(FluvaneRun, TemporariesOfEveryOutputOfAKilledRunAreSwept)
{
  const fs::path dir = TankDir("killed_early");
  const char* const outputs[] = {".err", ".war", ".for", ".mov", ".res", ".rst", ".tim", ".skon.res", ".skon.msh"};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (const char* extension : outputs)
      (new fluvane::OutputFile)->Open((dir / (std::string("tank.dat") + extension)).string());
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  for (const char* extension : outputs)
    ASSERT_EQ(e2e::Temporaries(dir / (std::string("tank.dat") + extension)).size(), 1u) << extension;
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  for (const char* extension : outputs)
    EXPECT_TRUE(e2e::Temporaries(dir / (std::string("tank.dat") + extension)).empty()) << extension;
}

TEST(FluvaneRun, RestartErrors)
{
  struct Case {
    const char* name;
    const char* steps;
    std::pair<std::string, std::string> edit;  // in the restart file
    const char* message;
  } cases[] = {
      {"past_end",
       "Number_of_Steps 3 Restart",
       {"", ""},
       "(Current_Step > Number_of_Steps) found in restart file. Increase Number_of_Steps to run a Restart."},
      {"short_vector",
       "Number_of_Steps 5 Restart",
       {"_VeltX_\tlen = 121;", "_VeltX_\tlen = 10;"},
       "Wrong data found in Restart file. Cannot restart."},
      {"unknown", "Number_of_Steps 5 Restart", {"_VeltY_", "_Foo_"}, "FluidDomain::ReadRestart Command _Foo_ unknown"},
      {"phi", "Number_of_Steps 5 Restart", {"_VeltY_", "_Phi_t_ 2"}, "Restart data error. Wrong Species ID 2."},
  };
  for (const Case& c : cases) {
    const fs::path dir = TankDir(c.name);
    ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0);
    std::string rst = e2e::ReadText(dir / "tank.dat.rst");
    if (!c.edit.first.empty())
      rst.replace(rst.find(c.edit.first), c.edit.first.size(), c.edit.second);
    e2e::WriteText(dir / "tank.dat.rst", rst);
    std::string data = e2e::ReadText(dir / "tank.dat");
    data.replace(data.find("Number_of_Steps 3"), 17, c.steps);
    e2e::WriteText(dir / "tank.dat", data);
    const Outcome r = Fluvane(dir, "-2D -name tank.dat");
    EXPECT_EQ(r.code, 1) << c.name;
    EXPECT_EQ(r.log, ErrorBlock(c.message)) << c.name;
  }
}

TEST(FluvaneRun, StartUpPhaseWritesNoRecords)
{
  const fs::path dir =
      TankDir("startup", {{"Max_Iterations 3", "Max_Iterations 3 Initial_Steps 3 Start_Up_Control Speed"}});
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  const std::string messages = e2e::ReadText(dir / "tank.dat.war");
  for (const char* line : {"INITIAL PHASE: 1 of 3\n", "INITIAL PHASE: 2 of 3\n", "INITIAL PHASE: 3 of 3\n",
                           "Initialising Pressure & Velocity Fields\n"})
    EXPECT_NE(messages.find(line), std::string::npos) << line;
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.for"), "\n0\t\n0.1\t\n0.2\t");
}

TEST(FluvaneRun, QuietRunWithoutTimeTable)
{
  const fs::path dir = TankDir("quiet");
  const Outcome r = Fluvane(dir, "-verbose none -no_timetable -2D -name tank.dat");
  ASSERT_EQ(r.code, 0) << r.log;
  // The records are opened and closed every step but stay empty.
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.for"), "");
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.mov"), "");
  EXPECT_EQ(e2e::ReadText(dir / "tank.dat.war"), "");
  EXPECT_FALSE(fs::exists(dir / "tank.dat.tim"));
  EXPECT_NE(r.out.find("STEP = 3, TIME = 0.3: Converged after 1 iterations.\n"), std::string::npos);
}

// After what a step prints, one line: the step out of the total, the coupled
// iterations, each linear solve's iterations (unless -verbose some) and the
// wall times; none with -verbose none.
TEST(FluvaneRun, EachStepEndsWithItsProgressLine)
{
  const struct {
    const char* options;
    bool line, solves;
  } cases[] = {{"", true, true}, {"-verbose some ", true, false}, {"-verbose none ", false, false}};
  for (const auto& c : cases) {
    const fs::path dir = TankDir(std::string("progress") + (c.line ? (c.solves ? "all" : "some") : "none"));
    const Outcome r = Fluvane(dir, std::string(c.options) + "-2D -name tank.dat");
    ASSERT_EQ(r.code, 0) << r.log;
    const std::vector<std::string> lines = e2e::Lines(r.out);
    std::vector<std::string> progress;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("Step ", 0) != 0)
        continue;
      progress.push_back(lines[i]);
      ASSERT_GT(i, 0u);
      EXPECT_EQ(lines[i - 1], "****************** Finishing  This  Time Step ******************") << c.options;
    }
    ASSERT_EQ(progress.size(), c.line ? 3u : 0u) << c.options << r.out;
    for (std::size_t k = 0; k < progress.size(); ++k) {
      const std::string& line = progress[k];
      EXPECT_EQ(line.rfind("Step " + std::to_string(k + 1) + " of 3: 1 iteration", 0), 0u) << line;
      EXPECT_EQ(line.find("Pressure ") != std::string::npos, c.solves) << line;
      EXPECT_NE(line.find(" elapsed, about "), std::string::npos) << line;
      EXPECT_EQ(line.substr(line.size() - 7), " s left") << line;
    }
  }
}

TEST(FluvaneRun, OutputSteps)
{
  const fs::path dir =
      TankDir("output", {{"Number_of_Steps 3", "Number_of_Steps 12"}, {"OutPut_Step 2", "OutPut_Step 5"}});
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0);
  const Blocks blocks = ReadResults(dir / "tank.dat.res");
  std::vector<std::string> steps;
  for (const auto& [key, values] : blocks)
    if (key.first == "Velocity (m/s)")
      steps.push_back(key.second);
  EXPECT_EQ(steps, (std::vector<std::string>{"0", "0.5", "1", "1.2"}));
}

TEST(FluvaneRun, TooSmallTimeIncrement)
{
  // 2.1e-14, 2e-14, then 1e-15 at step 2.
  const fs::path dir = TankDir("small_dt", {{"\"0.1\" [s]", "\"1e-15+1.9e-14*(2-step)\" [s]"}});
  const Outcome r = Fluvane(dir, "-2D -name tank.dat");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.log, ErrorBlock("Too Small Time Increment found"));
  EXPECT_EQ(Count(r.out, "Initialising New Time Step"), 2);
}

}  // namespace
