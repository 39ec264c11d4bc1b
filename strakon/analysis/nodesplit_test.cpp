#include "strakon/analysis/nodesplit.h"

#include <gtest/gtest.h>

#include <vector>

#include "strakon/elements/assambler_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

std::vector<int32_t> NodesOf(const NumberedModel& m, int32_t elem)
{
  std::vector<int32_t> numbers;
  for (const Node* n : m.GiveElem(elem)->Nodes)
    numbers.push_back(n->Number);
  return numbers;
}

TEST(SplitNodesByMaterial, EveryFurtherMaterialGetsItsOwnNodeOnce)
{
  // Four quadrilaterals around node 5 of a 3 x 3 grid: materials 1, 2, 3
  // and 4, the last equal to 1 under another number.
  NumberedModel m("problem type 3d\n" +
                  MeshBlock("quadrilateral", 4, 3,
                            "1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n7 0 2 0\n8 1 2 0\n9 2 2 0\n",
                            "1 1 2 5 4 1\n2 2 3 6 5 2\n3 4 5 8 7 3\n4 5 6 9 8 4\n") +
                  "materials\n1 E=1e6 nu=0.3 t=0.1\n2 E=2e6 nu=0.3 t=0.1\n3 E=3e6 nu=0.3 t=0.1\n4 E=1e6 nu=0.3 "
                  "t=0.1\nend\n");
  Project& p = *m.project;
  ASSERT_EQ(SplitNodesByMaterial(p, m.assambler), 6);
  EXPECT_EQ(p.NumSplitNodes, 6);
  EXPECT_EQ(p.NumNodes, 9);
  // In node order: 2 gives 10 to element 2; 4 gives 11 to element 3; 5
  // keeps elements 1 and 4 and gives 12 and 13 to elements 2 and 3; 6 and 8
  // give 14 and 15 to element 4.
  EXPECT_EQ(NodesOf(m, 1), (std::vector<int32_t>{1, 2, 5, 4}));
  EXPECT_EQ(NodesOf(m, 2), (std::vector<int32_t>{10, 3, 6, 12}));
  EXPECT_EQ(NodesOf(m, 3), (std::vector<int32_t>{11, 13, 8, 7}));
  EXPECT_EQ(NodesOf(m, 4), (std::vector<int32_t>{5, 14, 9, 15}));
  const Node& copy = m.GiveNode(13);
  EXPECT_EQ(copy[0], 1.0);
  EXPECT_EQ(copy[1], 1.0);
  EXPECT_FALSE(copy.Constraint);
  // A copy shares the equations of its parent.
  int32_t first5, last5, first13, last13;
  m.assambler.GiveNodeEquationRange(5, first5, last5);
  m.assambler.GiveNodeEquationRange(13, first13, last13);
  EXPECT_EQ(first13, first5);
  EXPECT_EQ(last13, last5);
  // A later call finds every material on its own nodes.
  EXPECT_EQ(SplitNodesByMaterial(p, m.assambler), 0);
  EXPECT_EQ(p.NumSplitNodes, 6);
  EXPECT_EQ(NodesOf(m, 4), (std::vector<int32_t>{5, 14, 9, 15}));
}

}  // namespace
}  // namespace strakon
