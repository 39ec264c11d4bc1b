/*
 * Checks the conversion on a 2 x 2 square cut into two triangles along its diagonal 1-3. A helper
 * wraps element lines and optional extra blocks into a complete model text; the tests read it,
 * convert it and then look at the nodes by element and position. One test keeps both triangles in
 * a single mesh, the other puts them in two, and in both the diagonal has to end up with one node
 * for its two triangles.
 */
#include "strakon/model/sixnodes.h"

#include <gtest/gtest.h>

#include <string>

#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/rotules.h"

namespace strakon {
namespace {

std::string Triangles(const std::string& elements, const std::string& more = "")
{
  // The extra blocks land between the elements and the materials, which is where a test can add
  // constraints, hinges or a second mesh.
  return "problem type 3d\nmesh dimension 3 elemtype triangle nnode 3\ncoordinates\n1 0 0 0\n2 2 0 0\n3 2 2 0\n4 0 2 "
         "0\nend coordinates\nelements\n" +
         elements + "end elements\n" + more + "materials\n1 E=1e6 nu=0.3 t=0.1\nend\n";
}

const Node& NodeAt(const Project& p, int32_t elem, int32_t position)
{
  // Positions count from 1: 1 to 3 are the corners, 4 to 6 the nodes on edges 1-2, 2-3 and 3-1.
  return *p.GiveElem(elem)->Nodes[static_cast<std::size_t>(position - 1)];
}

TEST(ConvertTo6Nodes, SharedEdgesShareTheirNodeNumberedInElementOrder)
{
  // Node 1 fixed with w = 0.002, node 3 fixed with w = 0.004, node 2 fixed
  // in x only; a hinge common to nodes 1 and 3.
  auto p = ReadModel(Triangles("1 1 2 3\n2 1 3 4\n",
                               "constraints\n1 111111 0 0 0.002 0 0 0\n3 111111 0 0 0.004 0 0 0\n2 100000 0 0 0 0 0 "
                               "0\nend\nrotules\n1 000011 name=A\n3 000011 name=A\n2 000011 name=B\nend rotules\n"));
  ASSERT_EQ(ConvertTo6Nodes(*p), 1);
  EXPECT_EQ(p->NumNodes, 9);
  EXPECT_EQ(p->NumInputNodes, 4);
  EXPECT_EQ(p->Meshes[0]->Nnode, 6);
  // Element 1: edges 1-2, 2-3, 3-1 get 5, 6, 7; element 2 shares 3-1 (its
  // edge 1-3) and adds 8 (3-4) and 9 (4-1).
  const int32_t expected[2][3] = {{5, 6, 7}, {7, 8, 9}};
  for (int32_t e = 1; e <= 2; ++e) {
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_EQ(NodeAt(*p, e, 4 + k).Number, expected[e - 1][k]) << e << " " << k;
  }
  const Node& mid13 = NodeAt(*p, 1, 6);
  EXPECT_DOUBLE_EQ(mid13[0], 1.0);
  EXPECT_DOUBLE_EQ(mid13[1], 1.0);
  ASSERT_TRUE(mid13.Constraint);
  for (int32_t k = 0; k < 6; ++k)
    EXPECT_EQ(mid13.Constraint->Flags[static_cast<std::size_t>(k)], 1) << k;
  // The mean of the corner values 0.002 and 0.004.
  EXPECT_DOUBLE_EQ(mid13.Constraint->Values[2], 0.003);
  const Node& mid12 = NodeAt(*p, 1, 4);
  ASSERT_TRUE(mid12.Constraint);  // x fixed in both
  EXPECT_EQ(mid12.Constraint->Flags[0], 1);
  EXPECT_EQ(mid12.Constraint->Flags[1], 0);
  EXPECT_FALSE(NodeAt(*p, 2, 5).Constraint);  // between a fixed and a free node
  const NodeRotule* hinge = p->Rotules.GiveNodeRotules(mid13.Number);
  ASSERT_TRUE(hinge);
  EXPECT_EQ(hinge->Name, "A");
  EXPECT_FALSE(hinge->Next);
  // Nodes 1 and 2 have hinges with equal digits but different names, A and B, so they have none in
  // common.
  EXPECT_FALSE(p->Rotules.GiveNodeRotules(mid12.Number));
}

TEST(ConvertTo6Nodes, MeshesSharingAnEdgeShareItsNode)
{
  auto p = ReadModel(Triangles("1 1 2 3\n",
                               "mesh dimension 3 elemtype triangle nnode 3\ncoordinates\nend "
                               "coordinates\nelements\n2 1 3 4\nend elements\n"));
  ASSERT_EQ(p->NumMeshes, 2);
  ASSERT_EQ(ConvertTo6Nodes(*p), 2);
  // Compares addresses, not numbers: both meshes must hold the very same node object.
  EXPECT_EQ(&NodeAt(*p, 1, 6), &NodeAt(*p, 2, 4));
  // Four corners and five distinct edges; a doubled diagonal would give 10.
  EXPECT_EQ(p->NumNodes, 9);
}

}  // namespace
}  // namespace strakon
