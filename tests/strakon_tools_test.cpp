// strakon's two tools run as processes: -d compares the text results of the
// examples, -t projects forces written in the flow solver's format onto
// structural meshes. The tools write fixed names, so each runs in its own
// scratch directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

int Count(const std::string& text, const std::string& what)
{
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

// Runs an example with text results in dir; gives the results file name.
std::string Solve(const fs::path& dir, const std::string& example, const std::string& options = "")
{
  CopyExample(example, dir, example + ".dat");
  EXPECT_EQ(RunStrakon(dir, options + example + ".dat"), 0) << example;
  return example + ".moravel.res";
}

// The Drel,max values of every compared pair, in percent.
std::vector<double> RelativeDifferences(const std::string& report)
{
  std::vector<double> values;
  for (std::size_t at = report.find("\tDrel,max="); at != std::string::npos; at = report.find("\tDrel,max=", at + 1))
    values.push_back(std::stod(report.substr(at + 10)));
  return values;
}

TEST(StrakonCompare, ExamplesCompareCleanlyWithThemselves)
{
  // The steel frame's results hold a ranges table before its last results; the plate
  // is a shell model.
  for (const std::string example : {"cantilever", "steelframe", "plate"}) {
    const fs::path dir = ScratchDir("strakon_compare", example);
    const std::string res = Solve(dir, example);
    ASSERT_EQ(RunStrakon(dir, "-d " + res + " " + res + " r.log"), 0) << ReadText(dir / "stdout.txt");
    const std::string report = ReadText(dir / "r.log");
    const int results = Count(ReadText(dir / res), "\nResult \"");
    EXPECT_GT(results, 8);
    EXPECT_EQ(Count(report, "\nComparing result:  analysis: "), results) << example;
    EXPECT_EQ(Count(report, "\tDmax=0\t"), results);
    EXPECT_EQ(Count(report, "\tDrel,max=0%\n"), results);
    EXPECT_TRUE(report.ends_with("\nTHERE ARE NO MAXIMUM ERRORS:\n")) << report;
    EXPECT_EQ(ReadText(dir / "stdout.txt"), "");
    // No analysis and no message file.
    EXPECT_FALSE(fs::exists(dir / "r.moravel.res"));
  }
}

TEST(StrakonCompare, RenumberingDoesNotChangeThePortalResults)
{
  const fs::path dir = ScratchDir("strakon_compare", "portal");
  Solve(dir, "portal");
  fs::rename(dir / "portal.moravel.res", dir / "renumbered.res");
  Solve(dir, "portal", "-r0 ");
  ASSERT_EQ(RunStrakon(dir, "-d renumbered.res portal.moravel.res"), 0);
  const std::string report = ReadText(dir / "stdout.txt");
  EXPECT_EQ(Count(report, "\nComparing result:"), Count(ReadText(dir / "renumbered.res"), "\nResult \""));
  const std::vector<double> drel = RelativeDifferences(report);
  ASSERT_FALSE(drel.empty());
  for (double d : drel)
    EXPECT_LT(d, 1e-9 * 100);
}

TEST(StrakonCompare, ChangedTipDisplacementIsTheMaximumError)
{
  const fs::path dir = ScratchDir("strakon_compare", "changed");
  const std::string res = Solve(dir, "cantilever");
  std::string text = ReadText(dir / res);
  const std::size_t tip = text.find("\n11 0 0.004 0\n");
  ASSERT_NE(tip, std::string::npos);
  text.replace(tip, 14, "\n11 0 0.005 0\n");
  WriteText(dir / "changed.res", text);
  ASSERT_EQ(RunStrakon(dir, "-d " + res + " changed.res r.log"), 0);
  // The moduli 0.004 and 0.005 of node 11: Dmax 0.001 of Vmax 0.005.
  const std::string report = ReadText(dir / "r.log");
  EXPECT_NE(report.find("name: \"Displacements (m)\" step: 1\n\tVmax=0.005\t(node 11)\n\tDmax=0.001\t(node 11)\n"
                        "\tDrel,max=20%\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\nMAXIMUM ERRORS:\nresult:  analysis: \"Estatic\" name: \"Displacements (m)\" step: 1\n"),
            std::string::npos);
}

// A frame's results against a plate's: every result of both is reported as
// of another size, the report is written whole, and the run ends with
// exit code 2; in the other order alike.
TEST(StrakonCompare, ResultsOfTwoModelsAreReportedThenRefused)
{
  const fs::path dir = ScratchDir("strakon_compare", "two_models");
  const std::string frame = Solve(dir, "cantilever"), plate = Solve(dir, "plate");
  for (const auto& [first, second] : {std::pair(frame, plate), std::pair(plate, frame)}) {
    SCOPED_TRACE(first);
    ASSERT_EQ(RunStrakon(dir, "-d " + first + " " + second + " r.log"), 2);
    const std::string output = ReadText(dir / "stdout.txt");
    const int mismatches = Count(output, " have different number of nodes/elements in both files\n");
    EXPECT_GT(mismatches, 0) << output;
    EXPECT_EQ(Count(output, "error: Result "), mismatches) << output;
    const std::string report = ReadText(dir / "r.log");
    EXPECT_EQ(Count(report, " have different number of nodes/elements in both files\n"), mismatches);
    EXPECT_NE(report.find("\nMAXIMUM ERRORS:\n"), std::string::npos) << report;
  }
}

TEST(StrakonCompare, RefusesBinaryResultsAndBadCalls)
{
  const fs::path dir = ScratchDir("strakon_compare", "refusals");
  CopyExample("cantilever", dir, "binary.dat", {{"WriteAsciiResults", ""}});
  ASSERT_EQ(RunStrakon(dir, "binary.dat"), 0);
  EXPECT_EQ(RunStrakon(dir, "-d binary.moravel.res binary.moravel.res"), 2);
  EXPECT_EQ(ReadText(dir / "stdout.txt"),
            "error: It is possible only to read 'Vistrel Post Results File 1.0'. Line= 1\n");

  EXPECT_EQ(RunStrakon(dir, "-d binary.moravel.res"), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "ERROR!\nUsage: " + std::string(BIN_DIR) +
                                              "/strakon -d FILE1.moravel.res FILE2.moravel.res ?results.log?\n");
  EXPECT_EQ(RunStrakon(dir, "-d missing.res binary.moravel.res"), 2);
  EXPECT_EQ(ReadText(dir / "stdout.txt"), "error: could not read file 'missing.res'\n");
}

// A fluid wall of two triangles on the square 0..2 x 0..2 with the forces
// f = (1 + x/2 + y, 0, 10 + 5x + 10y), linear, so every structural node in
// the square receives exactly -f at its position. Written as the flow solver
// writes it: a real time, every coordinate in a first block without
// elements, then one body block whose element lines end after the nodes.
const char* FluidMesh =
    "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n"
    "    1              0              0              0\n"
    "    2              2              0              0\n"
    "    3              0              2              0\n"
    "    4              2              2              0\n"
    "end coordinates\n\nElements\nend elements\n"
    "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\nend coordinates\n\nElements\n"
    "    1                1              2              3\n"
    "    2                2              4              3\n"
    "end elements\n";
const char* FluidForces =
    "FORCE           2    0.25   2    1    1    1\nFORCEX\nFORCEY\nFORCEZ\n"
    "\t1\t1\t0\t10\n\t2\t2\t0\t20\n\t3\t3\t0\t30\n\t4\t4\t0\t40\n";

double ForceX(double x, double y)
{
  return 1 + x / 2 + y;
}
double ForceZ(double x, double y)
{
  return 10 + 5 * x + 10 * y;
}

// Lines of a text file split into their numbers.
std::vector<std::vector<double>> Rows(const std::string& text)
{
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<double> row;
    for (double v; words >> v;)
      row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

TEST(StrakonProjection, LinearForcesOnATriangleMeshAreReproduced)
{
  // Structural nodes 1..120 on a grid inside the square; the triangles
  // (k, k+1, k+2) use nodes 1..100 only.
  const fs::path dir = ScratchDir("strakon_projection", "triangles");
  std::ostringstream mesh;
  mesh << "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n";
  auto at = [](int i) { return std::pair{0.2 * (i % 10), 0.15 * (i / 10)}; };
  for (int i = 1; i <= 120; ++i)
    mesh << i << " " << at(i).first << " " << at(i).second << " 0\n";
  mesh << "end coordinates\n\nElements\n";
  for (int k = 1; k <= 98; ++k)
    mesh << k << " " << k << " " << k + 1 << " " << k + 2 << " 1\n";
  mesh << "end elements\n";
  WriteText(dir / "wall.skon.msh", FluidMesh);
  WriteText(dir / "wall.skon.res", FluidForces);
  WriteText(dir / "hull.msh", mesh.str());
  ASSERT_EQ(RunStrakon(dir, "-t wall.skon.msh wall.skon.res hull.msh loads.txt"), 0) << ReadText(dir / "stdout.txt");

  const auto loads = Rows(ReadText(dir / "loads.txt"));
  ASSERT_EQ(loads.size(), 98u);
  for (int k = 1; k <= 98; ++k) {
    const auto& row = loads[k - 1];
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], k);
    double x = 0, y = 0;
    for (int i = k; i < k + 3; ++i)
      x += at(i).first / 3, y += at(i).second / 3;
    EXPECT_NEAR(row[1], -ForceX(x, y), 1e-4) << k;
    EXPECT_NEAR(row[2], 0.0, 1e-12);
    EXPECT_NEAR(row[3], -ForceZ(x, y), 1e-3) << k;
  }
  const std::string nodal = ReadText(dir / "test.moravel.res");
  EXPECT_EQ(nodal.rfind("FORCE           2    0   2    1    1    1\nFORCEX\nFORCEY\nFORCEZ\n", 0), 0u);
  const auto rows = Rows(nodal);
  ASSERT_EQ(rows.size(), 4u + 120u);
  for (int i = 1; i <= 120; ++i) {
    const auto& row = rows[3 + i];
    EXPECT_EQ(row[0], i);
    if (i > 100) {
      EXPECT_EQ(row, (std::vector<double>{double(i), 0, 0, 0}));
    } else {
      EXPECT_NEAR(row[1], -ForceX(at(i).first, at(i).second), 1e-4) << i;
      EXPECT_NEAR(row[3], -ForceZ(at(i).first, at(i).second), 1e-3) << i;
    }
  }
  EXPECT_EQ(ReadText(dir / "test.fluvane.res"),
            "FORCE           2    0   2    1    1    1\nFORCEX\nFORCEY\nFORCEZ\n"
            "\t1\t1\t0\t10\n\t2\t2\t0\t20\n\t3\t3\t0\t30\n\t4\t4\t0\t40\n");
  EXPECT_EQ(ReadText(dir / "test.fluvane.msh").rfind("MESH    dimension 3 TElemType Triangle  Nnode 3\n", 0), 0u);
  const std::string checkMesh = ReadText(dir / "test.moravel.msh");
  EXPECT_NE(checkMesh.find("\n  100              0            1.5              0\n"), std::string::npos);
  EXPECT_EQ(checkMesh.find("\n  101 "), std::string::npos);
  EXPECT_NE(ReadText(dir / "time.tim").find("Interpolating"), std::string::npos);
  EXPECT_EQ(ReadText(dir / "stdout.txt"), "");
}

TEST(StrakonProjection, LineElementsInterpolateAndExtrapolate)
{
  // Fluid line nodes at x = 0, 1, 2 with f = (x + 1, 0, 2x); structural
  // nodes at x = -0.5 (before the first node: extrapolated), 0.5 (the middle
  // of a line) and 1 (on a fluid node).
  const fs::path dir = ScratchDir("strakon_projection", "lines");
  WriteText(dir / "f.msh",
            "MESH    dimension = 3 ElemType Linear  Nnode = 2\nCoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\n"
            "end coordinates\n\nElements\n1 1 2\n2 2 3\nend elements\n");
  WriteText(dir / "f.res",
            "FORCE           2    1.5e-05   2    1    1    1\nFORCEX\nFORCEY\nFORCEZ\n"
            "\t1\t1\t0\t0\n\t2\t2\t0\t2\n\t3\t3\t0\t4\n");
  WriteText(dir / "s.msh",
            "MESH    dimension = 3 ElemType Linear  Nnode = 2\nCoordinates\n1 -0.5 0 0\n2 0.5 0 0\n3 1 0 0\n"
            "end coordinates\n\nElements\n1 1 2\n2 2 3\nend elements\n");
  ASSERT_EQ(RunStrakon(dir, "-t f.msh f.res s.msh out.txt"), 0) << ReadText(dir / "stdout.txt");
  EXPECT_EQ(ReadText(dir / "test.moravel.res"),
            "FORCE           2    0   2    1    1    1\nFORCEX\nFORCEY\nFORCEZ\n"
            "\t1\t-0.5\t-0\t1\n\t2\t-1.5\t-0\t-1\n\t3\t-2\t-0\t-2\n");
  // Means over the two nodes; a line's third value is written as 0.
  EXPECT_EQ(ReadText(dir / "out.txt"), "\t1\t-1\t0\t0\n\t2\t-1.75\t0\t0\n");
}

// The work is bounded by what the mesh file holds, not by its numbering: a
// mesh of 100 nodes numbered 500 to 50,000 projects as the same mesh
// numbered 1 to 100, with the check file listing every number up to the
// highest.
TEST(StrakonProjection, SparseNumberingProjectsAsDense)
{
  const fs::path dir = ScratchDir("strakon_projection", "sparse");
  WriteText(dir / "wall.skon.msh", FluidMesh);
  WriteText(dir / "wall.skon.res", FluidForces);
  for (const int step : {1, 500}) {
    std::ostringstream mesh;
    mesh << "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n";
    for (int i = 1; i <= 100; ++i)
      mesh << i * step << " " << 0.2 * (i % 10) << " " << 0.15 * (i / 10) << " 0\n";
    mesh << "end coordinates\n\nElements\n";
    for (int k = 1; k <= 98; ++k)
      mesh << k << " " << k * step << " " << (k + 1) * step << " " << (k + 2) * step << " 1\n";
    mesh << "end elements\n";
    WriteText(dir / "hull.msh", mesh.str());
    ASSERT_EQ(RunStrakon(dir, "-t wall.skon.msh wall.skon.res hull.msh loads.txt"), 0)
        << step << ": " << ReadText(dir / "stdout.txt");
    fs::rename(dir / "loads.txt", dir / ("loads" + std::to_string(step) + ".txt"));
    EXPECT_EQ(Rows(ReadText(dir / "test.moravel.res")).size(), 4u + 100u * step) << step;
  }
  EXPECT_EQ(ReadText(dir / "loads500.txt"), ReadText(dir / "loads1.txt"));
  EXPECT_EQ(Rows(ReadText(dir / "loads1.txt")).size(), 98u);
}

TEST(StrakonProjection, BadCallsAndFilesEndWithTheirMessages)
{
  const fs::path dir = ScratchDir("strakon_projection", "refusals");
  WriteText(dir / "f.msh", FluidMesh);
  WriteText(dir / "f.res", FluidForces);
  WriteText(dir / "s.msh",
            "MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\n1 0 0 0\n2 1 0 0\n3 0 1 0\n"
            "end coordinates\nElements\n1 1 2 3\nend elements\n");
  WriteText(dir / "nonodes.msh",
            "MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\nend coordinates\n"
            "Elements\nend elements\n");
  WriteText(dir / "noelems.msh",
            "MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\n1 0 0 0\n2 1 0 0\n"
            "3 0 1 0\nend coordinates\nElements\nend elements\n");
  WriteText(dir / "noz.res", "FORCE           2    0   2    1    1    1\nFORCEX\nFORCEY\n\t1\t1\t0\t10\n");
  WriteText(dir / "lines.msh",
            "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n2 1 0 0\n"
            "end coordinates\nElements\n1 1 2\nend elements\n");
  WriteText(dir / "badnode.msh",
            "MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\n1 0 0 0\n2 1 0 0\n"
            "end coordinates\nElements\n4 1 2 3\nend elements\n");
  // Node numbers far beyond what the files hold: the fluid mesh's against
  // the records that the forces file can hold (8 bytes each), the
  // structural mesh's against 16 numbers per byte of its file plus 10000.
  std::string huge = FluidMesh;
  huge.replace(huge.find("    4   "), 8, "2147483647   ");
  WriteText(dir / "huge.msh", huge);
  std::string sparse = ReadText(dir / "s.msh");
  sparse.replace(sparse.find("\n3 0 1 0"), 8, "\n10034000 0 1 0");
  sparse.replace(sparse.find("1 1 2 3"), 7, "1 1 2 10034000");
  WriteText(dir / "sparse.msh", sparse);
  std::string absent = FluidForces;
  absent.replace(absent.find("\t2\t2"), 4, "\t99\t2");
  WriteText(dir / "absent.res", absent);
  const std::string records = std::to_string(std::string(FluidForces).size() / 8);
  const std::string usage = "ERROR FOUND:\tUsage: " + std::string(BIN_DIR) +
                            "/strakon -t Fluvane_mesh Fluvane_res Strakon_mesh Strakon_out\n\n";
  struct Case {
    std::string arguments;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"-t f.msh f.res s.msh", usage},
      {"-t f.msh f.res s.msh out.txt extra", usage},
      {"-t nonodes.msh f.res s.msh out.txt",
       "ERROR FOUND:\tFichero de malla de Fluvane incorrecto.\nNo se encontr\xE1 la lista de nodos.\n"},
      {"-t f.msh f.res noelems.msh out.txt", "ERROR FOUND:\tFichero de malla de Strakon incorrecto\n"},
      {"-t f.msh noz.res s.msh out.txt", "ERROR FOUND:\tFichero de datos de Fluvane incorrecto\n"},
      {"-t f.msh missing.res s.msh out.txt", "ERROR FOUND:\tNo se puede abrir el fichero 'missing.res'\n"},
      {"-t f.msh f.res badnode.msh out.txt",
       "ERROR FOUND:\tFichero de malla incorrecto.\nEl elemento 4 usa el nodo 3, que no est\xE1 en la lista de "
       "nodos.\n"},
      {"-t f.msh f.res lines.msh out.txt",
       "ERROR FOUND:\tLas mallas de Fluvane y de Strakon tienen distinto tipo de elemento.\n"},
      {"-t huge.msh f.res s.msh out.txt",
       "ERROR FOUND:\tFichero de malla incorrecto.\nEl nodo 2147483647 est\xE1 fuera del rango de 1 a " + records +
           ".\n"},
      {"-t f.msh f.res sparse.msh out.txt",
       "ERROR FOUND:\tFichero de malla incorrecto.\nEl nodo 10034000 est\xE1 fuera del rango de 1 a " +
           std::to_string(10000 + 16 * sparse.size()) + ".\n"},
      {"-t f.msh absent.res s.msh out.txt",
       "ERROR FOUND:\tFichero de datos de Fluvane incorrecto.\nSe esperaban las fuerzas del nodo 2 y se "
       "encontr\xF3 el nodo 99.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunStrakon(dir, c.arguments), 2) << c.arguments;
    EXPECT_EQ(ReadText(dir / "stdout.txt"), c.output) << c.arguments;
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
    EXPECT_FALSE(fs::exists(dir / "test.moravel.res"));
  }
}

}  // namespace
