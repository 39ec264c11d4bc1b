/*
 * Tests the reading of rotule blocks and the chains that result, on a small model with two beams.
 * The Hinged fixture feeds the block texts to a reader of its own, and the tests compare each
 * node's chain as pairs of name and release mask. Further tests cover the rotules common to two
 * nodes and the messages for bad lines.
 */
#include "strakon/model/rotules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/model_testing.h"

namespace strakon {
namespace {

// Beams 1 (nodes 1-2) and 2 (nodes 2-3) with the given blocks read.
struct Hinged {
  explicit Hinged(const std::string& nodeBlock, const std::string& elemBlock = "") : project(ReadModel(BeamModel()))
  {
    std::istringstream nodes(nodeBlock);
    // Node lines are read first, so hinges that come from element end codes are appended behind
    // them in the chains.
    reader.ReadNodeRotules(nodes, *project->Meshes[0]);
    std::istringstream elems(elemBlock);
    if (!elemBlock.empty())
      reader.ReadElemRotules(elems, project->NumMeshes, project->Meshes.data());
  }

  // (name, released degrees) of a node's chain.
  std::vector<std::pair<std::string, int32_t>> Chain(int32_t node) const
  {
    std::vector<std::pair<std::string, int32_t>> chain;
    for (const NodeRotule* r = reader.GiveNodeRotules(node); r; r = r->Next)
      chain.emplace_back(r->Name, r->ReleasedDofs);
    return chain;
  }

  std::unique_ptr<Project> project;
  // Separate from the Rotules of the project, so the chains hold nothing but what the given blocks
  // put there.
  RotulesReader reader;
};

using Chain = std::vector<std::pair<std::string, int32_t>>;

TEST(Rotules, NodeLines)
{
  Hinged h(
      "1\n"
      "2 000011 name=A Euler2=0.5\n"
      "2 0 0 0 0 1 1 name=a Euler2=0.5\n"
      "2 000011 name=B\n"
      "3 110000 name=-any-\n"
      "end rotules\n");
  // A line without flags releases the three rotations: 4 + 2 + 1 = 7. Flags 000011 release degrees
  // 5 and 6, 2 + 1 = 3, and 110000 gives 32 + 16 = 48. The second line for node 2 equals the first
  // but for the case of its name and is dropped; "-any-" is stored as an empty name.
  EXPECT_EQ(h.Chain(1), (Chain{{"", 7}}));
  EXPECT_EQ(h.Chain(2), (Chain{{"A", 3}, {"B", 3}}));
  EXPECT_EQ(h.Chain(3), (Chain{{"", 48}}));
  const NodeRotule& a = *h.reader.GiveNodeRotules(2);
  EXPECT_TRUE(a.HasAxes());
  // Once one Euler key is given, the angles left out are 0 and no longer the NoAxes marker.
  EXPECT_DOUBLE_EQ(a.EulerAngles[0], 0.0);
  EXPECT_DOUBLE_EQ(a.EulerAngles[1], 0.5);
  EXPECT_FALSE(a.Next->HasAxes());
}

TEST(Rotules, ElementEndCodesHingeTheirNodes)
{
  // A "0" hinges an end and a "1" leaves it fixed, so code 01 on beam 2 hinges node 2 but not node
  // 3. The code also replaces the given name Q with the name made from the element number.
  Hinged both("end\n", "1 00\n2 name=Q 01\nend\n");
  EXPECT_EQ(both.Chain(1), (Chain{{"-elm1-", 7}}));
  EXPECT_EQ(both.Chain(2), (Chain{{"-elm1-", 7}, {"-elm2-", 7}}));
  EXPECT_EQ(both.Chain(3), Chain{});
  EXPECT_EQ(both.reader.GiveElemRotules(1)->Name, "-elm1-");
  EXPECT_EQ(both.reader.GiveElemRotules(2)->Name, "-elm2-");

  // Names differing only in case count as one rotule. Code 11 hinges no node, yet it still
  // replaces the name H.
  Hinged named("end\n", "1 name=H\n1 name=h\n2 name=H 11\nend\n");
  EXPECT_EQ(named.reader.GiveElemRotules(1)->Next, nullptr);
  EXPECT_EQ(named.reader.GiveElemRotules(2)->Name, "-elm2-");
  EXPECT_EQ(named.Chain(2), Chain{});
}

// Chains A1, A2 and B1 = A2, B2 = A1: the cursor in B stops at B2 for A1,
// and nothing after it matches A2.
TEST(Rotules, CommonRotulesOfAMidSideNode)
{
  Hinged h("1 000111 name=A1\n1 000011 name=A2\n3 000011 name=A2\n3 000111 name=A1\nend\n");
  h.reader.CopyCommonRotules(1, 3, 7);
  EXPECT_EQ(h.Chain(7), (Chain{{"A1", 7}}));
  // Node 2 has no chain, so there is nothing in common and node 8 gets none.
  h.reader.CopyCommonRotules(1, 2, 8);
  EXPECT_EQ(h.Chain(8), Chain{});
  h.reader.Clear();
  EXPECT_EQ(h.reader.GiveNodeRotules(1), nullptr);
}

TEST(Rotules, BadLinesEndTheRun)
{
  struct Case {
    std::string nodes, elems, message;
  };
  // The model has nodes 1 to 3 and beams 1 and 2, which makes node 9 and element 5 unknown. Cases
  // for elements use an empty node block so that the run gets as far as the element lines.
  const Case cases[] = {
      {"9\nend\n", "", "error: Trying to assign rotule to unknown node\n"},
      {"1 001\nend\n", "", "Not reading correctly the rotules. -A- Number=1\n"},
      {"1 000111 name\nend\n", "", "Not reading correctly the rotules. -B- Number=1\n"},
      {"1 000111 Euler0=1\nend\n", "", "error: Euler angles must be: Euler1,Euler2 or Euler3\n"},
      {"end\n", "5 name=A\nend\n", "error: trying to assign a rotule to element number 5 and it does not exist\n"},
      {"end\n", "1 name\nend\n", "error: not reading correctly elem rotule: Elem number: 1\n"},
      {"end\n", "1 02\nend\n", "error: not reading correctly elem rotule: Elem number: 1\n"},
      {"end\n", "1 size=2\nend\n", "error reading elem rotule, element: 1 it has no name\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(Hinged(c.nodes, c.elems), 2, FatalOutput(c.message)) << c.nodes << c.elems;
}

}  // namespace
}  // namespace strakon
