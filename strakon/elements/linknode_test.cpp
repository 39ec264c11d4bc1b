#include "strakon/elements/linknode.h"

#include <gtest/gtest.h>

#include "strakon/base/matriu.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/elem_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// A strip of eight triangles in the plane z = 0 along x (nodes 1-5 at
// y = 0, 6-10 at y = 1) and a beam standing on node 1.
std::string StripModel()
{
  std::string coordinates;
  for (int k = 0; k < 5; ++k)
    coordinates += std::to_string(k + 1) + " " + std::to_string(k) + " 0 0\n";
  for (int k = 0; k < 5; ++k)
    coordinates += std::to_string(k + 6) + " " + std::to_string(k) + " 1 0\n";
  coordinates += "11 0 0 1\n";
  std::string triangles;
  for (int k = 1; k <= 4; ++k) {
    triangles += std::to_string(2 * k - 1) + " " + std::to_string(k) + " " + std::to_string(k + 1) + " " +
                 std::to_string(k + 6) + "\n";
    triangles += std::to_string(2 * k) + " " + std::to_string(k) + " " + std::to_string(k + 6) + " " +
                 std::to_string(k + 5) + "\n";
  }
  return "problem type 3d\n" + MeshBlock("triangle", 3, 3, coordinates, triangles) +
         MeshBlock("linear", 2, 3, "", "20 1 11\n");
}

TEST(LinkNode, NearestCornerAtRightAnglesWithinTheDistance)
{
  NumberedModel model(StripModel());
  const Elem& first = *model.GiveElem(1);
  Node& P = const_cast<Node&>(model.GiveNode(1));
  const ReaVec3 up(0, 0, 1);
  NodeElemTable* table = model.project->NodeElems.get();
  struct Case {
    double d;
    ReaVec3 t;
    int32_t node;
  };
  const Case cases[] = {
      {1.0, up, 2},                // the first corner at right angles in reach
      {1.2, up, 7},                // node 2 is too near, node 7 (at sqrt 2) is in reach
      {0.9, ReaVec3(1, 0, 0), 6},  // along x: node 7 (cos 0.71) in the first shell, node 6 (cos 0) in the next
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindLinkNode(first, P, table, model.assambler, c.d, c.t)->Number, c.node) << c.d;
  // Nothing in reach: the node after P in the element.
  EXPECT_EQ(FindLinkNode(first, P, nullptr, model.assambler, 10.0, up)->Number, 2);
  EXPECT_EQ(FindLinkNode(first, model.GiveNode(2), nullptr, model.assambler, 10.0, up)->Number, 7);
  EXPECT_EQ(FindLinkNode(first, model.GiveNode(7), nullptr, model.assambler, 10.0, up)->Number, 1);
}

TEST(LinkMatrices, NormalRotationFollowsTheTransverseDisplacements)
{
  LoneElement shell(Triangle, {ReaVec3(0, 0, 0), ReaVec3(2, 0, 0), ReaVec3(0, 2, 0)});
  Matriu A, B;
  CalcLinkMatrices(shell.elem(), shell.node(1), A, B, shell.node(2));
  const double uP[6] = {1, 2, 3, 4, 5, 6}, uQ[6] = {7, 8, 9, 10, 11, 12};
  for (int i = 1; i <= 6; ++i) {
    double linked = 0.0;
    for (int j = 1; j <= 6; ++j)
      linked += A(i, j) * uP[j - 1] + B(i, j) * uQ[j - 1];
    EXPECT_NEAR(linked, i < 6 ? uP[i - 1] : (uQ[1] - uP[1]) / 2.0, 1e-14) << i;
  }

  // In any plane a rigid translation leaves the node as it is.
  LoneElement inclined(Triangle, {ReaVec3(0, 0, 0), ReaVec3(1, 2, 2), ReaVec3(-2, 1, 0)});
  CalcLinkMatrices(inclined.elem(), inclined.node(1), A, B, inclined.node(3));
  const double t[6] = {0.3, -0.2, 0.5, 0, 0, 0};
  for (int i = 1; i <= 6; ++i) {
    double linked = 0.0;
    for (int j = 1; j <= 6; ++j)
      linked += (A(i, j) + B(i, j)) * t[j - 1];
    EXPECT_NEAR(linked, t[i - 1], 1e-14) << i;
  }
}

}  // namespace
}  // namespace strakon
