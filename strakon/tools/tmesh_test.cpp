// The projection tool's meshes: reading the flow solver's mesh blocks,
// projections with weights worked by hand, the dense writer and refusals.
#include "strakon/tools/tmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "strakon/base/octtree.h"
#include "strakon/model/mesh.h"
#include "testing/fatal.h"

namespace strakon {
namespace {

// The flow solver's wall mesh: every coordinate in a first block without
// elements, then one body block with an empty coordinates block.
const std::string FluidMesh =
    "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n"
    "    1              0              0              0\n"
    "    2              2              0              0\n"
    "    3              0              2\n"
    "    4              2              2              0\n"
    "end coordinates\n\nElements\nend elements\n"
    "MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\nend coordinates\n\nElements\n"
    "    7                1              2              3\n"
    "    9                2              4              3\n"
    "end elements\n";

// The mesh starts with dimension, element type and node count at 0, so the layout a test sees
// comes from the header in its text. Malformed text ends the process inside Read, so callers get
// no error value to check.
std::unique_ptr<TMesh> ReadMesh(const std::string& text, int renumber)
{
  auto mesh = std::make_unique<TMesh>(25, 25, 0, 0, 0);
  std::istringstream is(text);
  mesh->Read(is, renumber);
  return mesh;
}

TEST(TMesh, ReadsEveryBlockIntoOneMeshAndRenumbersElements)
{
  const auto mesh = ReadMesh(FluidMesh, 1);
  EXPECT_EQ(mesh->TElemType, Triangle);
  EXPECT_EQ(mesh->Nnode, 3);
  EXPECT_EQ(mesh->Nodes.Highest(), 4);
  // Elements 7 and 9 of the text take the numbers 1 and 2, so the highest number equals the count.
  ASSERT_EQ(mesh->Elems.Highest(), 2);
  // This is element 9 of the text, with nodes 2, 4 and 3, so index 1 holds node 4. Its nodes were
  // given in the first block and its node list in the second, so the lookup has to work across
  // blocks.
  auto* second = mesh->Elems.Get(2);
  EXPECT_EQ(second->Nodes[1]->Number, 4);
  EXPECT_EQ(second->Further, 0);  // no integer after the node numbers
  auto* node3 = mesh->Nodes.Get(3);
  EXPECT_EQ((*node3)[2], 0.0);  // given with x and y only

  // Without renumbering the numbers in the text stay the keys: the highest is 9 although just two
  // elements were read.
  const auto asRead = ReadMesh(FluidMesh, 0);
  EXPECT_EQ(asRead->Elems.Highest(), 9);
}

TEST(TMesh, IncompleteHeaderLeavesTheElementLayout)
{
  // The file ends inside a second header that names another type: the
  // elements read keep the layout the mesh reports.
  const auto mesh = ReadMesh(
      "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n2 1 0 0\nend coordinates\n"
      "Elements\n1 1 2\nend elements\nMESH dimension 3 ElemType Triangle\n",
      0);
  // The second header stops before its Nnode, so its Triangle must not replace Linear: the stored
  // element has two nodes and would no longer match the reported type.
  EXPECT_EQ(mesh->TElemType, Linear);
  EXPECT_EQ(mesh->Nnode, 2);
}

TEST(TMesh, ProjectionWeights)
{
  const auto mesh = ReadMesh(FluidMesh, 1);
  const TElem& e = *mesh->Elems.Get(1);
  double w[3], distance;
  // Centroid of (0,0), (2,0), (0,2), one above the plane z = 0.
  ASSERT_TRUE(e.ProjectPoint(ReaVec3(2.0 / 3, 2.0 / 3, 1.0), w, distance));
  // At the centroid the three nodes count equally, and the height above the plane goes into the
  // distance, not into the weights.
  for (double weight : w)
    EXPECT_NEAR(weight, 1.0 / 3, 1e-12);
  EXPECT_NEAR(distance, 1.0, 1e-12);
  // Outside the triangle: weights beyond 0..1, no failure.
  ASSERT_TRUE(e.ProjectPoint(ReaVec3(3.0, 0.0, 0.0), w, distance));
  // With nodes (0,0), (2,0) and (0,2) the second weight is x/2 and the third y/2, and the first is
  // what is left to make 1. For (3,0) that gives 1.5, 0 and 1 - 1.5 = -0.5.
  EXPECT_NEAR(w[0], -0.5, 1e-12);
  EXPECT_NEAR(w[1], 1.5, 1e-12);
  EXPECT_NEAR(w[2], 0.0, 1e-12);
}

TEST(TMesh, TrianglesOutsideHorizontalPlanesUseTheFirstAxisRule)
{
  // A triangle in the plane x = 0: (0,0,0), (0,2,0), (0,0,2).
  const auto mesh = ReadMesh(
      "MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\n1 0 0 0\n2 0 2 0\n3 0 0 2\nend coordinates\n"
      "Elements\n1 1 2 3\nend elements\n",
      0);
  double w[3], distance;
  // Within the plane x = 0 the second weight is y/2 = 0.5 and the third z/2 = 0.25, which leaves
  // 0.25 for the first. The point's x of 0.5 is its distance from the plane.
  ASSERT_TRUE(mesh->Elems.Get(1)->ProjectPoint(ReaVec3(0.5, 1.0, 0.5), w, distance));
  EXPECT_NEAR(w[0], 0.25, 1e-12);
  EXPECT_NEAR(w[1], 0.5, 1e-12);
  EXPECT_NEAR(w[2], 0.25, 1e-12);
  // The sign depends on which way the element's normal points, so the test fixes the size alone.
  EXPECT_NEAR(std::fabs(distance), 0.5, 1e-12);
}

TEST(TMesh, LineWeightsFollowTheFootOfThePoint)
{
  const auto mesh = ReadMesh(
      "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n2 2 0 0\nend coordinates\n"
      "Elements\n1 1 2\nend elements\n",
      0);
  const TElem& e = *mesh->Elems.Get(1);
  // t is the position of the foot along the segment, 0 at node 1 and 1 at node 2. The segment runs
  // from x = 0 to x = 2, so t = x/2: the point (0.5, 1, 0) has its foot at 0.5 and t = 0.25, and x
  // = -1 gives -0.5.
  struct Case {
    ReaVec3 p;
    double t;
  };
  // Beside the segment the foot decides; before A and beyond B the weights
  // extrapolate with the signed parameter.
  const Case cases[] = {
      {{1.0, 0.0, 0.0}, 0.5}, {{0.5, 1.0, 0.0}, 0.25}, {{-1.0, 0.0, 0.0}, -0.5}, {{3.0, 0.0, 0.0}, 1.5}};
  for (const Case& c : cases) {
    double w[3], distance;
    ASSERT_TRUE(e.ProjectPoint(c.p, w, distance));
    EXPECT_NEAR(w[0], 1.0 - c.t, 1e-12);
    EXPECT_NEAR(w[1], c.t, 1e-12);
  }
  double w[3], distance;
  // The foot lies in the middle of the segment, yet the point is 2.5 away from a segment of length
  // 2 and is refused. The case above at a distance of 1 is accepted.
  EXPECT_FALSE(e.ProjectPoint(ReaVec3(1.0, 2.5, 0.0), w, distance));  // farther than the length
}

TEST(TMesh, DenseWriteHasPlaceholdersForUnusedNumbers)
{
  const auto mesh = ReadMesh(
      "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\n4 5 5 5\n5 6 6 6\n"
      "6 0.5 1.5 2.5\nend coordinates\nElements\n1 1 2\n2 2 3\n3 3 6\nend elements\n",
      0);
  // No element uses nodes 4 and 5, so they go. The other nodes keep their numbers, which leaves
  // the gap that the dense writer has to fill with placeholder rows so that row n still stands for
  // node n.
  mesh->RemoveUnusedNodes();
  std::ostringstream os;
  mesh->Write(os, 1);
  EXPECT_EQ(os.str(),
            "MESH    dimension 3 TElemType Linear  Nnode 2\nCoordinates\n"
            "    1              0              0              0\n"
            "    2              1              0              0\n"
            "    3              2              0              0\n"
            "    4   0.0   0.0   0.0   \n"
            "    5   0.0   0.0   0.0   \n"
            "    6            0.5            1.5            2.5\n"
            "end coordinates\n\nTElements\n"
            "    1                 1              2\n"
            "    2                 2              3\n"
            "    3                 3              6\n"
            "end elements\n");
  // Closing the gap turns node 6 into node 4. The list key and the node's own Number must change
  // together, and z = 2.5 shows that it is the former node 6.
  mesh->RemoveAndRenumberNodes();
  EXPECT_EQ(mesh->Nodes.Highest(), 4);
  EXPECT_EQ(mesh->Nodes.Get(4)->Number, 4);
  EXPECT_EQ((*mesh->Nodes.Get(4))[2], 2.5);
}

TEST(TMesh, NearestSampleFindsTheElement)
{
  const auto mesh = ReadMesh(FluidMesh, 1);
  // The bounds span the nodes' coordinates: 0 to 2 in x and y, and 0 in z.
  OctTree tree(0.0, 2.0, 0.0, 2.0, 0.0, 0.0, nullptr);
  mesh->FillOctTree(tree);
  double d = 0.0;
  // The tree hands back an untyped record, and the cast holds because FillOctTree enters TSample
  // records. The diagonal from (2,0) to (0,2) divides the square: (1.9,1.9) lies beside node 4,
  // which belongs to element 2 alone, and (0.1,0.1) beside node 1, which belongs to element 1
  // alone.
  const auto* near4 = static_cast<const TSample*>(tree.GiveNearestPoint(ReaVec3(1.9, 1.9, 0.0), d, 0));
  ASSERT_NE(near4, nullptr);
  EXPECT_EQ(near4->elem->Number, 2);
  const auto* near1 = static_cast<const TSample*>(tree.GiveNearestPoint(ReaVec3(0.1, 0.1, 0.0), d, 0));
  EXPECT_EQ(near1->elem->Number, 1);
}

using TMeshFatal = ::testing::Test;

TEST_F(TMeshFatal, MalformedMeshesEndTheTool)
{
  struct Case {
    std::string text;
    std::string message;
  };
  // The cases are a missing node, a block of another type, an unknown type name, a node count that
  // does not suit the type, and a node number given twice. The accented letters are single Latin-1
  // bytes written as escapes; in UTF-8 they would be two bytes and the comparison would fail.
  const Case cases[] = {
      {"MESH dimension 3 ElemType Triangle Nnode 3\nCoordinates\n1 0 0 0\n2 1 0 0\nend coordinates\n"
       "Elements\n1 1 2 5\nend elements\n",
       "ERROR FOUND:\tFichero de malla incorrecto.\nEl elemento 1 usa el nodo 5, que no est\xE1 en la lista de "
       "nodos.\n"},
      {FluidMesh + "MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\nend coordinates\nElements\n1 1 2\n"
                   "end elements\n",
       "ERROR FOUND:\tFichero de malla incorrecto.\nLos bloques de la malla tienen distinto tipo de elemento o "
       "n\xFAmero de nodos.\n"},
      {"MESH dimension 3 ElemType Shell Nnode 3\n",
       "ERROR FOUND:\tTElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra or Hexahedra\n\n"},
      {"MESH dimension 3 ElemType Triangle Nnode 2\n",
       "ERROR FOUND:\tFichero de malla incorrecto.\nNnode = 2 no vale para Triangle.\n"},
      {"MESH dimension 3 ElemType Linear Nnode 2\nCoordinates\n1 0 0 0\n1 1 0 0\nend coordinates\n",
       "ERROR FOUND:\tRepeated index 1 in VoidPlex\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    // The message goes to standard output, so the capture has to be running before the read
    // starts. The 2 is the exit code of ProjectionError.
    EXPECT_FATAL(ReadMesh(c.text, 0), 2, "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
  }
}

}  // namespace
}  // namespace strakon
