/*
 * Checks that a mesh block in text becomes the right Mesh and that a malformed block stops with
 * the right message. Most tests join a header line to a body, parse the text with one helper and
 * compare public fields, list entries or the written form. The sorting test fills the node list by
 * hand, since it needs chosen positions and a gap in the numbers. The last two tests change a
 * parsed mesh through its own methods and check which keys and objects result.
 */
#include "strakon/model/mesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/model/units.h"

namespace strakon {
namespace {

// The project is null, so the tests cover what a mesh can do without one. The default useDkt of 1
// gives a three-noded triangle 3 Gauss points, where 0 gives it 1.
std::unique_ptr<Mesh> ReadMesh(const std::string& text, const Units& units = Units(), int useDkt = 1)
{
  auto mesh = std::make_unique<Mesh>(nullptr, 100);
  std::istringstream is(text);
  mesh->Read(is, units, useDkt);
  return mesh;
}

// The dimension is fixed at 3, so node lines that follow need three coordinates. The rest argument
// lands between the node count and the line end, where a word such as noop goes.
std::string Header(const std::string& type, int nnode, const std::string& rest = "")
{
  return "MESH dimension = 3 ElemType " + type + " Nnode = " + std::to_string(nnode) + rest + "\n";
}

// Packs several input forms into one body: node 3 listed before node 2, comment lines, CRLF ends
// on two lines, a gap between element numbers 1 and 5, and a material number with a leading zero.
const char* const TwoTriangles =
    "Coordinates\n"
    "1 0 0 0\n"
    "# a comment between nodes\n"
    "# and another\n"
    "3 1 1 0.5\n"
    "2 1 0 0\r\n"
    "4 0 1 0\n"
    "end coordinates\n"
    "Elements\n"
    "1 1 2 3 7\n"
    "# comment between elements\n"
    "5 1 3 4 010\r\n"
    "end elements\n";

// With no elements, nothing in the body depends on the node count, so it fits a header of any
// type.
const char* const NodesOnly = "Coordinates\n1 0 0 0\n2 1 0 0\nend coordinates\nElements\nend elements\n";

std::string Written(const Mesh& mesh, int materialNumbersOnly)
{
  std::ostringstream os;
  mesh.WriteVistrelMesh(os, 1, materialNumbersOnly, 1);
  return os.str();
}

TEST(Mesh, ReadsHeaderNodesAndElements)
{
  auto mesh = ReadMesh(Header("Triangle", 3) + TwoTriangles);
  EXPECT_EQ(mesh->Dimension, 3);
  EXPECT_EQ(mesh->ElemType, Triangle);
  EXPECT_EQ(mesh->Nnode, 3);
  EXPECT_EQ(mesh->NumVertex, 3);
  EXPECT_EQ(mesh->NumGauss, 3);
  EXPECT_EQ(mesh->Noop, 0);
  EXPECT_EQ(mesh->GiveNodes().Count(), 4);
  const Node* n3 = mesh->GiveNodes().Get(3);
  EXPECT_DOUBLE_EQ((*n3)[2], 0.5);
  const Elem* e5 = mesh->GiveElems().Get(5);
  ASSERT_NE(e5, nullptr);
  EXPECT_EQ(e5->MaterialNumber, 8);  // "010" reads octal
  EXPECT_EQ(e5->Nodes[2]->Number, 4);
  EXPECT_EQ(mesh->GiveInputNodeNumber(3), 3);
}

// The text is compared with a fixed form before it is read back, so an error shared by reader and
// writer cannot cancel out. Nodes come out in number order although 3 was read before 2.
TEST(Mesh, WrittenMeshReadsBackIdentical)
{
  auto mesh = ReadMesh(Header("Triangle", 3) + TwoTriangles);
  const std::string text = Written(*mesh, 1);
  EXPECT_EQ(text,
            "MESH    dimension = 3 ElemType Triangle  Nnode = 3\n"
            "Coordinates\n"
            "    1               0               0               0\n"
            "    2               1               0               0\n"
            "    3               1               1             0.5\n"
            "    4               0               1               0\n"
            "end coordinates\n\nElements\n"
            "    1       1     2     3 7\n"
            "    5       1     3     4 8\n"
            "end elements\n");
  auto again = ReadMesh(text);
  EXPECT_EQ(Written(*again, 1), text);
  EXPECT_EQ(Written(*again, 0), Written(*mesh, 0));
  EXPECT_NE(Written(*mesh, 0).find("    5       1     3     4 Mat: 8\n"), std::string::npos);
}

// Case does not matter, and letters after the deciding ones are ignored, as in tri6 or lines. T
// alone would not decide, as triangles and tetrahedra share it.
TEST(Mesh, ElementTypeWordsByFirstLetters)
{
  struct Case {
    const char* word;
    int nnode;
    int32_t type;
    int32_t gauss;
  } table[] = {{"TRIANGLE", 3, Triangle, 3}, {"tri6", 6, Triangle, 3}, {"Tr", 3, Triangle, 3},
               {"Tetra", 10, Tetrahedra, 4}, {"lines", 2, Linear, 0},  {"Quad", 8, Quadrilateral, 9},
               {"hexa", 27, Hexahedra, 27}};
  for (const Case& c : table) {
    auto mesh = ReadMesh(Header(c.word, c.nnode) + NodesOnly);
    EXPECT_EQ(mesh->ElemType, c.type) << c.word;
    EXPECT_EQ(mesh->NumGauss, c.gauss) << c.word;
  }
  EXPECT_EQ(ReadMesh(Header("Triangle", 3) + TwoTriangles, Units(), 0)->NumGauss, 1);
  EXPECT_FATAL(ReadMesh(Header("Shell", 3) + NodesOnly), 2,
               FatalOutput("ElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra or Hexahedra\n"));
}

// Other header words are accepted in either case; NOOP is passed over without an error and leaves
// the flag at 0.
TEST(Mesh, NoopOnlyInLowerCase)
{
  EXPECT_EQ(ReadMesh(Header("Triangle", 3, " noop") + TwoTriangles)->Noop, 1);
  EXPECT_EQ(ReadMesh(Header("Triangle", 3, " NOOP") + TwoTriangles)->Noop, 0);
}

TEST(Mesh, CoordinatesTakeTheMeshUnit)
{
  Units units;
  // Turns 1500 into 1.5 and -250 into -0.25 when the nodes are read.
  units.MeshLengthFactor = 0.001;
  auto mesh = ReadMesh(
      "mesh dimension 2 elemtype linear nnode 2\ncoordinates\n1 1500 -250\n2 0 0\nend\n"
      "elements\n1 1 2\nend\n",
      units);
  const Node* n = mesh->GiveNodes().Get(1);
  EXPECT_EQ(n->Count(), 2);
  EXPECT_DOUBLE_EQ((*n)[0], 1.5);
  EXPECT_DOUBLE_EQ((*n)[1], -0.25);
}

TEST(Mesh, MalformedBlocksAreRefused)
{
  // Two rows probe the number range: 2147483648 is one more than an int32_t holds, while
  // 2147483647 fits the type and is refused for exceeding 99999999. Where node 2 has only two
  // values, the reader goes on to the next line and takes end as the third coordinate.
  const std::string elements = "elements\n1 1 2\nend\n";
  struct Case {
    std::string text;
    const char* message;
  } table[] = {
      {"dimension = \n", "end of file and no digit found\n"},
      {"dimension 4 elemtype linear nnode 2\ncoordinates\nend\n", "error: mesh dimension must be 2 or 3\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\n4 2 0 0\nend\n" + elements,
       "error: list of nodes does not contain all numbers\nerror: node 3 is missing\n"},
      // A number that cannot be read stops the run naming the node and the word.
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1,5 0 0\nend\n" + elements,
       "error: node 2: coordinate 1 could not be read from '1,5' (a finite number is needed)\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 1e400 0\nend\n" + elements,
       "error: node 2: coordinate 2 could not be read from '1e400' (a finite number is needed)\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 nan\nend\n" + elements,
       "error: node 1: coordinate 3 could not be read from 'nan' (a finite number is needed)\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0\nend\n" + elements,
       "error: node 2: coordinate 3 could not be read from 'end' (a finite number is needed)\n"},
      {Header("Linear", 2) + "coordinates\n2147483648 0 0 0\nend\n" + elements,
       "error: node number '2147483648' is not a whole number from 1 to 99999999\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\nend\nelements\n2147483647 1 2\nend\n",
       "error: element number '2147483647' is not a whole number from 1 to 99999999\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\nend\nelements\n1 1 2.5\nend\n",
       "error: element 1: node 2 could not be read from '2.5'\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\n2 2 0 0\nend\n" + elements,
       "Repeated index 2 in VoidPlex"},
      {Header("Linear", 2) + "coordinates\n0 0 0 0\nend\n" + elements, "Invalid void index 0"},
      {Header("Linear", 2) + "coordinates\nend\n" + elements, "error: list of nodes does not contain any node\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\nend\nelements\n1 2 2\nend\n",
       "error: element: 1  have both nodes equal\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\nend\nelements\n1 1 2\n1 2 1\nend\n",
       "Repeated index 1 in VoidPlex"},
      {Header("Hexahedra", 40),
       "error only the 8-20-27-noded hexahedra elements are implemented\nerror: read Nnode = 40\n"},
      // A minus sign before the count is part of it.
      {Header("Linear", -2), "error only the 2-noded beam element is implemented\nerror: read Nnode = -2\n"},
      {Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\n", "can't find word ***end*** in input file\n"},
  };
  for (const Case& c : table)
    EXPECT_FATAL(ReadMesh(c.text), 2, FatalOutput(c.message)) << c.text;
}

TEST(Mesh, UnknownNodeNumbersAreFatal)
{
  EXPECT_FATAL(ReadMesh(Header("Linear", 2) + "coordinates\n1 0 0 0\n2 1 0 0\nend\nelements\n1 1 9\nend\n"), 2,
               FatalOutput("error: element 1 refers to unknown node 9\n"));
}

TEST(Mesh, NodesSortedByDistanceFromTheFarthestNode)
{
  Mesh mesh(nullptr, 100);
  mesh.Dimension = 2;
  // Numbers 1 to 10 without 3; x positions chosen so that the centroid is
  // at x = 4 and node 10 (x = 12) is the farthest from it.
  const double x[] = {0, 1, 0, 2, 3, 4, 5, 6, 3, 12};
  for (int32_t i = 1; i <= 10; ++i) {
    if (i == 3)
      continue;
    Node* n = new Node(2);
    n->Number = i;
    (*n)[0] = x[i - 1];
    mesh.GiveNodes().Put(i, n);
  }
  // One slot for each number up to the highest, not for each node: without number 3, nine nodes
  // fill ten slots and the last becomes null.
  Node* order[10];
  // The x values sum to 36 over nine nodes, hence the centroid at 4. From node 10, node 8 is 6
  // away, node 2 is 11 and node 1 is 12. Nodes 5 and 9 tie at 9, and their places are not checked.
  mesh.SortNodesForNumbering(order);
  EXPECT_EQ(order[0]->Number, 10);
  EXPECT_EQ(order[1]->Number, 8);
  EXPECT_EQ(order[7]->Number, 2);
  EXPECT_EQ(order[8]->Number, 1);
  EXPECT_EQ(order[9], nullptr);
}

TEST(Mesh, SetNnodeWidensElementsAndAddElemFindsFreeNumbers)
{
  auto mesh = ReadMesh(Header("Triangle", 3) + TwoTriangles);
  // The three corner pointers stay in front, and the added places are null until they are filled.
  mesh->SetNnode(6);
  const Elem* e1 = mesh->GiveElems().Get(1);
  ASSERT_EQ(e1->GiveNnode(), 6);
  EXPECT_EQ(e1->Nodes[2]->Number, 3);
  EXPECT_EQ(e1->Nodes[5], nullptr);
  EXPECT_EQ(mesh->NumGauss, 3);

  // Number 5 is taken and is also the highest, so the element goes under 6. AddElem returns that
  // key but leaves Number at 5; a caller that wants both to agree assigns the result, as
  // Mesh::Merge does.
  auto* fresh = new Elem(nullptr, 6);
  fresh->Number = 5;
  EXPECT_EQ(mesh->AddElem(fresh), 6);
  EXPECT_EQ(fresh->GiveMesh(), mesh.get());
  EXPECT_EQ(fresh->Number, 5);
}

TEST(Mesh, AddNodeKeepsTakenNumbersAndNumbersNewNodes)
{
  auto mesh = ReadMesh(Header("Triangle", 3) + TwoTriangles);
  // Held by a unique_ptr because the mesh does not take over a node whose number is taken. The
  // call still returns 2, so only comparing the stored pointer shows the refusal.
  auto taken = std::make_unique<Node>(3);
  taken->Number = 2;
  EXPECT_EQ(mesh->AddNode(taken.get()), 2);
  EXPECT_NE(mesh->GiveNodes().Get(2), taken.get());
  auto* numbered = new Node(3);
  numbered->Number = 9;
  EXPECT_EQ(mesh->AddNode(numbered), 9);
  EXPECT_EQ(mesh->GiveNodes().Get(9), numbered);
  // With 9 now the highest number, a node numbered 0 goes under 10, and its own Number stays 0.
  auto* unnumbered = new Node(3);
  EXPECT_EQ(mesh->AddNode(unnumbered), 10);
  EXPECT_EQ(mesh->GiveNodes().Get(10), unnumbered);
  EXPECT_EQ(unnumbered->Number, 0);
}

}  // namespace
}  // namespace strakon
