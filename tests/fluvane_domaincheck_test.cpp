// The flow solver's data reading and domain construction, through the
// harness fluvane_domaincheck: the channel example's dump against values
// known by hand, and bad data files against their fatal reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

// The harness's dump of one data file, searched by line prefix.
class Dump {
 public:
  // Runs the harness once and keeps its exit code and output. The code is not checked here,
  // because some tests expect a run to fail. The data file named in options has to be in dir
  // before a Dump is made.
  Dump(const fs::path& dir, const std::string& options)
  {
    code = e2e::RunIn(dir, std::string(HARNESS_DIR) + "/fluvane_domaincheck " + options + " > dump.txt 2> stderr.txt");
    text = e2e::ReadText(dir / "dump.txt");
  }

  // The rest of the line that starts with prefix (and a blank).
  std::string Line(const std::string& prefix) const
  {
    // Scans the text anew on each call and returns the first match. Requiring a blank or a colon
    // after the prefix keeps "vector Vx" from matching a longer name that begins the same way.
    // Just one separator character is dropped, so a second blank stays in the result, as in the "
    // 1 2 16" expected for "flags".
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix + ' ', 0) == 0 || line.rfind(prefix + ':', 0) == 0)
        return line.substr(prefix.size() + 1);
    // This failure is not fatal: the caller goes on with an empty string, and Numbers then returns
    // an empty vector. A check that a vector is empty therefore still fails the test when its line
    // is absent from the dump.
    ADD_FAILURE() << "no line " << prefix;
    return "";
  }
  // The numbers after the colon of a line ("vector Vx 451: ...").
  std::vector<double> Numbers(const std::string& prefix) const
  {
    const std::string line = Line(prefix);
    // With "vector Vx 451: ..." Line returns "451: ...", and the count before the colon is skipped
    // here. When Line has already removed the colon, find gives npos, and npos + 1 wraps to 0, so
    // the whole rest is read.
    std::istringstream in(line.substr(line.find(':') + 1));
    std::vector<double> values;
    // Reading ends at the first word that is not a number, so a vector can come back shorter than
    // its line. This is why the tests compare sizes before they index.
    for (double x; in >> x;)
      values.push_back(x);
    return values;
  }
  // The value after a key in a line of key-value pairs ("run", "options").
  double Value(const std::string& prefix, const std::string& key) const
  {
    std::istringstream in(Line(prefix));
    // Compares whole words, so a key that is only part of a longer word does not match. The first
    // match counts, and the word after it is read as the value.
    for (std::string word; in >> word;)
      if (word == key) {
        // If no number follows the key, x is 0 after the read.
        double x = 0;
        in >> x;
        return x;
      }
    ADD_FAILURE() << "no " << key << " in " << prefix;
    // NAN compares unequal to everything, so a comparison made with the result fails as well.
    return NAN;
  }

  int code;
  std::string text;
};

// Makes a scratch directory with the channel example's data, changed in one place if from is
// given. Only the first occurrence of from is replaced, and it has to be there: otherwise find
// returns npos and replace throws out_of_range.
fs::path ChannelDir(const std::string& name, const std::string& from = "", const std::string& to = "")
{
  const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", name);
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/channel/channel.dat");
  // An empty from would be found at position 0, and to would then be inserted before the file's
  // first line.
  if (!from.empty())
    data.replace(data.find(from), from.size(), to);
  e2e::WriteText(dir / "channel.dat", data);
  return dir;
}

TEST(FluvaneDomainCheck, ChannelExample)
{
  const fs::path dir = ChannelDir("channel");
  const Dump d(dir, "-2D -name channel.dat");
  // Fatal, since the checks below need a complete dump. The message shows both the error stream
  // and the .err file, where the harness reports its data errors.
  ASSERT_EQ(d.code, 0) << e2e::ReadText(dir / "stderr.txt") << e2e::ReadText(dir / "channel.dat.err");

  EXPECT_EQ(d.Line("flags"), " 1 2 16");
  for (const char* order : {"NSAdvecStab", "NSPressStab", "TBAdvecStab", "TMAdvecStab", "PSAdvecStab", "ENAdvecStab"})
    EXPECT_EQ(d.Value("options", order), 1) << order;
  EXPECT_EQ(d.Value("options", "TurbulenceSmoothing"), 1);
  EXPECT_EQ(d.Value("options", "ControlIncrement"), -1);
  EXPECT_EQ(d.Value("options", "IntegrationScheme"), 1);

  // 41 x 11 nodes, node 1 + i + 41 j at (0.1 i, 0.1 j); set 1 holds the
  // columns i >= 20 and is numbered first, then set 2 adds i < 20.
  constexpr int n = 451;
  // Builds the expected order in two passes over the global numbers. The first takes the 21
  // columns i = 20 to 40 of each row: local 1 is global 21, local 22 is global 62. After 21 * 11 =
  // 231 nodes the second pass begins, so local 232 is global 1.
  std::vector<double> expected;
  for (int right : {1, 0})
    for (int g = 1; g <= n; ++g)
      if (((g - 1) % 41 >= 20) == (right == 1))
        expected.push_back(g);
  const std::vector<double> l2g = d.Numbers("LocalToGlobal"), g2l = d.Numbers("GlobalToLocal");
  EXPECT_EQ(l2g, expected);
  ASSERT_EQ(g2l.size(), static_cast<std::size_t>(n));
  // The two maps must be inverses. Their entries are numbers from 1 held in vectors indexed from
  // 0, hence the two subtractions: l2g[0] is 21, so g2l[20] must be 1.
  for (int local = 1; local <= n; ++local)
    EXPECT_EQ(g2l[static_cast<std::size_t>(l2g[local - 1] - 1)], local);
  EXPECT_EQ(d.Numbers("NodeOrder"), std::vector<double>(n, 1.0));

  // Sizing: velocity and pressure only; Ds because "Distance" is selected
  // when no result card is given, 1e100 without walls.
  for (const char* empty : {"vector Tm", "vector KE", "vector EN", "vector Vt", "vector Ps", "vector Cm", "vector Bt"})
    EXPECT_TRUE(d.Numbers(empty).empty()) << empty;
  EXPECT_EQ(d.Line("mark FixedTm"), "0");
  // The dump gives 451 here, the number of nodes, although vector KE was found empty above.
  EXPECT_EQ(d.Line("mark FixedKE"), "451");
  EXPECT_EQ(d.Numbers("vector Ds"), std::vector<double>(n, 1e100));
  EXPECT_EQ(d.Numbers("vector Pr").size(), static_cast<std::size_t>(n));

  const std::vector<double> y = d.Numbers("vector y"), vx = d.Numbers("vector Vx"), kvs = d.Numbers("vector KVs");
  ASSERT_EQ(vx.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(kvs.size(), static_cast<std::size_t>(n));
  // The velocity is a parabola over the unit height: 0 at y = 0 and y = 1, 0.54 at y = 0.1 and 1.5
  // at y = 0.5. The tolerance allows for rounding in the evaluated function and in y.
  for (std::size_t i = 0; i < vx.size(); ++i) {
    EXPECT_NEAR(vx[i], 6 * y[i] * (1 - y[i]), 1e-12) << i;
    EXPECT_NEAR(kvs[i], 0.1, 1e-12) << i;
  }
  // The x component equals the peak of the profile, 6 * 0.5 * 0.5 = 1.5.
  EXPECT_EQ(d.Numbers("vector ReferenceVelocityVector"), (std::vector<double>{1.5, 0, 0}));
  // The 40 by 10 cells of side 0.1 cover 4 x 1, and a 2D volume is this area times a unit depth.
  EXPECT_NEAR(d.Value("run", "TotalFluidVolume"), 4.0, 1e-12);

  const std::vector<double> norms = d.Numbers("table ConvergenceNorms");
  ASSERT_EQ(norms.size(), 23u);
  // k counts table entries from 1, hence norms[k - 1]. The conditional binds last, so entries 1,
  // 2, 3 and 12 are expected to be 1e-10 and the others 0.1.
  for (std::size_t k = 1; k <= 23; ++k)
    EXPECT_EQ(norms[k - 1], k <= 3 || k == 12 ? 1e-10 : 0.1) << k;
  const std::vector<double> lower = d.Numbers("table MinLimits"), upper = d.Numbers("table MaxLimits");
  ASSERT_EQ(lower.size(), 23u);
  ASSERT_EQ(upper.size(), 23u);
  EXPECT_EQ(lower[10], 1e-14);  // entry 11: no eddy viscosity
  EXPECT_EQ(upper[10], 1e-14);
  // Entry 1 starts as an inverted range, with its lower limit far above its upper one.
  EXPECT_EQ(lower[0], 1e100);
  EXPECT_EQ(upper[0], -1e100);

  // 96 times the node count, here 96 * 451 = 43296.
  EXPECT_EQ(d.Line("pool"), std::to_string(96 * n));
  EXPECT_EQ(d.Value("run", "StartUpFlag"), 1);
  EXPECT_EQ(d.Value("run", "Current_Step"), 1);
  EXPECT_EQ(d.Value("run", "TimeIncrement"), 0.5);
  EXPECT_EQ(d.Value("run", "GlobalInfo"), 1);
  // Compared as text, so the order and the spacing of the fields count too.
  EXPECT_EQ(d.Line("total Flags"), "1 1 0 0 0 0 0 Inner 1 1 1 1 1 1 Sets 2");
  EXPECT_EQ(d.Line("matrix Dz"), d.Line("matrix Dx"));

  // The run has to create both files even though it writes nothing into them.
  for (const char* extension : {".for", ".mov"}) {
    EXPECT_TRUE(fs::exists(dir / ("channel.dat" + std::string(extension)))) << extension;
    EXPECT_EQ(e2e::ReadText(dir / ("channel.dat" + std::string(extension))), "") << extension;
  }
  EXPECT_EQ(e2e::ReadText(dir / "channel.dat.res"), "Vistrel Post Results File 1.0\n");
}

// The card gives one norm above the 0.1 cap and one below it. 0.5 is cut to 0.1, 1e-3 is kept, and
// the third norm, which the card does not mention, stays at the 1e-10 seen in the plain example.
TEST(FluvaneDomainCheck, ToleranceDataCapsTheNorms)
{
  const fs::path dir =
      ChannelDir("norms", "ToleranceData;", "ToleranceData VelConvergenceNorm 0.5 PreConvergenceNorm 1e-3;");
  const Dump d(dir, "-2D -name channel.dat");
  ASSERT_EQ(d.code, 0);
  const std::vector<double> norms = d.Numbers("table ConvergenceNorms");
  ASSERT_EQ(norms.size(), 23u);
  EXPECT_EQ(norms[0], 0.1);
  EXPECT_EQ(norms[1], 1e-3);
  EXPECT_EQ(norms[2], 1e-10);
}

// A unit square in two triangles, one fluid set, every block present.
constexpr char kSquare[] =
    "FLUVANE_2D;\n"
    "ProblemDefinition;\n"
    "GeneralData Number_of_Steps 5 Time_Increment \"0.1\" [s] OutPut_Step 1 Max_Iterations 1;\n"
    "PhysicalData Gravity 0 -9.81 0 [m/s2];\n"
    "Nodes;\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n"
    "FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;\n"
    "InitialDataFunctions;\nEndInitialDataFunctions;\n"
    "ElmSets;\n"
    "Set 1 Type Fluid ElmType Triangle NNode 3;\n"
    "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n"
    "Elements\n1 1 2 3\n2 1 3 4\nEnd Elements\n"
    "EndElmSets;\n"
    "Boundary;\nEndBoundary;\n"
    "TotalDefinition;\nToleranceData;\nElmSets;\nEndElmSets;\n";

// Each case makes one text change to kSquare, or only passes another flag, and expects exit code 1
// with exactly one message in the .err file.
TEST(FluvaneDomainCheck, BadDataStopsWithItsMessage)
{
  // set and elements have to repeat the text of kSquare exactly, because one case searches for
  // them in order to remove the whole fluid set. Another case inserts all three fragments before
  // EndElmSets, which defines set 1 a second time.
  const std::string set = "Set 1 Type Fluid ElmType Triangle NNode 3;\n";
  const std::string elements = "Elements\n1 1 2 3\n2 1 3 4\nEnd Elements\n";
  const std::string properties = "PhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\n";
  // The first occurrence of from becomes to; where both are the same, only options makes the run
  // fail. text is the message alone, without the frame that the check below puts around it.
  struct Case {
    std::string from, to, options, text;
  };
  // Several search strings include the following line to pick the right block.
  // "EndElmSets;\nBoundary" is the end of the fluid's sets, while "ElmSets;\nEndElmSets;\n"
  // matches only the empty block under TotalDefinition. The Restart case relies on the scratch
  // directory holding no .rst file.
  const Case cases[] = {
      // A file of the other dimension names the flag it needs.
      {"FLUVANE_2D", "FLUVANE_3D", "-2D",
       "FLUVANE_2D: Incorrect input file format: the file is a 3D case, to be run with -3D"},
      {"FLUVANE_2D", "FLUVANE_2D", "-3D",
       "FLUVANE_3D: Incorrect input file format: the file is a 2D case, to be run with -2D"},
      {"FLUVANE_2D", "FLUVANE", "-2D", "FLUVANE_2D: Incorrect input file format"},
      {"GeneralData", "GeneralDatum", "-2D", "Wrong \"GeneralData\" card"},
      {"Number_of_Steps 5", "Number_of_Steps 0", "-2D", "Wrong Number of Steps"},
      {"\"0.1\" [s]", "\"0\" [s]", "-2D", "Too Small Time Increment found"},
      // inf - inf: not a number.
      {"\"0.1\" [s]", "\"1e308*10-1e308*10\" [s]", "-2D", "Too Small Time Increment found"},
      {"Gravity 0 -9.81 0", "Gravity 0 -9.81", "-2D", "Gravity must be three dimensional"},
      {"Backward_Euler;", "Backward_Euler Foo 3;", "-2D",
       "Bug found!\n Terms that don't have sense found in input file.\n\tFluidDefinition Solve_NavierStokes "
       "Integration_Scheme Backward_Euler Foo 3;"},
      {"Backward_Euler;", "Foo;", "-2D", "Integration type Foo not implemented"},
      {"InitialDataFunctions;\nEndInitialDataFunctions;\n", "", "-2D", "Wrong \"InitialDataFunctions\" card"},
      {"EndElmSets;\nBoundary", set + properties + elements + "EndElmSets;\nBoundary", "-2D",
       "Repeated index 1 in Plex Fluid Meshes"},
      {"Type Fluid", "Type Foo", "-2D", "ElmSet Foo not implemented"},
      {set + "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n" +
           elements,
       "", "-2D",
       "Fluid not defined.\nAssign Fluid properties to the geometry.\nCheck problems definition in "
       "Data>Problem_Data>PROBLEM."},
      {"Solve_NavierStokes", "Solve_NavierStokes Solve_Transpiration", "-2D",
       "Free Surfaces not defined for transpiration problem."},
      {"TotalDefinition;", "TotalDefinition VC_Inner_Iterations 0;", "-2D", "Wrong minimum VC_Inner_Iterations given"},
      {"TotalDefinition;", "TotalDefinitions;", "-2D", "Wrong input file found. TotalDefinition is missing."},
      {"EndElmSets;\nBoundary",
       "Set 2 Type Body ElmType Linear NNode 2;\nElements\n3 1 2\nEnd Elements\nEndElmSets;\nBoundary", "-2D",
       "BodyMesh: Wall type not defined"},
      {"EndElmSets;\nBoundary", "Set 2 Type WBody;\nEndElmSets;\nBoundary", "-2D", "BodyMesh: Wall type not defined"},
      {"Boundary;\n", "Boundary;\nNode 3 Velc 1 2;\n", "-2D",
       "Boundary Conditions Error: Velocity vector must have three components"},
      {"ElmSets;\nEndElmSets;\n", "ElmSets;\nSet 3 Type Interface;\nEndElmSets;\n", "-2D",
       "can't find word ***elements*** in input file\n"},
      {"ElmSets;\nEndElmSets;\n", "ElmSets;\nSet 3 Type Fluid;\nEndElmSets;\n", "-2D", "ElmSet Fluid not implemented"},
      {"FluidDefinition", "SolidDefinition", "-2D", "ElmSet Fluid not implemented"},
      {"Max_Iterations 1", "Max_Iterations 1 Restart", "-2D", "Cannot find input file \"square.dat.rst\""},
  };
  int k = 0;
  for (const Case& c : cases) {
    // k is raised before use, so the directories are bad1, bad2 and so on in the order of the
    // table, which helps to find the files of a failed case.
    const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "bad" + std::to_string(++k));
    std::string data = kSquare;
    const std::size_t at = data.find(c.from);
    // A change to kSquare can leave a case with nothing to replace. This names the search text and
    // ends the test before replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << c.from;
    data.replace(at, c.from.size(), c.to);
    e2e::WriteText(dir / "square.dat", data);
    const Dump d(dir, c.options + " -name square.dat");
    EXPECT_EQ(d.code, 1) << c.text;
    // The whole file is compared, so a second message or text after the first would fail too. A
    // message that itself ends in a line break is followed by another one.
    EXPECT_EQ(e2e::ReadText(dir / "square.dat.err"), "\n\n ERROR DETECTED :\n\n\n -->\t" + c.text + "\n") << c.text;
  }
}

TEST(FluvaneDomainCheck, BoundaryBlockAndBodies)
{
  // The bottom edge a wall, node 3 given its velocity, node 4 its pressure.
  std::string data = kSquare;
  // Element 3 is the edge from node 1 to node 2, the side of the square at y = 0.
  const std::string body =
      "Set 2 Type Body Name Floor YplusWall Yplus 50 ElmType Linear NNode 2;\nPhysicalPropertiesFunctions;\n"
      "EndPhysicalPropertiesFunctions;\nElements\n3 1 2\nEnd Elements\n";
  // 22 is the length of the search text, 12 characters for the first line and 10 for the second.
  // Both lines are put back, with the body before them and the boundary cards after, so the
  // EndBoundary card that follows still closes the block.
  data.replace(data.find("EndElmSets;\nBoundary;\n"), 22,
               body +
                   "EndElmSets;\nBoundary;\nBoundaryUnits Length [mm] Time [s] Mass [Kg];\n"
                   "Node 3 Velc 1000 0 0;\nNode 4 Pres 2;\n");
  const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "boundary");
  e2e::WriteText(dir / "square.dat", data);
  const Dump d(dir, "-2D -name square.dat");
  ASSERT_EQ(d.code, 0) << e2e::ReadText(dir / "square.dat.err");
  EXPECT_EQ(d.Line("body 2"), "Floor WallType 3 Elements 1 Nodes 2");
  // Local numbers follow the geometry: node g is local g.
  EXPECT_EQ(d.Numbers("marked FixedVx"), (std::vector<double>{3}));
  EXPECT_EQ(d.Numbers("marked FixedPr"), (std::vector<double>{4}));
  EXPECT_EQ(d.Numbers("marked NormalVelocityNodes"), (std::vector<double>{1, 2}));
  EXPECT_EQ(d.Numbers("marked WallNodes"), (std::vector<double>{1, 2}));
  // Index 2 is local node 3, and 1000 mm/s is 1 m/s.
  EXPECT_EQ(d.Numbers("vector Vx")[2], 1.0);
  EXPECT_EQ(d.Numbers("vector Pr")[3], 2000.0);  // 2 Kg/(mm s2)
  // The wall's normal points into the fluid (+y); its normal velocity is 0.
  EXPECT_EQ(d.Numbers("plex NormalToSurface"), (std::vector<double>{1, 0, 1, 0, 2, 0, 1, 0}));
  // Each row is a node number followed by its value, so nodes 1 and 2 both have 0.
  EXPECT_EQ(d.Numbers("plex NormalVelocity"), (std::vector<double>{1, 0, 2, 0}));
  // One entry for each of the square's four nodes, not just for the two on the wall.
  EXPECT_EQ(d.Numbers("vector WallPressure").size(), 4u);
}

TEST(FluvaneDomainCheck, UnwritableResultFileStopsTheRun)
{
  const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "resultfile");
  e2e::WriteText(dir / "square.dat", kSquare);
  // A directory that already has the result file's name makes opening that file for writing fail,
  // whatever rights the user running the test has.
  fs::create_directory(dir / "square.dat.res");
  const Dump d(dir, "-2D -name square.dat");
  EXPECT_EQ(d.code, 1);
  EXPECT_EQ(e2e::ReadText(dir / "square.dat.err"),
            "\n\n ERROR DETECTED :\n\n\n -->\tCannot open result file square.dat.res\n");
}

TEST(FluvaneDomainCheck, GeneralAndPhysicalData)
{
  const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "general");
  std::string data = kSquare;
  // Works on data by reference, so each call edits the text left by the calls before it. As in
  // ChannelDir, the search text has to be present.
  const auto replace = [&data](const std::string& from, const std::string& to) {
    data.replace(data.find(from), from.size(), to);
  };
  // No unit cards; output start beyond the steps; results selected.
  replace("Max_Iterations 1;", "Max_Iterations 2 OutPut_Start 500 Initial_Steps -3 Start_Up_Control Both;");
  replace("PhysicalData Gravity 0 -9.81 0 [m/s2];",
          "PhysicalData Gravity 0 0 0 [m/s2] Pres_Origin 1 2 3 [m];\nWriteResultsData Velocity Distance "
          "Fluvane_PostMode Binary;");
  replace("Nodes;", "Nodes CoordinateUnits [cm];");
  e2e::WriteText(dir / "square.dat", data);
  const Dump d(dir, "-2D -name square.dat");
  ASSERT_EQ(d.code, 0) << e2e::ReadText(dir / "square.dat.err");
  // The start of 500 lies beyond the 5 steps and is lowered to 5; the -3 initial steps below are
  // raised to 0.
  EXPECT_EQ(d.Value("run", "OutPut_Start"), 5);
  EXPECT_EQ(d.Value("run", "Initial_Steps"), 0);
  EXPECT_EQ(d.Value("run", "Start_Up_Control"), 3);
  EXPECT_EQ(d.Value("run", "PostMode"), 2);
  EXPECT_EQ(d.Value("run", "PressureOriginGiven"), 1);
  EXPECT_EQ(d.Numbers("vector PressureOrigin"), (std::vector<double>{1, 2, 3}));
  // A null gravity vector has no length to divide by, so its direction is expected to stay zero.
  EXPECT_EQ(d.Numbers("vector GravityDirection"), (std::vector<double>{0, 0, 0}));
  // Flags are counted from 1, so flag k is at index k - 1. Comparing all 39 also shows that no
  // other flag was set.
  std::vector<double> flags(39, 0.0);
  for (int k : {2, 9, 19, 39})
    flags[static_cast<std::size_t>(k - 1)] = 1;
  EXPECT_EQ(d.Numbers("WriteResultsFlags"), flags);
  // Coordinates in cm: the square is 1 cm wide.
  EXPECT_NEAR(d.Value("run", "TotalFluidVolume"), 1e-4, 1e-18);
  // These are warnings only: the run has exited with 0, and the messages go to the .war file. They
  // are searched for, not compared whole, so other warnings may stand beside them.
  const std::string warnings = e2e::ReadText(dir / "square.dat.war");
  for (const char* text : {"Changed OutPut_Start to 5", "Null gravity vector found. Is it correct?"})
    EXPECT_NE(warnings.find(text), std::string::npos) << text;
}

TEST(FluvaneDomainCheck, TetrahedronIn3D)
{
  // One tetrahedron with legs of 1000 mm: volume 1/6 m3 in internal units.
  const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "tetrahedron");
  // Lengths are in mm here but the velocity function is in m/s, so the checks below show whether
  // coordinates are converted before the function is evaluated.
  e2e::WriteText(dir / "tetra.dat",
                 "FLUVANE_3D;\nProblemDefinition;\n"
                 "GeneralData Number_of_Steps 3 Time_Increment \"0.5*(1+t)\" [s] OutPut_Step 1 Max_Iterations 2;\n"
                 "PhysicalData Gravity 0 0 -9.81 [m/s2];\n"
                 "WriteResultsData Velocity Fluvane_PostMode AsciiZipped;\n"
                 "Nodes CoordinateUnits [mm];\n1 0 0 0\n2 1000 0 0\n3 0 1000 0\n4 0 0 1000\n"
                 "FluidDefinition Solve_NStoFractionalStep SplitPressure Solve_Temperature "
                 "Integration_Scheme Crank_Nicolson;\n"
                 "InitialDataFunctions;\nFunction VelocityZ \"x+y\" [m/s];\nEndInitialDataFunctions;\n"
                 "ElmSets;\nSet 4 Type Fluid Name Air ElmType Tetrahedra NNode 4;\n"
                 "PhysicalPropertiesFunctions;\nFunction Density \"1.2\" [Kg/m3];\n"
                 "Function Viscosity \"1.8e-5\" [Kg/m.s];\nEndPhysicalPropertiesFunctions;\n"
                 "Elements\n1 1 2 3 4\nEnd Elements\nEndElmSets;\nBoundary;\nEndBoundary;\n"
                 "TotalDefinition TM_Inner_Iterations 3;\nToleranceData;\nElmSets;\nEndElmSets;\n");
  const Dump d(dir, "-3D -name tetra.dat");
  ASSERT_EQ(d.code, 0) << e2e::ReadText(dir / "tetra.dat.err");
  EXPECT_EQ(d.Line("flags"), " 1 2 3 17");
  EXPECT_EQ(d.Value("options", "SplitPressure"), 1);
  EXPECT_EQ(d.Value("options", "IntegrationScheme"), 2);
  // The legs are 1 m after conversion, so the volume is 1 * 1 * 1 / 6.
  EXPECT_NEAR(d.Value("run", "TotalFluidVolume"), 1.0 / 6.0, 1e-14);
  EXPECT_EQ(d.Value("run", "PostMode"), 1);
  EXPECT_EQ(d.Numbers("vector Tm").size(), 4u);
  EXPECT_EQ(d.Numbers("vector Ds"), std::vector<double>{});  // "Distance" not selected
  // The initial function x + y is evaluated in metres: nodes 2 and 3 lie 1 m along x and y and get
  // 1, while node 1 at the origin and node 4 on the z axis get 0.
  EXPECT_EQ(d.Numbers("vector Vz"), (std::vector<double>{0, 1, 1, 0}));
  // The 3 given as TM_Inner_Iterations appears as the fourth number after "Inner"; the other five
  // stay at 1.
  EXPECT_EQ(d.Line("total Flags"), "1 1 1 0 0 0 0 Inner 1 1 1 3 1 1 Sets 1");
  // The compressed form: a gzip stream.
  const std::string result = e2e::ReadText(dir / "tetra.dat.res");
  ASSERT_GE(result.size(), 2u);
  // The two bytes are the gzip signature. The casts matter where char is signed, since 0x8b would
  // then read as a negative number and never compare equal.
  EXPECT_EQ(static_cast<unsigned char>(result[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(result[1]), 0x8b);
}

TEST(FluvaneDomainCheck, RestartHeader)
{
  // Step 4 of 5 written: the run goes on to the fluid domain's restart
  // section, which this file lacks; step 5 written leaves nothing to run.
  for (const auto& [written, text] :
       {std::pair{4, "Wrong \"Fluid\" card"},
        std::pair{5,
                  "(Current_Step > Number_of_Steps) found in restart file. Increase Number_of_Steps to run a "
                  "Restart."}}) {
    const fs::path dir = e2e::ScratchDir("fluvane_domaincheck", "restart" + std::to_string(written));
    std::string data = kSquare;
    // 16 is the length of "Max_Iterations 1", so the word Restart is added and the card's closing
    // semicolon is kept.
    data.replace(data.find("Max_Iterations 1"), 16, "Max_Iterations 1 Restart");
    e2e::WriteText(dir / "square.dat", data);
    e2e::WriteText(dir / "square.dat.rst",
                   "Problem;\nCurrent_Step = " + std::to_string(written) + " ,\tTotal_Time = 0.4;\nEndProblem;\n");
    const Dump d(dir, "-2D -name square.dat");
    // Both runs fail, so the exit code alone cannot tell them apart. The message shows how far
    // each one got: after step 4 the run can still do step 5, while after step 5 the next would be
    // 6, beyond Number_of_Steps.
    EXPECT_EQ(d.code, 1);
    EXPECT_EQ(e2e::ReadText(dir / "square.dat.err"), "\n\n ERROR DETECTED :\n\n\n -->\t" + std::string(text) + "\n");
  }
}

}  // namespace
