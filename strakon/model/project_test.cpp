/*
 * Checks that input text becomes the right model, or stops with the right message. Most tests
 * append a few lines to the text from BeamModel, pass it to ReadModel, and compare fields or the
 * text dump of the result. Faulty inputs go through EXPECT_FATAL, which compares the exact output,
 * so a reworded message breaks these tests. The last two tests turn to the lookups and the element
 * table, which work on a model that has already been read.
 */
#include "strakon/model/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeload.h"

namespace strakon {
namespace {

// Returns the bytes of an example file unchanged: binary mode keeps the line ends as stored. A
// file that cannot be opened gives an empty string, so the failure shows up later, when the text
// is parsed.
std::string ExampleText(const char* name)
{
  std::ifstream in(std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/" + name, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

// Coordinates in mm become m (factor 0.001 / 1), forces in kN become N
// (1000 / 1) and moments in kN·m become N·m (1000 · 1); the line with the
// key units=kNmm gives 1 kN·mm = 1 N·m.
TEST(Project, DumpOfTheFrameExample)
{
  auto p = ReadModel(ExampleText("frame/frame.dat"));
  // Expected twice in the dump, once under each mesh, because both meshes print the node list they
  // share.
  const char* coordinates =
      "Coordinates\n"
      "    1               0               0               0\n"
      "    2               0               0             1.5\n"
      "    3               2               0             1.5\n"
      "    4               2               0               0\n"
      "    5               0               1             1.5\n"
      "end coordinates\n\nElements\n";
  std::ostringstream os;
  os << *p;
  // Each load record gets its own line: the two on node 3 are neither added up nor merged.
  // Elements keep their input numbers, so the triangle is 11 and not 4.
  EXPECT_EQ(os.str(), std::string("\nProblemType=1\nFreeDegrees=6\nNumNodes=5\n") +
                          "MESH    dimension = 3 ElemType Linear  Nnode = 2\n" + coordinates +
                          "    1       1     2 \n"
                          "    2       2     3 \n"
                          "    3       3     4 \n"
                          "end elements\n"
                          "MESH    dimension = 3 ElemType Triangle  Nnode = 3\n" +
                          coordinates +
                          "   11       2     3     5 \n"
                          "end elements\n"
                          "2 LD  1000 0 0 0 0 2000\n"
                          "3 LD  0 0 -5000 0 0 0\n"
                          "3 LD  0 0 0 1 0 0\n");
  EXPECT_EQ(p->NumMeshes, 2);
  EXPECT_EQ(p->NumElems[0], 3);
  EXPECT_EQ(p->NumElems[1], 1);
  // Compares addresses: the second mesh must use the very same node list, not an equal copy.
  EXPECT_EQ(&p->Meshes[1]->GiveNodes(), &p->Meshes[0]->GiveNodes());
  // The field starts at -1, so reading must have replaced it with a definite choice.
  EXPECT_EQ(p->Smoothing, 0);

  const CombinedLoadCases& cases = p->CombinedLoadCases;
  ASSERT_EQ(cases.GiveNumCL(), 2);
  // Not a spectrum analysis, so the two combined cases are not doubled to four.
  EXPECT_EQ(p->GiveNumSolvedCases(), 2);
  EXPECT_STREQ(cases.GiveName(1, 0), "Dead");
  EXPECT_DOUBLE_EQ(cases.GiveFactor(1, "Permanent"), 1.0);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(1, "Wind"), 0.0);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(2, "Permanent"), 1.35);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(2, "Wind"), 1.5);
  // Both loads of node 3 belong to Wind and hang on one chain through Next; node 2 has a single
  // record, so its chain ends at once.
  const NodeLoad* wind = p->GiveNode(3)->Loads;
  EXPECT_STREQ(wind->GiveName(), "Wind");
  EXPECT_STREQ(wind->Next->GiveName(), "Wind");
  EXPECT_EQ(p->GiveNode(2)->Loads->Next, nullptr);
}

// After the meshes the dump has one empty line per material, then one line
// per constrained node with every degree's flag and value.
TEST(Project, DumpOfMaterialsAndConstraints)
{
  // The digits 111000 fix degrees 1 to 3 and leave 4 to 6 free; the six numbers after them are the
  // values, with 0.5 on degree 3.
  auto p = ReadModel(BeamModel() +
                     "materials\n1 E=2e11 A=1e-3\n2 E=7e10 A=2e-3\nend\n"
                     "constraints\n3 111000 0 0 0.5 0 0 0\nend\n");
  std::ostringstream os;
  os << *p;
  // The first line break ends the mesh; the other two are the empty lines of the two materials.
  const std::string tail =
      "end elements\n\n\n"
      "3 CT  deg=1 1 val=0 deg=2 1 val=0 deg=3 1 val=0.5 deg=4 0 val=0 deg=5 0 val=0 "
      "deg=6 0 val=0\n";
  // Must stop the test when the dump is too short: the unsigned subtraction below would wrap round
  // and substr would throw.
  ASSERT_GE(os.str().size(), tail.size());
  EXPECT_EQ(os.str().substr(os.str().size() - tail.size()), tail);
}

// A file written on Windows reads as the same model; Latin-1 bytes in unit
// names pass through to the result names.
TEST(Project, WindowsLineEndsAndLatinOneNames)
{
  std::string text = ExampleText("frame/frame.dat");
  std::string crlf;
  // Puts a carriage return before each line feed, which gives clean Windows line ends only if the
  // example has none of its own.
  for (char c : text)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ostringstream unix, windows;
  unix << *ReadModel(text);
  windows << *ReadModel(crlf);
  EXPECT_EQ(windows.str(), unix.str());

  auto p =
      ReadModel(BeamModel("problem type 3d\r\nunits_names\r\nkpm kp m kp/m\xB2 t 9.80665 1 9.80665 1000\r\n"
                          "end\r\nunits_res kpm\r\n"));
  EXPECT_EQ(p->units.GiveUnitsNames("Pa"), "kp/m\xB2");
  // The units table has no column for moments; the name is joined from the force name kp and the
  // length name m.
  EXPECT_EQ(p->units.GiveUnitsNames("N\xB7m"), "kp\xB7m");
}

TEST(Project, ProblemTypeHeader)
{
  // The rows vary case, separators (none, = or :), line breaks between the words and a # comment
  // in the middle. DofsPerNode and NumActiveDofs are separate results: plates keep 6 degrees per
  // node but only 3 active ones.
  struct Case {
    const char* header;
    int32_t problemType;
    int32_t dofs;
    int32_t active;
  } table[] = {
      {"problem type reticulat 3d\n", 1, 6, 6},
      {"PROBLEM TYPE = PLATES\n", 4, 6, 3},
      {"Problem Type: 2d\n", 0, 3, 3},
      {"problem type Plane_strain\n", 2, 6, 2},
      {"problem type #\nplane_stress\n", 3, 6, 2},
      {"problem\ntype\n\n  beams_AND_shells\n", 1, 6, 6},
  };
  for (const Case& c : table) {
    // The same single triangle follows each header, so differences in the results come from the
    // header alone.
    auto p = ReadModel(c.header + std::string("mesh dimension 2 elemtype tri nnode 3\ncoordinates\n1 0 0\n2 1 0\n"
                                              "3 0 1\nend\nelements\n1 1 2 3\nend\n"));
    EXPECT_EQ(p->ProblemType, c.problemType) << c.header;
    EXPECT_EQ(p->DofsPerNode, c.dofs) << c.header;
    EXPECT_EQ(p->NumActiveDofs, c.active) << c.header;
  }
  EXPECT_FATAL(
      ReadModel("problem type 4d\n"), 2,
      FatalOutput(
          "Type of problem unknown. Options are: 2d, 3d, Beams_and_shells, Plane_strain, Plane_stress, Plates\n"));
  EXPECT_FATAL(ReadModel("mesh\n"), 2, FatalOutput("can't find word ***problem*** in input file\n"));
}

TEST(Project, OptionKeywordsAndValues)
{
  // Options may share a line, and a value may follow a space, = or a colon. MainAndLocalStresses
  // matters to its neighbour: GiveResultsStresses is refused with plain MainStresses, as
  // FinalChecks shows.
  auto p = ReadModel(BeamModel() +
                     "ConvertTo6Nodes ConsiderPDelta MainAndLocalStresses GiveResultsStresses\n"
                     "OutputBeamsMaximums: Always\n"
                     "writeasciiresults NumOfDivisions=7 DoSmoothing = 0.5 CoplanarityAngle:1e-3\n"
                     "NewPostProcessFormat 1 Solver: SparseKelt 1e-6 0.01 500\n"
                     "GravityDirection 0 0 -9.81\n");
  EXPECT_EQ(p->ConvertTo6Nodes, 1);
  EXPECT_EQ(p->ConsiderPDelta, 1);
  EXPECT_EQ(p->MainStresses, 2);
  EXPECT_EQ(p->GiveResultsStresses, 1);
  EXPECT_EQ(p->OutputBeamsMaximums, 1);
  EXPECT_EQ(p->BinaryResults, 0);
  EXPECT_EQ(p->NumOfDivisions, 7);
  EXPECT_EQ(p->Smoothing, 1);
  EXPECT_DOUBLE_EQ(p->SmoothingAngle, 0.5);
  EXPECT_DOUBLE_EQ(p->CoplanarityAngle, 1e-3);
  EXPECT_EQ(p->SolverType, 4);
  EXPECT_DOUBLE_EQ(p->Tolerance1, 1e-6);
  EXPECT_DOUBLE_EQ(p->Tolerance2, 0.01);
  EXPECT_EQ(p->MaxIterations, 500);
  // Only the direction is kept: -9.81 is scaled to a vector of length 1.
  EXPECT_DOUBLE_EQ(p->GravityDirection[2], -1.0);
  EXPECT_DOUBLE_EQ(p->GravityDirection.Norm(), 1.0);

  // The opposite ends of some options: an angle equal to pi is still accepted, and a zero gravity
  // vector stays zero instead of being divided by its length.
  auto q = ReadModel(BeamModel() +
                     "MainStressesNone DoSmoothing 3.141592653589793 GravityDirection 0 0 0 "
                     "Solver=skyline\n");
  EXPECT_EQ(q->MainStresses, -1);
  EXPECT_DOUBLE_EQ(q->SmoothingAngle, std::numbers::pi);
  EXPECT_DOUBLE_EQ(q->GravityDirection.Norm(), 0.0);
  EXPECT_EQ(q->SolverType, 1);
  EXPECT_EQ(q->UseDkt, 1);
}

TEST(Project, UnitKeywordsSelectSystems)
{
  // Each row is a key, then the names of force, length, pressure and mass, then their four factors
  // in the same order. The unit mm occurs in two rows with different factors, 0.001 and 0.002, so
  // the lookup has to choose.
  const std::string units =
      "units_names\nSI N m Pa kg 1 1 1 1\nkNmm kN mm MPa t 1000 0.001 1e6 1000\n"
      "mm2 N mm Pa kg 1 0.002 1 1\nend\n";
  // units_mesh takes a length name, while the other two options take the key of a whole row.
  auto p = ReadModel(BeamModel("problem type 3d\n" + units + "units_mesh=mm units_res kNmm\nunits_mat_and_load: SI\n"));
  EXPECT_DOUBLE_EQ(p->units.MeshLengthFactor, 0.001);  // kNmm sorts before mm2
  EXPECT_DOUBLE_EQ(p->units.ResForceFactor, 1000.0);
  EXPECT_EQ(p->units.ResPressureName, "MPa");
  EXPECT_EQ(p->units.ResMassName, "t");
  EXPECT_DOUBLE_EQ(p->units.LoadLengthFactor, 1.0);
  // Mesh unit and result unit are both mm: coordinates stay as written.
  EXPECT_DOUBLE_EQ((*p->GiveNode(3))[0], 2.0);
}

TEST(Project, FinalChecks)
{
  // The solid mesh and the triangle mesh both use element number 7, which must be unique across
  // meshes and not just within one. The triangle mesh has an empty coordinates block, since its
  // nodes come from the first mesh.
  const std::string hexa =
      "mesh dimension 3 elemtype hexahedra nnode 8\ncoordinates\n1 0 0 0\n2 1 0 0\n3 1 1 0\n"
      "4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\nend\nelements\n7 1 2 3 4 5 6 7 8\nend\n";
  const std::string triangle7 =
      "mesh dimension 3 elemtype triangle nnode 3\ncoordinates\nend\nelements\n"
      "7 1 2 3\nend\n";
  // Each text breaks one rule; where a mesh is complete, the rule concerns the model as a whole,
  // such as solids or beams in a plane problem.
  struct Case {
    std::string text;
    const char* message;
  } table[] = {
      {"problem type 3d\nunits_names\nSI N m Pa kg 1 1 1 1\nend\n", "error: it is necessary at least one mesh\n"},
      {"problem type 3d\n" + hexa + triangle7, "error: All elements must have different number. Check elm num: 7\n"},
      {BeamModel() + "MainStresses GiveResultsStresses\n",
       "Error: In order to output Stresses in shells, it is necessary to change 'Shell Res axes' to 'none', 'both' "
       "or 'Local axes'\n"},
      {"problem type Plates\n" + hexa + "# the mesh was read\n",
       "error: Element tetrahedra or hexahedra cannot be used in a plane problem\n"},
      {BeamModel("problem type Plane_stress\n"), "error: Linear Element (beam) cannot be used in a plane problem\n"},
      {"problem type 3d\nmesh dimension 3 elemtype triangle nnode 4\ncoordinates\n1 0 0 0\nend\nelements\nend\n",
       "error only the 3-noded and 6-noded triangle elements are implemented\n"},
  };
  for (const Case& c : table)
    EXPECT_FATAL(ReadModel(c.text), 2, FatalOutput(c.message)) << c.text;

  // Ten meshes on top of the one in the beam model make eleven, one more than MaxMeshes allows.
  std::string eleven = BeamModel();
  for (int i = 0; i < 10; ++i)
    eleven += "mesh dimension 3 elemtype linear nnode 2\ncoordinates\nend\nelements\nend\n";
  EXPECT_FATAL(ReadModel(eleven), 2, FatalOutput("error: maximum number of meshes is: 10\n"));
}

TEST(Project, OptionValuesOutOfRange)
{
  // A null message stands for the long solver text below, shared by the Sparse rows. Those rows
  // break one condition each: 100 is not below 100, 0.1 exceeds 0.01, 10 iterations are not more
  // than 10, and the last has no arguments.
  struct Case {
    const char* option;
    const char* message;
  } table[] = {
      {"units_mesh mm", "error: Unit length name 'mm' has not been previously defined\n"},
      {"units_res SI", "error: Unit name 'SI' has not been previously defined\n"},
      {"OutputBeamsMaximums Sometimes", "error: OutputBeamsMaximums must be: Automatic, Never or Always\n"},
      {"NumOfDivisions 0", "error: Number of divisions must be positive"},
      {"DoSmoothing 4.0", "error: DoSmoothing must have angle >0 and <PI rad\n"},
      {"CoplanarityAngle 0", "error: CoplanarityAngle must have angle >0 and <PI rad\n"},
      {"Solver Direct", "error: type of solver must be: Automatic, SkyLine, SparseKelt or Sparse\n"},
      {"Solver Sparse 100 200 50", nullptr},
      {"Solver Sparse 0.1 0.01 50", nullptr},
      {"Solver Sparse 0.1 0.2 10", nullptr},
      {"Solver Sparse", nullptr},
      {"analysis_type Modal", "Type of problem unkonwn\n"},
  };
  const char* sparse =
      "Solver Sparse/SparseKelt need three aditional arguments:\n"
      "    Solver: Sparse/SparseKelt tolerance1 tolerance2 MaxIterations\n"
      "with 0.0<tolerance<100 and MaxIterations>10 and\n"
      " tolerance1<=tolerance2<2000\n";
  for (const Case& c : table)
    EXPECT_FATAL(ReadModel(BeamModel() + c.option + "\n"), 2, FatalOutput(c.message ? c.message : sparse)) << c.option;

  // The row itself is accepted with a force factor of 0; the error comes when units_mat_and_load
  // selects it.
  const std::string zero = "units_names\nnil N m Pa kg 0 1 1 1\nend\nunits_mat_and_load nil\n";
  EXPECT_FATAL(ReadModel(BeamModel() + zero), 2,
               FatalOutput("error: units_mat_and_load must be two positive numbers\n"));
}

TEST(Project, UnknownKeysAreRefusedByName)
{
  // The message repeats the offending word, both at the top level and inside a load block, where
  // the inner word is named and not the block.
  EXPECT_FATAL(ReadModel(BeamModel() + "pressure_loads\n"), 2, FatalOutput("Unknown key name=pressure_loads\n"));
  EXPECT_FATAL(ReadModel(BeamModel() + "static_load\nwind\n"), 2, FatalOutput("Unknown key name=wind\n"));
  EXPECT_FATAL(ReadModel(BeamModel() + "dynamic_loads\nface_loads\n"), 2, FatalOutput("Unknown key name=face_loads\n"));
}

TEST(Project, StaticLoadBlockNeedsTwoEnds)
{
  // The first end closes nodal_point_loads and the second closes static_load, so the block after
  // it is read normally and node 3 gets its load.
  auto p = ReadModel(BeamModel() +
                     "static_load\nnodal_point_loads\n2 1 0 0 0 0 0\nend\nend static_load\n"
                     "nodal_point_loads\n3 0 1 0 0 0 0\nend\n");
  EXPECT_DOUBLE_EQ(p->GiveNode(2)->Loads->Values[0], 1.0);
  EXPECT_DOUBLE_EQ(p->GiveNode(3)->Loads->Values[1], 1.0);
  // With one "end" the skip swallows the following block up to its "end".
  auto q = ReadModel(BeamModel() +
                     "static_load\nnodal_point_loads\n2 1 0 0 0 0 0\nend\n"
                     "nodal_point_loads\n3 0 1 0 0 0 0\nend\n");
  // Here the only other end belongs to the last block, so the load of node 3 is lost without an
  // error.
  EXPECT_EQ(q->GiveNode(3)->Loads, nullptr);
}

TEST(Project, SmoothingDefaultsAndMaterialBorders)
{
  const std::string tetra =
      "problem type 3d\nmesh dimension 3 elemtype tetra nnode 4\ncoordinates\n1 0 0 0\n"
      "2 1 0 0\n3 0 1 0\n4 0 0 1\nend\nelements\n1 1 2 3 4\nend\n";
  // A model of solids alone gets smoothing 1 and 3 degrees per node, although problem type 3d
  // gives 6 with beams.
  auto solid = ReadModel(tetra);
  EXPECT_EQ(solid->Smoothing, 1);
  EXPECT_EQ(solid->DofsPerNode, 3);
  EXPECT_EQ(solid->NumActiveDofs, 3);
  EXPECT_EQ(ReadModel(BeamModel())->Smoothing, 0);

  // Calls Read directly to see its return value, which is true for DoSmoothingMaterials.
  Project p(100);
  std::istringstream is(tetra + "DoSmoothingMaterials\n");
  EXPECT_TRUE(p.Read(is));
  EXPECT_EQ(p.Smoothing, 2);
}

TEST(Project, ElementAndNodeLookups)
{
  // Nodes 5, 6 and 7 lie halfway along the triangle's sides 1-2, 2-4 and 4-1, in the order the
  // element lists them after its corners.
  auto p = ReadModel(
      "problem type 3d\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n"
      "3 2 0 0\n4 0 1 0\n5 0.5 0 0\n6 0.5 0.5 0\n7 0 0.5 0\nend\nelements\n1 1 2\n2 2 3\nend\n"
      "mesh dimension 3 elemtype tri nnode 6\ncoordinates\nend\nelements\n5 1 2 4 5 6 7\nend\n");
  EXPECT_EQ(p->GiveElem(5)->GiveElemType(), Triangle);
  EXPECT_EQ(p->GiveElem(2)->GiveElemType(), Linear);
  EXPECT_EQ(p->GiveElem(9), nullptr);
  EXPECT_EQ(p->NumNodes, 7);

  int32_t pair[2] = {0, 0};
  EXPECT_EQ(p->GiveInputNode(3, pair), 1);
  EXPECT_EQ(pair[0], 3);
  p->NumInputNodes = 4;  // as if nodes 5 to 7 had been created as mid-side nodes
  // Node 6 stands at index 4 of the element, so a = 1 and b = 2, which are nodes 2 and 4.
  EXPECT_EQ(p->GiveInputNode(6, pair), 2);
  EXPECT_EQ(pair[0], 2);
  EXPECT_EQ(pair[1], 4);
  // Node 7 is the wrap-around case: index 5 gives a = 2 and b = 0, so the pair is 4 and then 1.
  EXPECT_EQ(p->GiveInputNode(7, pair), 2);
  EXPECT_EQ(pair[0], 4);
  EXPECT_EQ(pair[1], 1);
}

TEST(Project, NodeElementTableWidensKeepingEntries)
{
  // A fan of eleven beams around node 1.
  std::string text = "problem type 3d\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n";
  // Points on the unit circle give every beam a length of about 1 and a different end node.
  for (int i = 2; i <= 12; ++i)
    text += std::to_string(i) + " " + std::to_string(std::cos(i)) + " " + std::to_string(std::sin(i)) + " 0\n";
  text += "end\nelements\n";
  // Beam i joins node 1 to node i, so element numbers run from 2 to 12 and can be told apart in
  // the table.
  for (int i = 2; i <= 12; ++i)
    text += std::to_string(i) + " 1 " + std::to_string(i) + "\n";
  text += "end\n";
  auto p = ReadModel(text);
  p->CalcNodeElems(0);
  const NodeElemTable& t = *p->NodeElems;
  EXPECT_EQ(t.Rows, 12);
  // Rows start with 10 slots; the eleventh beam at node 1 forces one widening by 10.
  ASSERT_EQ(t.Width, 20);
  Elem** row = p->NodeElems->Row(1);
  // Slots fill in input order, so slot k holds element k + 2. Slot 10, with element 12, is the
  // first one written after the widening.
  for (int k = 0; k < 11; ++k)
    EXPECT_EQ(row[k]->Number, k + 2);
  EXPECT_EQ(row[11], nullptr);
  // Node 5 has one beam, entered before the table grew; finding it here shows that the other rows
  // moved to the new stride as well.
  EXPECT_EQ(p->NodeElems->Row(5)[0]->Number, 5);
  EXPECT_EQ(p->NodeElems->Row(5)[1], nullptr);
}

}  // namespace
}  // namespace strakon
