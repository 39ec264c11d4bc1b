/*
 * Reads small models from text and checks the constraints that their blocks leave on the nodes. It
 * also covers the helpers on the way: the share of one corner in an element or face, the walk over
 * the corners, the merging of two constraints and the reaction stores. Invalid blocks must end the
 * run with a given message. Faces are numbered from 0, and -1 means the whole element.
 */
#include "strakon/model/constraintsread.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/facenodes.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"

namespace strakon {
namespace {

// Loads and results are both in SI, so a line without units= has the ratios 1; kNmm gives 1000 for
// force and 0.001 for length.
const char* const Units =
    "units_names\n"
    "SI    N  m  Pa  kg  1    1     1    1\n"
    "kNmm  kN mm MPa t   1000 0.001 1e6  1000\n"
    "end\n"
    "units_mat_and_load = SI\nunits_res: SI\n";

// A unit square quadrilateral (side 2, area 4) and a 3-4-5 right triangle
// on the nodes 1..4 and 1, 2, 5.
std::string ShellModel()
{
  // Element 2 has legs of 2 (nodes 1 to 2) and 4 (nodes 2 to 5), so its area is 4 as well. Its
  // mesh lists no coordinates because it uses nodes of the first.
  return std::string("problem type 3d\n") + Units +
         "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\n"
         "1 0 0 0\n2 2 0 0\n3 2 2 0\n4 0 2 0\n5 2 -4 0\nend coordinates\n"
         "elements\n1 1 2 3 4\nend elements\n"
         "mesh dimension 3 elemtype triangle nnode 3\ncoordinates\nend coordinates\n"
         "elements\n2 1 5 2\nend elements\n";
}

std::unique_ptr<Project> WithBlock(const std::string& model, const std::string& block)
{
  return ReadModel(model + block);
}

const NodeConstraint& ConstraintOf(const Project& p, int32_t node)
{
  const NodeConstraint* c = p.GiveNode(node)->Constraint;
  EXPECT_NE(c, nullptr) << "node " << node;
  return *c;
}

TEST(Constraints, LinesOfOneNodeMerge)
{
  // Flags may stand together, as in 000002, or apart, as in the second line for node 1.
  auto p = WithBlock(BeamModel(std::string("problem type 3d\n") + Units),
                     "constraints\n"
                     "1 000002 0 0 0 0 0 1000\n"
                     "# a comment line\n"
                     "1 0 0 0 0 0 2 0 0 0 0 0 500\r\n"
                     "2 100000 0.5 0 0 0 0 0\n"
                     "2 200000 7 0 0 0 0 0\n"
                     "3 111111 0 0 0 0 0 0 Euler1=90 Euler3=0.5\n"
                     "end constraints\n");
  const NodeConstraint& spring = ConstraintOf(*p, 1);
  EXPECT_EQ(spring.Flags[5], 2);
  // Two springs on one degree add up: 1000 + 500.
  EXPECT_DOUBLE_EQ(spring.Values[5], 1500.0);
  const NodeConstraint& prescribed = ConstraintOf(*p, 2);
  // The prescribed 0.5 holds against the spring of 7 that a later line puts on the same degree.
  EXPECT_EQ(prescribed.Flags[0], 1);
  EXPECT_DOUBLE_EQ(prescribed.Values[0], 0.5);
  const NodeConstraint& axes = ConstraintOf(*p, 3);
  EXPECT_EQ(axes.HasLocalAxes, 1);
  EXPECT_DOUBLE_EQ(axes.EulerAngles[0], 90.0);  // radians, not converted
  EXPECT_DOUBLE_EQ(axes.EulerAngles[1], 0.0);
  EXPECT_DOUBLE_EQ(axes.EulerAngles[2], 0.5);
}

// kN and mm against results in N and m: 2 mm is 0.002 m; 3 kN/mm is 3e6 N/m;
// 5 kN·mm/rad is 5 N·m/rad.
TEST(Constraints, ValuesInTheUnitsOfTheLine)
{
  auto p = WithBlock(BeamModel(std::string("problem type 3d\n") + Units),
                     "constraints\n1 120002 2 3 0 0 0 5 units=kNmm\nend constraints\n");
  // The flags are 1, 2, 0, 0, 0, 2. With the ratios 1000 and 0.001 the values become 2 * 0.001, 3
  // * 1000 / 0.001 and 5 * 0.001 * 1000.
  const NodeConstraint& c = ConstraintOf(*p, 1);
  EXPECT_DOUBLE_EQ(c.Values[0], 0.002);
  EXPECT_DOUBLE_EQ(c.Values[1], 3e6);
  EXPECT_DOUBLE_EQ(c.Values[5], 5.0);
}

// Area 4 shared by four corners, stiffness 100 per area: 100 each. The
// triangle's edge 1 runs from corner 2 (node 5) to corner 3 (node 2), length
// 4, so each end takes 2 x 10.
TEST(Constraints, DistributedSupportsSpreadToCorners)
{
  auto p = WithBlock(ShellModel(),
                     "elem_constraints\n"
                     "1 002000 0 0 100 0 0 0\n"
                     "2 1 200000 10 0 0 0 0 0\n"
                     "end elem_constraints\n");
  for (int32_t n : {1, 2, 3, 4})
    EXPECT_DOUBLE_EQ(ConstraintOf(*p, n).Values[2], 100.0) << "node " << n;
  EXPECT_DOUBLE_EQ(ConstraintOf(*p, 5).Values[0], 20.0);
  // Node 2 belongs to both elements and keeps both springs: 100 in its third degree and 20 in its
  // first.
  EXPECT_DOUBLE_EQ(ConstraintOf(*p, 2).Values[0], 20.0);
  // Node 1 is a corner of the triangle but not on its edge 1, so nothing reaches its first degree.
  EXPECT_EQ(ConstraintOf(*p, 1).Flags[0], 0);
}

TEST(Constraints, AreaPerNodeOfEachElementKind)
{
  auto p = ReadModel(ShellModel());
  struct Case {
    int32_t elem, face;
    double measure;
    int32_t count;
    int kind;
    std::vector<int32_t> nodes;
  };
  // Shares by hand: area 4 over 4 corners is 1, an edge of 2 over its 2 ends is 1, area 4 over 3
  // corners is 4/3, and the edge of 4 over 2 ends is 2. Edge 3 of the quadrilateral closes the
  // ring from corner 4 back to corner 1.
  const Case cases[] = {
      {1, -1, 1.0, 4, AreaMeasure, {1, 2, 3, 4}},
      {1, 3, 1.0, 2, LengthMeasure, {4, 1}},
      {2, -1, 4.0 / 3.0, 3, AreaMeasure, {1, 5, 2}},
      {2, 1, 2.0, 2, LengthMeasure, {5, 2}},
  };
  for (const Case& c : cases) {
    const Elem& e = *p->GiveElem(c.elem);
    int32_t count = 0;
    int kind = 0;
    EXPECT_DOUBLE_EQ(GiveAreaPerNode(e, c.face, count, kind), c.measure) << c.elem << "/" << c.face;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(kind, c.kind);
    std::vector<int32_t> nodes;
    int32_t counter = 0;
    while (const Node* n = GiveNextFaceNode(e, c.face, counter))
      nodes.push_back(n->Number);
    EXPECT_EQ(nodes, c.nodes);
    // The end of the walk sets the counter back to 0, ready for another one.
    EXPECT_EQ(counter, 0);
  }
}

TEST(Constraints, SolidFacesTakeTheirCorners)
{
  auto p = ReadModel(
      "problem type 3d\nmesh dimension 3 elemtype tetrahedra nnode 4\ncoordinates\n"
      "1 0 0 0\n2 3 0 0\n3 0 4 0\n4 0 0 5\nend coordinates\nelements\n1 1 2 3 4\nend elements\n");
  const Elem& e = *p->GiveElem(1);
  int32_t count = 0;
  int kind = 0;
  // Half the cross product is the face's area 6, and a third of that goes to each corner.
  EXPECT_DOUBLE_EQ(GiveAreaPerNode(e, 0, count, kind), 12.0 / 6.0);  // |(3,0,0) x (0,4,0)| / 6
  EXPECT_EQ(count, 3);
  int32_t counter = 0;
  std::vector<int32_t> nodes;
  while (const Node* n = GiveNextFaceNode(e, 3, counter))
    nodes.push_back(n->Number);
  EXPECT_EQ(nodes, (std::vector<int32_t>{4, 2, 1}));
  // A tetrahedron takes no support as a whole, so -1 is refused, and its four faces end at 3.
  EXPECT_FALSE(IsSupportFace(e, -1));
  EXPECT_FALSE(IsSupportFace(e, 4));
}

TEST(Constraints, BadLinesEndTheRun)
{
  const std::string beams = BeamModel(std::string("problem type 3d\n") + Units);
  struct Case {
    std::string model, block, message;
  };
  // A 2d model reads three flags and three values a line.
  const std::string plane =
      "problem type 2d\nmesh dimension 2 elemtype triangle nnode 3\ncoordinates\n"
      "1 0 0\n2 1 0\n3 0 1\nend coordinates\nelements\n1 1 2 3\nend elements\n";
  // Some rows fail on the item count: a plane line needs 3 flags and 3 values, so "1 110 0 0"
  // stops at 5 of 6, and a beam line with 3 values stops at 9 of 12. The plane messages have
  // neither -A- nor a line end. In the last row the triangle reaches node 1, which already has
  // other axes from the block before.
  const Case cases[] = {
      {beams, "constraints\n9 111111 0 0 0 0 0 0\nend\n", "error: Trying to assign constrain to unknown node\n"},
      {plane, "constraints\n1 110 0 0\nend\n", "Not reading correctly the constraints. Number=1"},
      {plane, "elem_constraints\n1 200 5 0\nend\n", "Not reading correctly the constraints. Element number=1"},
      {beams, "constraints\n1 111111 0 0 0\nend\n", "Not reading correctly the constraints. -A- Number=1\n"},
      {beams, "constraints\n1 111111 0 0 0 0 0 0 units\nend\n",
       "Not reading correctly the constraints. -B- Number=1\n"},
      {beams, "constraints\n1 111111 0 0 0 0 0 0 Euler4=1\nend\n",
       "error: Euler angles must be: Euler1,Euler2 or Euler3\n"},
      {beams, "constraints\n2 111111 0 0 0 0 0 0 Euler1=1\n2 111111 0 0 0 0 0 0 Euler1=2\nend\n",
       "Error: Trying to assign to constraints to node 2 with different local axes\n"},
      {ShellModel(), "elem_constraints\n7 200000 1 0 0 0 0 0\nend\n",
       "error: trying to assign elastic constraints to element number 7 and it does not exist\n"},
      {ShellModel(), "elem_constraints\n1 200000 1 0 0\nend\n",
       "Not reading correctly the constraints. -A- Element number=1\n"},
      {ShellModel(), "elem_constraints\n1 4 200000 1 0 0 0 0 0\nend\n",
       "error: elastic constraints on element number 1 give face 4, which the element does not have\n"},
      {ShellModel(),
       "constraints\n1 111111 0 0 0 0 0 0 Euler1=1\nend\nelem_constraints\n2 200000 1 0 0 0 0 0 "
       "Euler1=3\nend\n",
       "Error: Trying to assign to constraints to node 1 with different local axes\n"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(WithBlock(c.model, c.block), 2, FatalOutput(c.message)) << c.block;
}

TEST(Constraints, AxesTypeOfTheNumbering)
{
  struct Case {
    std::vector<int32_t> flags;
    int axes;
    int type;
  };
  // Equal flags within each group of three give 0, unequal flags in a group give 2, and local axes
  // give 1.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0}, 0, 0}, {{1, 1, 1, 1, 1, 1}, 0, 0}, {{1, 1, 1, 0, 0, 0}, 0, 0},
      {{1, 0, 0, 0, 0, 0}, 0, 2}, {{1, 1, 1, 0, 2, 0}, 0, 2}, {{0, 0, 0, 0, 0, 0}, 1, 1},
  };
  for (const Case& c : cases) {
    NodeConstraint r(6);
    r.Flags = c.flags;
    r.HasLocalAxes = c.axes;
    EXPECT_EQ(r.GiveAxesType(6), c.type);
  }
  NodeConstraint three(3);
  three.Flags = {0, 0, 1};
  EXPECT_EQ(three.GiveAxesType(3), 2);
}

TEST(Constraints, MergedMidSideNodeKeepsCommonPrescribedDegrees)
{
  NodeConstraint a(6), b(6);
  const int32_t x[6] = {1, 0, 0, 0, 0, 0};
  const int32_t xz[6] = {1, 0, 2, 0, 0, 0};
  const double va[6] = {0.01, 0, 0, 0, 0, 0};
  const double vb[6] = {0.03, 0, 5, 0, 0, 0};
  a.Set(x, va, 6);
  b.Set(xz, vb, 6);
  std::unique_ptr<NodeConstraint> m(MergeTwoConstraints(6, &a, &b, 1e-5, 2));
  ASSERT_NE(m, nullptr);
  // The third degree is held by b alone and drops out; the first is prescribed in both and takes
  // the mean of 0.01 and 0.03.
  EXPECT_EQ(m->Flags, (std::vector<int32_t>{1, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(m->Values[0], 0.02);
  EXPECT_EQ(m->NumSteps(), 2);

  NodeConstraint free(6);
  // A constraint without flags has nothing in common with a, so no merged one is made.
  EXPECT_EQ(MergeTwoConstraints(6, &a, &free, 1e-5, 1), nullptr);
  const double angles[3] = {0.1, 0.2, 0.3};
  b.SetLocalAxes(angles, 1);
  // Local axes on one of the two also prevent the merge.
  EXPECT_EQ(MergeTwoConstraints(6, &a, &b, 1e-5, 1), nullptr);
}

// Constraints read before the combined load cases: the stores are sized
// for all cases when the analysis is set up.
TEST(Constraints, ReactionStoresSizedForTheFinalCases)
{
  auto p = ReadModel(BeamModel() +
                     "constraints\n1 111111 0 0 0 0 0 0\nend\n"
                     "combined_load_cases\nactive\n"
                     "combined_load name=A\n1.0, Dead\nend\n"
                     "combined_load name=B\n1.5, Dead\nend\n"
                     "combined_load name=C\n2.0, Dead\nend\nend\n");
  // The constraint was made before the three cases were read; this call gives it the third step
  // that the lines below write to.
  SizeReactionStores(*p);
  NodeConstraint& c = *p->GiveNode(1)->Constraint;
  ASSERT_EQ(p->GiveNumSolvedCases(), 3);
  ASSERT_EQ(c.NumSteps(), 3);
  c.GiveReactions(c.NumSteps())[5] = 4.0;
  double a[6] = {}, b[6] = {};
  // Shares the 4.0 equally between a and b and sets the stored reaction back to 0.
  c.SplitReaction(6, a, b, c.NumSteps());
  EXPECT_DOUBLE_EQ(a[5], 2.0);
  EXPECT_DOUBLE_EQ(b[5], 2.0);
  EXPECT_DOUBLE_EQ(c.GiveReactions(c.NumSteps())[5], 0.0);
}

}  // namespace
}  // namespace strakon
