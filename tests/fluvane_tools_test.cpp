// fluvane's tool mode ("-tool"): exit codes and exact outputs of the tools
// that work on their arguments, the meshes of a data file, and the restart
// file and averages rebuilt from saved results of the tank example.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

// Runs the fluvane binary through the shell in a scratch folder for each test and checks its exit
// code, both output streams and the files it leaves beside the data file. The tests first write a
// small data file, or copy the tank example and put a made-up results file next to it, then start
// a tool through one helper and compare text. Errors found once a data file is named are looked up
// in that file's ".err", while the tools that work on arguments alone report on standard error.
// The saved results are built as text from a function of the node number, so the expected
// pressures and averages follow by hand.
struct Outcome {
  int code;
  std::string out, err;
};

// The arguments go into a shell command as they are, so the caller quotes for the shell:
// '2*x+sin(y)' needs its quotes because of the star and the parentheses. Each call overwrites
// out.txt and err.txt in the folder; the outcome holds their text, so an earlier one stays valid
// after a later run.
Outcome Fluvane(const fs::path& dir, const std::string& arguments)
{
  Outcome o;
  o.code = e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane " + arguments + " > out.txt 2> err.txt");
  o.out = e2e::ReadText(dir / "out.txt");
  o.err = e2e::ReadText(dir / "err.txt");
  return o;
}

// The frame of a fatal message on standard error: two newlines before the text and one after it.
// The comparisons are exact, so these count.
std::string Fatal(const std::string& text)
{
  return "\n\n" + text + "\n";
}

TEST(FluvaneTools, ArgumentToolsTable)
{
  struct Case {
    const char* arguments;
    int code;
    std::string out, err;
  };
  // The rows also fix lenient behaviour: "abc" converts as 0 with exit code 0, and tool and
  // magnitude names match in lower case. Create_Rst without a data file prints its message outside
  // the usual frame, so that row does not use Fatal.
  const Case cases[] = {
      {"Convert_Units 2.5 [m] [m] Length", 0, "2.5\n", ""},
      {"Convert_Units 5 [m] [s] Undimensional", 0, "5\n", ""},
      {"Convert_Units abc [m] [m] Length", 0, "0\n", ""},
      {"Convert_Units 1 [m] [mm] length", 0, "1000\n", ""},
      {"Convert_Units 1 [m]", 1, "", Fatal("Fluvane Tool Convert_Units: Wrong argument found.")},
      {"Check_Units [m] Length", 0, "", ""},
      {"check_units [s] Length", 1, "", Fatal("Wrong dimension found")},
      {"Check_Units [m]", 1, "", Fatal("Fluvane Tool Check_Units: Wrong argument found.")},
      {"Check_Units [m/s] Speed", 1, "", Fatal("Cannot find magnitude for: Speed.")},
      {"Check_Function '2*x+sin(y)'", 0, "", ""},
      {"Check_Function 'x+*'", 1, "", Fatal("Function  compiler error: Syntax error * in function")},
      {"Check_Function", 1, "", Fatal("Fluvane Tool Check_Function: Wrong argument found.")},
      {"Foo", 1, "", Fatal("Tool type Foo not implemented")},
      {"TCL_Script", 0, "Devuelve 2\n\n", ""},
      {"Create_Rst", 1, "", "Option [ -name \"DataFileName\" ] required.\n"},
  };
  const fs::path dir = e2e::ScratchDir("fluvane_tools", "table");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome o = Fluvane(dir, std::string("-tool ") + c.arguments);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
}

TEST(FluvaneTools, SinkAndTrimOpensTheDataFileThenStops)
{
  // The data file holds nothing but its opening statement, which is enough to get as far as the
  // choice of the tool.
  const fs::path dir = e2e::ScratchDir("fluvane_tools", "sat");
  e2e::WriteText(dir / "a.dat", "FLUVANE_2D;\n");
  const Outcome o = Fluvane(dir, "-name a.dat -tool Sink_and_Trim");
  EXPECT_EQ(o.code, 1);
  EXPECT_NE(e2e::ReadText(dir / "a.dat.err").find("Error: Tool Sink_and_Trim not implemented\n"), std::string::npos);
  EXPECT_EQ(Fluvane(dir, "-name missing.dat -tool Sink_and_Trim").code, 1);
  // The error file takes its name from the argument, even when no such data file exists.
  EXPECT_NE(e2e::ReadText(dir / "missing.dat.err").find("Cannot find input file \"missing.dat\""), std::string::npos);
}

// Words that follow a word with "type" are echoed lower-cased; fluid and
// solid sets are written, a body set is not.
TEST(FluvaneTools, WriteMeshWritesTheFluidAndSolidMeshes)
{
  const fs::path dir = e2e::ScratchDir("fluvane_tools", "mesh");
  e2e::WriteText(dir / "m.dat",
                 "FLUVANE_2D;\nNodes CoordinateUnits [m];\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 2 0 0\n"
                 "FluidDefinition;\nElmSets;\nSet 1 Type Fluid ElmType Triangle NNode 3;\nElements\n1 1 2 3\n"
                 "End Elements\nSet 2 Type Body InvisWall ElmType Linear NNode 2;\nElements\n1 1 2\nEnd Elements\n"
                 "EndElmSets;\nSolidDefinition;\nSet 3 Type SOLID ElmType Triangle NNode 3;\nElements\n"
                 "7 2 5 3\nEnd Elements\n" +
                     // Words of any length: this one holds "type" after 3000 letters.
                     std::string(3000, 'a') + "Type " + std::string(2000, 'B') + "\n");
  const Outcome o = Fluvane(dir, "-name m.dat -tool write_mesh");
  // "triangle" is missing from the echo although it follows "ElmType": that word is echoed for the
  // body set, which is passed over, but not for the two sets that are written.
  EXPECT_EQ(o.code, 0) << o.err;
  // The empty line opens every run with a data-file name.
  EXPECT_EQ(o.out, "\nfluid\nbody\nlinear\nsolid\n" + std::string(2000, 'b') + "\nSuccess !!!\n");
  const std::string node = "    1              0              0              0\n";
  // Each set becomes a mesh block of its own with just the nodes its elements use, in ascending
  // order. Nodes 2 and 3 therefore appear in both blocks and node 4 in neither, while element 7
  // keeps its number and its node order 2 5 3.
  EXPECT_EQ(e2e::ReadText(dir / "m.dat.out.msh"),
            "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n" + node +
                "    2              1              0              0\n"
                "    3              1              1              0\nend coordinates\n\nElements\n"
                "    1                1              2              3\nend elements\n"
                "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n"
                "    2              1              0              0\n"
                "    3              1              1              0\n"
                "    5              2              0              0\nend coordinates\n\nElements\n"
                "    7                2              5              3\nend elements\n");
  // Write_BoundMesh writes the body set instead.
  const Outcome bound = Fluvane(dir, "-name m.dat -tool Write_BoundMesh");
  EXPECT_EQ(bound.code, 0) << bound.err;
  // Both tools write to the same file name, so comparing the whole file also shows that nothing of
  // the earlier triangles remains.
  EXPECT_EQ(e2e::ReadText(dir / "m.dat.out.msh"), "MESH    dimension = 3 ElemType Linear  Nnode = 2\nCoordinates\n" +
                                                      node +
                                                      "    2              1              0              0\n"
                                                      "end coordinates\n\nElements\n"
                                                      "    1                1              2\nend elements\n");
  e2e::WriteText(dir / "none.dat", "FLUVANE_2D;\n");
  EXPECT_EQ(Fluvane(dir, "-name none.dat -tool Write_Mesh").code, 1);
  EXPECT_NE(e2e::ReadText(dir / "none.dat.err").find("Wrong node data in Write_Mesh tool"), std::string::npos);
}

// Saved results of the tank (121 nodes on the unit square, node k at
// x = ((k - 1) mod 11) / 10): blocks of one value per node.
std::string Block(const std::string& name, double time, const std::string& values)
{
  // The values must end with a newline, because "End Values" follows them directly. The time is
  // printed in the stream's default format, so 0.25 stays "0.25".
  std::ostringstream out;
  out << "Result \"" << name << "\" \"TURVEX\" " << time << " Scalar OnNodes\nValues\n" << values << "End Values\n";
  return out.str();
}

// Takes a plain function pointer, so a lambda passed here cannot capture anything. Passing 122 as
// the last node gives one more than the tank has.
std::string Values(double (*value)(int k), int last = 121)
{
  std::ostringstream out;
  // 17 significant digits let a double survive the trip through text unchanged.
  out.precision(17);
  for (int k = 1; k <= last; ++k)
    out << k << ' ' << value(k) << '\n';
  return out.str();
}

double X(int k)
{
  // Node 11 gives 1.0 and node 12 starts the next row at 0.
  return ((k - 1) % 11) / 10.0;
}

fs::path Tank(const std::string& name)
{
  const fs::path dir = e2e::ScratchDir("fluvane_tools", name);
  // Works on a copy, since a test may edit tank.dat and the tools write beside it. copy_file
  // throws if the target exists, so each test needs its own folder name.
  fs::copy_file(fs::path(EXAMPLES_DIR) / "fluvane/tank/tank.dat", dir / "tank.dat");
  return dir;
}

TEST(FluvaneTools, CreateRstTakesTheLastPressureBlockAndPassesVelocityOver)
{
  const fs::path dir = Tank("rst");
  // The constants 7 and 9 are markers: either one in the restart file would mean that the first
  // pressure block or the velocity block had been used.
  e2e::WriteText(dir / "tank.dat.res.bak", "Vistrel Post Results File 1.0\n" +
                                               Block("PRESSURE", 0.1, Values([](int) { return 7.0; })) +
                                               Block("Velocity", 0.1, Values([](int) { return 9.0; })) +
                                               Block("PRESSURE", 0.2, Values([](int k) { return 0.5 * k; })));
  const Outcome o = Fluvane(dir, "-2D -name tank.dat -tool Create_Rst");
  ASSERT_EQ(o.code, 0) << e2e::ReadText(dir / "tank.dat.err");
  const std::string rst = e2e::ReadText(dir / "tank.dat.rst");
  // Step and time are 0 although the block used was saved at time 0.2.
  EXPECT_TRUE(rst.starts_with("Problem;\nCurrent_Step = 0 ,\tTotal_Time = 0;\nFluid;\n")) << rst.substr(0, 200);
  EXPECT_TRUE(rst.ends_with("EndFluid;\nEndProblem;\n"));
  // The pressure record holds 0.5 k at local node k (tank nodes are numbered
  // in their own order), the velocity stays 0.
  const auto record = [&rst](const std::string& tag) {
    // A missing tag makes substr throw, which fails the test.
    std::istringstream in(rst.substr(rst.find(tag)));
    std::string word;
    while (in >> word && !word.ends_with(";"))  // tag, "len = 121;"
      continue;
    std::vector<double> v;
    // The size is tested before reading, so nothing past the 121st value is consumed. A shorter
    // record ends the loop early and yields fewer values.
    for (double x; v.size() < 121 && in >> x;)
      v.push_back(x);
    return v;
  };
  const std::vector<double> p = record("_Prest_");
  ASSERT_EQ(p.size(), 121u);
  // Index 0 is node 1, 0.5 x 1, and index 120 is node 121, 0.5 x 121 = 60.5.
  EXPECT_DOUBLE_EQ(p[0], 0.5);
  EXPECT_DOUBLE_EQ(p[120], 60.5);
  for (double v : record("_VeltX_"))
    EXPECT_EQ(v, 0.0);

  // A restart run takes the file (of a fluid at rest: the flow stages that
  // would move the tank's water are not part of this test).
  e2e::WriteText(dir / "tank.dat.res.bak", Block("PRESSURE", 0.1, Values([](int) { return 0.0; })));
  // Replaces the restart file made above by one with zero pressure; the saved results work without
  // their header line too.
  ASSERT_EQ(Fluvane(dir, "-2D -name tank.dat -tool Create_Rst").code, 0);
  std::string data = e2e::ReadText(dir / "tank.dat");
  // 12 is the length of "GeneralData " with its trailing space, so the new word goes in right
  // behind the card's name.
  data.replace(data.find("GeneralData "), 12, "GeneralData Restart ");
  e2e::WriteText(dir / "tank.dat", data);
  // Without "-tool" this is a solver run, and its exit code is what shows that the restart file
  // was accepted.
  EXPECT_EQ(Fluvane(dir, "-2D -name tank.dat").code, 0) << e2e::ReadText(dir / "tank.dat.err");
}

TEST(FluvaneTools, CreateRstRefusesANodeOutsideTheGeometry)
{
  const fs::path dir = Tank("rstbad");
  // Node 122 is the first number past the tank's 121 nodes.
  e2e::WriteText(dir / "tank.dat.res.bak", Block("PRESSURE", 0.1, Values([](int) { return 1.0; }, 122)));
  EXPECT_EQ(Fluvane(dir, "-2D -name tank.dat -tool Create_Rst").code, 1);
  EXPECT_NE(e2e::ReadText(dir / "tank.dat.err").find("Node 122 of the saved results is not a node of the geometry"),
            std::string::npos);
}

// The mean of p = x over the unit square is 1/2, of p = 3 it is 3; the
// velocity block prints nothing.
TEST(FluvaneTools, WriteAveragePrintsOneLinePerPressureBlock)
{
  const fs::path dir = Tank("average");
  // The velocity block stands between the two pressure blocks, so the tool has to pass over it and
  // go on reading.
  e2e::WriteText(dir / "tank.dat.res.bak", Block("PRESSURE", 0.1, Values(X)) +
                                               Block("VELOCITY", 0.1, Values([](int) { return 1.0; })) +
                                               Block("PRESSURE", 0.25, Values([](int) { return 3.0; })));
  const Outcome o = Fluvane(dir, "-2D -name tank.dat -tool Write_Average");
  EXPECT_EQ(o.code, 0) << e2e::ReadText(dir / "tank.dat.err");
  std::string lines;
  std::istringstream out(o.out);
  // Keeps the "Time " lines alone, as a run with a data file prints other lines as well.
  for (std::string line; std::getline(out, line);)
    if (line.starts_with("Time "))
      lines += line + "\n";
  EXPECT_EQ(lines, "Time 0.1 - Pressure 0.5\nTime 0.25 - Pressure 3\n");
}

}  // namespace
