/*
 * Tests of equation numbering: a short model text, sometimes with a second text of hinges, is read
 * and numbered by NumberedModel, and its Assambler is then queried. The broadest check compares
 * whole dumps of nodes, masks and element runs with strings worked out by hand. Later tests look
 * at what a dump hides, such as the plane axes, hinge flags, the lookup from equation back to
 * node, and the sharing of one node's equations with another. The last ones run in death tests,
 * because a refused model ends the process and the warning list about opposite normals is counted
 * over a whole run.
 */
#include "strakon/elements/assambler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"

namespace strakon {
namespace {

// Two rows of three nodes, so that the quads of TwoQuads share the edge between nodes 2 and 5.
const char* const Square = "1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n";
// The same grid with y and z exchanged. TwoQuads fits it unchanged, and the order 1 2 5 4 then
// gives x cross z = (0, -1, 0) as the normal.
const char* const SquareInXZ = "1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 0 1\n5 1 0 1\n6 2 0 1\n";
const char* const TwoQuads = "1 1 2 5 4\n2 2 3 6 5\n";

// The extra blocks go after the mesh, which lets a case add constraints without repeating the
// geometry.
std::string FlatShell(const char* coordinates, const std::string& blocks = "")
{
  return "problem type 3d\n" + MeshBlock("quadrilateral", 4, 3, coordinates, TwoQuads) + blocks;
}

// Dumps worked out by hand from the numbering rules: equations of each
// node, its mask and axes when it is complex, and the runs of each
// element at it (first equation:first degree-last degree).
struct DumpCase {
  // Printed when a dump differs, since all cases run in one loop.
  const char* name;
  std::string model;
  // Kept apart from the model text; empty when the case has no hinges. The shared rotule case
  // writes name=H for beam 2 and name=h for beam 3 and still expects both on equation 13, so upper
  // and lower case must match.
  std::string hinges;
  // A run breaks where the equations stop being consecutive. With only rotation y hinged, beam 2
  // reads 7:1-4 13:5-5 12:6-6: degrees 1 to 4 use the main equations 7 to 10, degree 5 leaves main
  // equation 11 for the hinge equation 13, and degree 6 returns to main equation 12.
  std::string dump;
};

// Masks count degree 1 as 32 down to degree 6 as 1, and a coplanar group adds 128. So 48 is
// degrees 1-2, 14 is degrees 3-5, 56 is the three translations, and 190 = 128 + 62 lacks only
// degree 6. Hinge equations follow the main ones of their node and shift all later nodes: a shared
// hinge of three rotations gives node 2 6 + 3 = 9 equations, 7 to 15, and a total of 6 + 9 + 6 + 6
// = 27. With a rotule for all beams only the translations are common, so node 2 has 3 + 3 * 3 =
// 12.
const DumpCase DumpCases[] = {
    {"flat shell in z: drilling rotation dropped, global axes", FlatShell(Square), "",
     "NumEquations=30\n"
     "node 1 equations 1-5 mask 190 global elm 1 1:1-5\n"
     "node 2 equations 6-10 mask 190 global elm 1 6:1-5 elm 2 6:1-5\n"
     "node 3 equations 11-15 mask 190 global elm 2 11:1-5\n"
     "node 4 equations 16-20 mask 190 global elm 1 16:1-5\n"
     "node 5 equations 21-25 mask 190 global elm 1 21:1-5 elm 2 21:1-5\n"
     "node 6 equations 26-30 mask 190 global elm 2 26:1-5\n"},
    {"flat shell in xz: five equations in the plane's axes", FlatShell(SquareInXZ), "",
     "NumEquations=30\n"
     "node 1 equations 1-5 mask 190 local elm 1 1:1-5\n"
     "node 2 equations 6-10 mask 190 local elm 1 6:1-5 elm 2 6:1-5\n"
     "node 3 equations 11-15 mask 190 local elm 2 11:1-5\n"
     "node 4 equations 16-20 mask 190 local elm 1 16:1-5\n"
     "node 5 equations 21-25 mask 190 local elm 1 21:1-5 elm 2 21:1-5\n"
     "node 6 equations 26-30 mask 190 local elm 2 26:1-5\n"},
    {"flat shell in xz with a partly fixed node: all six equations there",
     FlatShell(SquareInXZ, "constraints\n1 100000 0 0 0 0 0 0\nend\n"), "",
     "NumEquations=31\n"
     "node 1 equations 1-6 mask 191 global elm 1 1:1-6\n"
     "node 2 equations 7-11 mask 190 local elm 1 7:1-5 elm 2 7:1-5\n"
     "node 3 equations 12-16 mask 190 local elm 2 12:1-5\n"
     "node 4 equations 17-21 mask 190 local elm 1 17:1-5\n"
     "node 5 equations 22-26 mask 190 local elm 1 22:1-5 elm 2 22:1-5\n"
     "node 6 equations 27-31 mask 190 local elm 2 27:1-5\n"},
    {"plane strain: translations x and y only",
     "problem type Plane_strain\n" + MeshBlock("triangle", 3, 2, "1 0 0\n2 1 0\n3 0 1\n4 1 1\n", "1 1 2 4\n2 1 4 3\n"),
     "",
     "NumEquations=8\n"
     "node 1 equations 1-2 mask 48 global elm 1 1:1-2 elm 2 1:1-2\n"
     "node 2 equations 3-4 mask 48 global elm 1 3:1-2\n"
     "node 3 equations 5-6 mask 48 global elm 2 5:1-2\n"
     "node 4 equations 7-8 mask 48 global elm 1 7:1-2 elm 2 7:1-2\n"},
    {"two shells at 90 degrees: the shared nodes keep six global equations",
     "problem type 3d\n" + MeshBlock("quadrilateral", 4, 3, "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 1 0 1\n6 1 1 1\n",
                                     "1 1 2 3 4\n2 2 5 6 3\n"),
     "",
     "NumEquations=32\n"
     "node 1 equations 1-5 mask 190 global elm 1 1:1-5\n"
     "node 2 equations 6-11 elm 1 6:1-6 elm 2 6:1-6\n"
     "node 3 equations 12-17 elm 1 12:1-6 elm 2 12:1-6\n"
     "node 4 equations 18-22 mask 190 global elm 1 18:1-5\n"
     "node 5 equations 23-27 mask 190 local elm 2 23:1-5\n"
     "node 6 equations 28-32 mask 190 local elm 2 28:1-5\n"},
    {"rotule releasing three rotations, shared by name by two beams", StarModel(),
     "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\n3 name=h\nend\n",
     "NumEquations=27\n"
     "node 1 equations 1-6 elm 1 1:1-6\n"
     "node 2 equations 7-15 mask 63 global elm 1 7:1-6 elm 2 7:1-3 13:4-6 elm 3 7:1-3 13:4-6\n"
     "node 3 equations 16-21 elm 2 16:1-6\n"
     "node 4 equations 22-27 elm 3 22:1-6\n"},
    {"beam end code 01 hinges the first end only", StarModel(), "elem_rotules\n2 01\nend\n",
     "NumEquations=27\n"
     "node 1 equations 1-6 elm 1 1:1-6\n"
     "node 2 equations 7-15 mask 63 global elm 1 7:1-6 elm 2 7:1-3 13:4-6 elm 3 7:1-6\n"
     "node 3 equations 16-21 elm 2 16:1-6\n"
     "node 4 equations 22-27 elm 3 22:1-6\n"},
    {"a hinge of rotation y splits the beam's node into three runs", StarModel(),
     "rotules\n2 000010 name=Y\nend\nelem_rotules\n2 name=Y\nend\n",
     "NumEquations=25\n"
     "node 1 equations 1-6 elm 1 1:1-6\n"
     "node 2 equations 7-13 mask 63 global elm 1 7:1-6 elm 2 7:1-4 13:5-5 12:6-6 elm 3 7:1-6\n"
     "node 3 equations 14-19 elm 2 14:1-6\n"
     "node 4 equations 20-25 elm 3 20:1-6\n"},
    {"a rotule for all beams gives each beam its own rotations", StarModel(), "rotules\n2\nend\n",
     "NumEquations=30\n"
     "node 1 equations 1-6 elm 1 1:1-6\n"
     "node 2 equations 7-18 mask 56 global elm 1 7:1-6 elm 2 7:1-3 13:4-6 elm 3 7:1-3 16:4-6\n"
     "node 3 equations 19-24 elm 2 19:1-6\n"
     "node 4 equations 25-30 elm 3 25:1-6\n"},
    // Node 1 joins shell 1 through a hinge of rotation x: all six degrees
    // are main equations (three more than a plates node has) and the hinge
    // run follows them without reaching node 2.
    {"plates: a hinged node keeps its hinge run after its six main equations",
     "problem type Plates\n" +
         MeshBlock("triangle", 3, 3, "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n", "1 1 2 4\n2 1 4 3\n"),
     "rotules\n1 000100 name=H\nend\nelem_rotules\n1 name=H\nend\n",
     "NumEquations=16\n"
     "node 1 equations 1-7 mask 191 global elm 1 1:1-3 7:4-4 5:5-6 elm 2 1:1-6\n"
     "node 2 equations 8-10 mask 14 global elm 1 8:3-5\n"
     "node 3 equations 11-13 mask 14 global elm 2 11:3-5\n"
     "node 4 equations 14-16 mask 14 global elm 1 14:3-5 elm 2 14:3-5\n"},
    {"a support in local axes makes its node complex", StarModel("constraints\n1 111111 0 0 0 0 0 0 Euler1=0.5\nend\n"),
     "",
     "NumEquations=24\n"
     "node 1 equations 1-6 mask 63 local elm 1 1:1-6\n"
     "node 2 equations 7-12 elm 1 7:1-6 elm 2 7:1-6 elm 3 7:1-6\n"
     "node 3 equations 13-18 elm 2 13:1-6\n"
     "node 4 equations 19-24 elm 3 19:1-6\n"},
};

TEST(Numbering, DumpsOfSmallModels)
{
  for (const DumpCase& c : DumpCases) {
    // Each case builds its own model, so no numbering carries over from the case before.
    NumberedModel m(c.model, c.hinges);
    EXPECT_EQ(m.Dump(), c.dump) << c.name;
    EXPECT_EQ(m.equations, m.assambler.GiveNumEquations()) << c.name;
  }
}

// The plane x-z has the normal (0, -1, 0); its default axes take the
// auxiliary z axis: t1 = z x n = (1, 0, 0), t2 = n x t1 = (0, 0, 1).
TEST(Numbering, FlatShellNodesTakeThePlaneAxes)
{
  // Node 5 belongs to both quads, so its axes come from a group of two shells and not from a
  // single one.
  NumberedModel m(FlatShell(SquareInXZ));
  const NodeAssambler* na = m.assambler.GiveNodeAssambler(5);
  ASSERT_NE(na, nullptr);
  Matriu r;
  ASSERT_EQ(na->GiveAxesMatrix(5, r, 6, 1), 0);
  // Listed column by column, hence the swapped indices below: columns[j - 1][i - 1] is compared
  // with r(i, j). The third column is the plane's normal.
  const double columns[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int32_t j = 1; j <= 3; ++j) {
    for (int32_t i = 1; i <= 3; ++i) {
      // Translations and rotations turn by the same 3 x 3 block, which therefore appears twice on
      // the diagonal of r.
      EXPECT_NEAR(r(i, j), columns[j - 1][i - 1], 1e-12) << i << "," << j;
      EXPECT_NEAR(r(i + 3, j + 3), columns[j - 1][i - 1], 1e-12) << i << "," << j;
      // Translation rows must not pick up rotations, so this block is compared exactly and not
      // within a tolerance.
      EXPECT_DOUBLE_EQ(r(i, j + 3), 0.0);
    }
  }
  // 62 is degrees 1 to 5. In the plane's axes degree 6 is the rotation about the normal, which is
  // the one left out.
  EXPECT_EQ(na->Mask, 62 | CoplanarFlag);
  EXPECT_EQ(m.assambler.IsDrillingGrouped(*m.GiveElem(1), m.GiveNode(5)), 1);
}

// The drilling rotation is dropped only where the group's plane axes take
// it out (mask 190): a partly held node of a tilted plane keeps all six
// degrees (191), coplanar yet with an equation for it; a fold node is
// simple.
TEST(Numbering, DrillingDroppedOnlyWhereThePlaneAxesTakeItOut)
{
  // Only node 1 is held, and only in global x. Its neighbour node 2 stays free and serves as the
  // counterpart in the same model.
  NumberedModel held(FlatShell(SquareInXZ, "constraints\n1 100000 0 0 0 0 0 0\nend\n"));
  // Being grouped and losing the equation are separate answers: here the shell is in a coplanar
  // group, yet the node keeps its rotation about the normal.
  EXPECT_EQ(held.assambler.IsDrillingGrouped(*held.GiveElem(1), held.GiveNode(1)), 1);
  EXPECT_EQ(held.assambler.DropsDrilling(held.GiveNode(1)), 0);
  EXPECT_EQ(held.assambler.DropsDrilling(held.GiveNode(2)), 1);
  NumberedModel fold("problem type 3d\n" + MeshBlock("quadrilateral", 4, 3,
                                                     "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 1 0 1\n6 1 1 1\n",
                                                     "1 1 2 3 4\n2 2 5 6 3\n"));
  // Node 2 lies on the fold and joins two planes, so no single normal exists whose rotation could
  // be left out. Node 1 touches the first shell alone.
  EXPECT_EQ(fold.assambler.DropsDrilling(fold.GiveNode(2)), 0);
  EXPECT_EQ(fold.assambler.DropsDrilling(fold.GiveNode(1)), 1);
}

TEST(Numbering, HingeRunsAndTheirFlags)
{
  NumberedModel shared(StarModel(), "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\n3 name=H\nend\n");
  const NodeAssambler& na = *shared.assambler.GiveNodeAssambler(2);
  // One record per hinged beam end, even though both use the same three equations; the size is
  // asserted first because both entries are read below.
  ASSERT_EQ(na.Rotules.size(), 2u);
  EXPECT_EQ(na.Rotules[0].Mask, 7 | BeamsOnlyFlag);
  EXPECT_EQ(na.Rotules[1].Mask, 7 | BeamsOnlyFlag);
  // Equal first equations are what makes the rotule shared: beams 2 and 3 turn together at node 2,
  // independently of beam 1.
  EXPECT_EQ(na.Rotules[0].FirstEquation, na.Rotules[1].FirstEquation);
  EXPECT_EQ(shared.assambler.BeamEndsInBeamRotules(*shared.GiveElem(2)), 0);  // node 3 is simple

  // Node 2 now has six main equations, 7 to 12, and one hinge equation, 13, which belongs to beam
  // 2.
  NumberedModel y(StarModel(), "rotules\n2 000010 name=Y\nend\nelem_rotules\n2 name=Y\nend\n");
  struct Lookup {
    int32_t equation, node, degree, element, count;
  };
  // Element 0 stands for a main equation, which belongs to no single element. The count is that of
  // the whole node, so 7, 12 and 13 all give 7. Equations 6 and 14 test the borders to the nodes
  // before and after.
  const Lookup lookups[] = {{7, 2, 1, 0, 7}, {12, 2, 6, 0, 7}, {13, 2, 5, 2, 7}, {14, 3, 1, 0, 6}, {6, 1, 6, 0, 6}};
  for (const Lookup& l : lookups) {
    int32_t node = 0, degree = 0, count = 0;
    const Elem* e = nullptr;
    // Starts at a value that is neither yes nor no, so the check for 0 also shows that the call
    // wrote it.
    int axes = -1;
    y.assambler.GiveNodeOfEquation(l.equation, node, degree, e, axes, count);
    EXPECT_EQ(node, l.node) << l.equation;
    EXPECT_EQ(degree, l.degree) << l.equation;
    EXPECT_EQ(e ? e->Number : 0, l.element) << l.equation;
    EXPECT_EQ(count, l.count) << l.equation;
    EXPECT_EQ(axes, 0);
  }
}

// Without complex nodes and without reordering no table is kept; with
// reordering the table always is.
TEST(Numbering, SimpleNumberingKeepsNoTable)
{
  // Three nodes of six equations each. The range of node 3 then follows from its number alone: (3
  // - 1) * 6 + 1 = 13 up to 18.
  NumberedModel byNumber(BeamModel());
  EXPECT_EQ(byNumber.assambler.IsSimple(), 1);
  EXPECT_EQ(byNumber.equations, 18);
  int32_t first = 0, last = 0;
  byNumber.assambler.GiveNodeEquationRange(3, first, last);
  EXPECT_EQ(first, 13);
  EXPECT_EQ(last, 18);

  // Reordering may move the equations but not change how many there are, so the total stays 18.
  NumberedModel reordered(BeamModel(), "", 1);
  EXPECT_EQ(reordered.assambler.IsSimple(), 0);
  EXPECT_EQ(reordered.equations, 18);

  // Solid elements need no rotations, so the width falls to three and the four nodes give 4 * 3 =
  // 12 equations.
  NumberedModel solid("problem type 3d\n" +
                      MeshBlock("tetrahedra", 4, 3, "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n", "1 1 2 3 4\n"));
  EXPECT_EQ(solid.assambler.IsSimple(), 1);
  EXPECT_EQ(solid.equations, 12);
  EXPECT_EQ(solid.assambler.GiveNodeWidth(), 3);
}

TEST(Numbering, NodeCopyTakesTheEquationsOfItsTarget)
{
  NumberedModel m(BeamModel());
  // The first argument changes and the second is the source: node 1 gives up 1-6 for the 13-18 of
  // node 3. The numbering stops being simple because node 1's equations no longer follow from its
  // number, while node 2 must still start at 7.
  m.assambler.ConnectNodeToNode(m.GiveNode(1), m.GiveNode(3));
  EXPECT_EQ(m.assambler.IsSimple(), 0);
  int32_t first = 0, last = 0;
  m.assambler.GiveNodeEquationRange(1, first, last);
  EXPECT_EQ(first, 13);
  EXPECT_EQ(last, 18);
  m.assambler.GiveNodeEquationRange(2, first, last);
  EXPECT_EQ(first, 7);

  // A flat shell node has a node assembler (its drilling group): the copy
  // shares it rather than ending the run.
  NumberedModel shell(FlatShell(Square));
  // Needed before the comparison below, which two null pointers would also pass.
  ASSERT_TRUE(shell.assambler.GiveNodeAssambler(2));
  shell.assambler.ConnectNodeToNode(shell.GiveNode(1), shell.GiveNode(2));
  EXPECT_EQ(shell.assambler.GiveNodeAssambler(1), shell.assambler.GiveNodeAssambler(2));
}

// A "2d" model is read and refused by the numbering, which says what to
// write instead.
const std::string Frame2dRefused =
    "error in Assambler::Create. Unknown problemtype\nproblem type 2d (a plane frame) is read but not analysed: "
    "give the frame problem type 3d, and to keep it in the x-y plane hold z and the rotations about x and y of its "
    "nodes in the constraints (code 001110)\n";

TEST(Numbering, RefusedModels)
{
  // This model numbers without trouble, but its mesh is handed to a fresh Assambler with problem
  // type 0, so the refusal can only come from the type.
  NumberedModel beams(BeamModel());
  EXPECT_FATAL(
      Assambler().Create(3, *beams.project->Meshes[0], 0, 0, 6, beams.project->NodeElems.get(), 1e-7, nullptr, nullptr),
      2, FatalOutput(Frame2dRefused));

  struct Case {
    std::string model, hinges, message;
  };
  // The three axes cases differ in who brings the angles: the constraint and the rotule with
  // different ones (0.3 and 0.1), the rotule alone, or the constraint alone. In the last case beam
  // 2 runs along (1, 1, 0), so the released global y rotation is neither about the beam's axis nor
  // at right angles to it.
  const Case cases[] = {
      {"problem type 2d\n" + MeshBlock("triangle", 3, 2, "1 0 0\n2 1 0\n3 0 1\n", "1 1 2 3\n"), "", Frame2dRefused},
      {StarModel(), "rotules\n2\n2 000011 name=A\nend\n",
       "error in node 2. When one node has a rotule for all beams  it cannot also have different rotules for some "
       "beams\n"},
      {StarModel(), "rotules\n2 000111 name=A Euler1=0.1\n2 000111 name=B Euler1=0.2\nend\n",
       "error in node 2. All rotules in one node must be  expressed in the same local axes system\n"},
      {StarModel(), "rotules\n2 000111 name=A\n2 000011 name=B\nend\nelem_rotules\n2 name=A\n2 name=B\nend\n",
       "error in element 2 and node 2 some rotules degrees are used more than once\n"
       "Possible causes:\n"
       "   -One condition has been applied more that once to the same entity. Solution: Use 'Unassign' to "
       "unassign the condition and assign again\n"
       "   -Several rotules condition have been assigned to the same entity. Solution: Unassign the conditions "
       "that are not necessary\n"
       "Tools to check the model:\n"
       "   -Utilities->Signal ->Nodes (viewing the mesh). To locate the offending node\n"
       "   -Window entities in the condition to apply. To see the entities where the condition is applied\n"},
      {StarModel("constraints\n2 000000 0 0 0 0 0 0 Euler1=0.3\nend\n"),
       "rotules\n2 000111 name=A Euler1=0.1\nend\nelem_rotules\n2 name=A\nend\n",
       "error in node 2. There cannot be different local axes systems for constraints and for rotules in the same "
       "node\n"},
      {StarModel("constraints\n2 100000 0 0 0 0 0 0\nend\n"),
       "rotules\n2 000111 name=A Euler1=0.1\nend\nelem_rotules\n2 name=A\nend\n",
       "error in node 2. There are incompatible local axes systems for constraints and for rotules in the same "
       "node\n"},
      {StarModel("constraints\n2 000000 0 0 0 0 0 0 Euler1=0.3\nend\n"),
       "rotules\n2 000011 name=A\nend\nelem_rotules\n2 name=A\nend\n",
       "error in node 2. There are incompatible local axes systems for constraints and for rotules in the same "
       "node (2)\n"},
      {"problem type 3d\n" + MeshBlock("linear", 2, 3, "1 -1 0 0\n2 0 0 0\n3 1 1 0\n", "1 1 2\n2 2 3\n"),
       "rotules\n2 000010 name=A\nend\nelem_rotules\n2 name=A\nend\n",
       "error in node 2 rotules for beam elements are too complex. Try to connect or disconnect more rotational "
       "degrees for element 2\n"},
  };
  // The model is built inside the macro because its constructor is what ends the process, with
  // exit code 2. The cases have no name, so the hinge text identifies a failure.
  for (const Case& c : cases)
    EXPECT_FATAL(NumberedModel(c.model, c.hinges), 2, FatalOutput(c.message)) << c.hinges;
}

// Seven quadrilaterals in a strip with alternating normals: the twelve inner
// nodes each join a pair with opposite normals; ten pairs are listed.
std::string AlternatingStrip()
{
  std::string coordinates, elements;
  // Nodes 1 to 8 form the lower edge and 9 to 16 the upper one, so the node above b is always b +
  // 8.
  for (int i = 0; i < 8; ++i) {
    coordinates += std::to_string(i + 1) + " " + std::to_string(i) + " 0 0\n";
    coordinates += std::to_string(i + 9) + " " + std::to_string(i) + " 1 0\n";
  }
  for (int k = 1; k <= 7; ++k) {
    const int b = k, t = k + 8;
    // The first order runs counterclockwise and gives a normal along +z, the second clockwise
    // along -z. Odd k take the first: element 1 is 1 2 10 9 and element 2 is 2 10 11 3.
    const int order[2][4] = {{b, b + 1, t + 1, t}, {b, t, t + 1, b + 1}};
    elements += std::to_string(k);
    for (int n : order[(k + 1) % 2])
      elements += " " + std::to_string(n);
    elements += "\n";
  }
  return "problem type 3d\n" + MeshBlock("quadrilateral", 4, 3, coordinates, elements);
}

TEST(Numbering, OppositeNormalsAreCoplanarAndListed)
{
  std::string expected =
      "WARNING: Some elements that share one edge have normals in opposite directions. Visualization of strengths "
      "can be confusing. Consider swaping normal of some surfaces (use Utilities->Draw normals->Surfaces). A list "
      "of element pairs is provided:\n";
  // Pairs are met node by node, so each shared edge counts twice. The lower inner nodes 2 to 7
  // give six pairs, the upper ones 10 to 13 four more, and nodes 14 and 15 fall under the skipped
  // line.
  for (int round = 0; round < 2; ++round)
    for (int k = 1; k <= (round ? 4 : 6); ++k)
      expected += "  Elements " + std::to_string(k) + " and " + std::to_string(k + 1) + "\n";
  expected += "  More elements are skipped...\n";
  // A fresh process: the list counts for the whole run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's exit code carries the second result: 16 nodes with five equations each make 80, so
  // opposite normals still form one coplanar group. Warnings are sent to stderr because that is
  // the stream a death test matches. The pattern loses its ERROR head, as a warning does not end
  // the run, and is anchored again at the start.
  EXPECT_EXIT(
      {
        TheMessages().SetWarningFile(stderr);
        NumberedModel again(AlternatingStrip());
        std::exit(again.equations == 80 ? 0 : 1);
      },
      testing::ExitedWithCode(0), FatalOutput(expected).substr(std::string("^ERROR!\n").size()).insert(0, "^"));
}

}  // namespace
}  // namespace strakon
