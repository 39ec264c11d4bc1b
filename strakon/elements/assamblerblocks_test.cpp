/*
 * Checks how Assambler moves blocks, loads, supports and masses between nodes and equations, on
 * small models whose equation numbers can be worked out by hand. A test numbers a model, lets the
 * assambler fill a solver or a vector, and compares the entries with values found another way:
 * from the equation numbers, from equilibrium, or through Gather, which derives a node's matrix
 * from GiveNodeValues. The spring tests solve a real system with SkyMatriu; there connections,
 * allocation, assembly, supports, solution and reactions follow in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/elements/assambler.h"
#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/densesolver_testing.h"
#include "strakon/elements/linknode.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {
namespace {

// A 6 x 6 block with distinct entries, k(i, j) = 10 i + j (+ 100 i j when
// symmetric entries are wanted).
Matriu Block(bool symmetric)
{
  // The symmetric form gives k(2, 3) = k(3, 2) = 6.6. The other gives 23 and 32, so a block added
  // without its transpose shows up as a wrong value.
  Matriu k(6, 6);
  for (int32_t i = 1; i <= 6; ++i)
    for (int32_t j = 1; j <= 6; ++j)
      k(i, j) = symmetric ? 1.0 + i + j + 0.1 * i * j : 10.0 * i + j;
  return k;
}

// Uses the simple numbering, six consecutive equations per node, so that each expected entry
// follows from the indices alone.
TEST(Assembly, BlocksReachOnlyTheUpperTriangle)
{
  NumberedModel m(BeamModel());
  ASSERT_EQ(m.assambler.IsSimple(), 1);
  DenseTestSolver solver(m.equations);
  const Matriu k = Block(false);
  // Rows of node 2 (equations 7..12), columns of node 1 (1..6).
  m.assambler.AddNodeBlock(m.GiveNode(2), m.GiveNode(1), m.GiveElem(1), solver, k);
  // A node paired with itself: of this block only the entries on and above the diagonal are
  // expected in the solver.
  m.assambler.AddNodeBlock(m.GiveNode(3), m.GiveNode(3), m.GiveElem(2), solver, k);
  const Matriu& K = solver.Values();
  for (int32_t i = 1; i <= m.equations; ++i) {
    for (int32_t j = 1; j <= m.equations; ++j) {
      // For the first block K(2, 7) must be k(1, 2) = 12, while K(7, 2) stays 0 because nothing is
      // stored below the diagonal.
      double expected = 0.0;
      if (i <= 6 && j >= 7 && j <= 12)
        expected = k(j - 6, i);  // transposed under (1, 7)
      else if (i >= 13 && j >= i)
        expected = k(i - 12, j - 12);
      EXPECT_DOUBLE_EQ(K(i, j), expected) << i << "," << j;
    }
  }
}

// The node's values in global axes as a function of the equations: column
// q of G holds GiveNodeValues of the unit vector of equation q.
Matriu Gather(const NumberedModel& m, int32_t node, const Elem* e)
{
  Matriu g(6, m.equations);
  g = 0.0;
  ReaVec unit(m.equations), out;
  for (int32_t q = 1; q <= m.equations; ++q) {
    // The vector is cleared on each pass so that one equation at a time is 1. Columns of equations
    // that the node does not use for element e come out as zero.
    unit = 0.0;
    unit[q - 1] = 1.0;
    m.assambler.GiveNodeValues(m.GiveNode(node), out, unit, e);
    for (int32_t i = 1; i <= 6; ++i)
      g(i, q) = out[i - 1];
  }
  return g;
}

// Node 2 has local axes and a hinge of the rotations of beam 2: every block
// must reach the solver as G_A' K G_B, with G from the node values.
TEST(Assembly, HingedNodeInLocalAxesMatchesTheGatheredBlocks)
{
  NumberedModel m(StarModel("constraints\n2 000000 0 0 0 0 0 0 Euler1=0.3 Euler2=0.4 Euler3=1.1\nend\n"),
                  "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\nend\n");
  // Four nodes with six equations each give 24, and the hinge adds three rotations for beam 2.
  // Node 2 then holds 7..15, node 3 holds 16..21 and node 4 holds 22..27.
  ASSERT_EQ(m.equations, 27);
  ASSERT_TRUE(m.assambler.GiveNodeAssambler(2)->HasAxes());
  DenseTestSolver solver(m.equations);
  // A node's own block must be symmetric here: only its upper half is stored, and the expected sum
  // below reads only that half too.
  const Matriu sym = Block(true);
  const Matriu k = Block(false);
  struct Pair {
    int32_t a, b, elem;
  };
  // The pairs cover node 2 seen from the hinged beam 2 and from beam 1, node 2 as row and as
  // column, and with {4, 2, 3} a row node numbered after the column node, which needs the
  // transpose.
  const Pair pairs[] = {{2, 2, 2}, {2, 3, 2}, {1, 2, 1}, {2, 2, 1}, {4, 2, 3}};
  Matriu expected(m.equations, m.equations);
  expected = 0.0;
  for (const Pair& p : pairs) {
    const Elem* e = m.GiveElem(p.elem);
    const Matriu& block = p.a == p.b ? sym : k;
    m.assambler.AddNodeBlock(m.GiveNode(p.a), m.GiveNode(p.b), e, solver, block);
    // Both gathers take the same element, because it decides whether the rotations of node 2 are
    // equations 10..12 or the hinge run 13..15.
    const Matriu full = Gather(m, p.a, e).TransposeCopy() * block * Gather(m, p.b, e);
    // For two different nodes every entry of the product is folded into the upper triangle. For
    // one node the product already holds both halves, so the entries below the diagonal are left
    // out to avoid doubling.
    for (int32_t i = 1; i <= m.equations; ++i)
      for (int32_t j = 1; j <= m.equations; ++j)
        if (p.a != p.b || i <= j)
          expected(std::min(i, j), std::max(i, j)) += full(i, j);
  }
  const Matriu& K = solver.Values();
  for (int32_t i = 1; i <= m.equations; ++i)
    for (int32_t j = 1; j <= m.equations; ++j)
      EXPECT_NEAR(K(i, j), expected(i, j), 1e-9) << i << "," << j;
}

TEST(Assembly, ConnectionsCoverTheEquationRanges)
{
  NumberedModel m(StarModel(), "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\nend\n");
  DenseTestSolver solver(m.equations);
  // The nodes are passed in descending order, yet the connections are expected at (smaller,
  // larger). No element is given, so the full range of node 2 counts, including the hinge run
  // 13..15.
  m.assambler.ConnectNodes(m.GiveNode(3), m.GiveNode(2), solver, 1);
  const Matriu& c = solver.Connections();
  for (int32_t i = 1; i <= m.equations; ++i)
    for (int32_t j = i; j <= m.equations; ++j)
      EXPECT_EQ(c(i, j), (i >= 7 && i <= 15 && j >= 16 && j <= 21) ? 1.0 : 0.0) << i << "," << j;
}

TEST(Assembly, LoadsGoToTheElementsEquations)
{
  NumberedModel m(StarModel(), "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\nend\n");
  ReaVec rhs(m.equations);
  rhs = 0.0;
  ReaVec load(6);
  for (int32_t k = 0; k < 6; ++k)
    load[k] = k + 1.0;
  // Beam 2 is hinged at node 2, so its moments 4, 5, 6 go to equations 13..15, while those of beam
  // 1 go to 10..12. Equation 7 receives the force 1 from both and ends at 2.
  m.assambler.AddNodeLoad(m.GiveNode(2), load, rhs, m.GiveElem(2), 0, 0);
  m.assambler.AddNodeLoad(m.GiveNode(2), load, rhs, m.GiveElem(1), 0, 0);
  // The last argument assigns instead of adding. As the vector is still zero at node 1, the result
  // there is the load itself.
  m.assambler.AddNodeLoad(m.GiveNode(1), load, rhs, nullptr, 0, 1);
  for (int32_t q = 1; q <= m.equations; ++q) {
    double expected = 0.0;
    if (q <= 6)
      expected = q;
    else if (q <= 9)
      expected = 2.0 * (q - 6);  // translations shared by both beams
    else if (q <= 12)
      expected = q - 6;  // rotations of beam 1 on the main equations
    else if (q <= 15)
      expected = q - 9;  // rotations of beam 2 on its hinge run
    EXPECT_DOUBLE_EQ(rhs[q - 1], expected) << q;
  }
}

// Loads a drilling moment of 1e-6 at node 1 and of 0.5 at node 2 of a flat
// triangle; 0 when the forces arrived.
int LoadDrillingMoments()
{
  // The caller matches the text that the child process writes to stderr, so the warnings must be
  // sent there.
  TheMessages().SetWarningFile(stderr);
  // The nodes of a flat triangle have no equation for the rotation about its normal. Node 1
  // therefore takes equations 1..5 and the x force of node 2 lands in rhs[5].
  NumberedModel m("problem type 3d\n" + MeshBlock("triangle", 3, 3, "1 0 0 0\n2 1 0 0\n3 0 1 0\n", "1 1 2 3\n"));
  ReaVec rhs(m.equations);
  ReaVec load(6);
  rhs = 0.0;
  load = 0.0;
  load[0] = 1.0;
  // Against a load of length about 1 this moment is below the limit of 1e-5, so node 1 must not be
  // listed.
  load[5] = 1e-6;
  m.assambler.AddNodeLoad(m.GiveNode(1), load, rhs, nullptr, 0, 0);
  // Now the length is about 1.118 and the lost share about 0.45, so node 2 is listed. The vector
  // can be reused because a call without links leaves it unchanged.
  load[5] = 0.5;
  m.assambler.AddNodeLoad(m.GiveNode(2), load, rhs, nullptr, 0, 0);
  return rhs[0] == 1.0 && rhs[5] == 1.0 ? 0 : 1;
}

// A lost drilling moment is listed once per node; one below 1e-5 of the
// load's size is dropped silently.
TEST(Assembly, LoadOnAMissingDegreeIsListed)
{
  // The threadsafe style runs the statement in a freshly started process. The static count of
  // WarnLostLoad begins at zero there, so the heading is printed whatever other tests did before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(LoadDrillingMoments()), testing::ExitedWithCode(0),
              "^WARNING: Some nodes have loads applied to incorrect degrees of freedom\\. Check rotules and "
              "coplanarity in these nodes \\(Use Mesh->Meshview\\)\\.A list of nodes is provided:\n  Node: 2\n$");
}

// One spring k along x between nodes 1 and 2 of a beam; every other degree
// is fixed, node 1 entirely.
struct SpringModel {
  static constexpr double k = 200.0;

  SpringModel() : model(BeamModel()), solver(model.equations), rhs(model.equations)
  {
    const Node& n1 = model.GiveNode(1);
    const Node& n2 = model.GiveNode(2);
    // Covers the four ordered pairs of the two nodes, and so also each node's coupling with
    // itself.
    for (const Node* a : {&n1, &n2})
      for (const Node* b : {&n1, &n2})
        model.assambler.ConnectNodes(*a, *b, solver, 0);
    // Beam 2 is never assembled, so node 3 needs only the connections among its own equations.
    model.assambler.ConnectNodes(model.GiveNode(3), model.GiveNode(3), solver, 0);
    // The connections must be complete before the matrix is allocated, and the allocation must
    // come before any block is added.
    solver.AllocMatrix();
    Matriu k11(6, 6), k12(6, 6);
    k11 = 0.0;
    k12 = 0.0;
    k11(1, 1) = k;
    k12(1, 1) = -k;
    // The same block serves for both ends, which gives the spring matrix [k, -k; -k, k] on the two
    // x degrees.
    model.assambler.AddBeamBlocks(*model.GiveElem(1), solver, k11, k12, k11);
    rhs = 0.0;
  }

  // Applies the supports (node 3 fixed too), solves, and gives the
  // reactions at node 1 and 2 along x.
  void Solve(const int32_t flags2[6], const double values2[6], double& r1, double& r2, ReaVec& out2)
  {
    const int32_t fixed[6] = {1, 1, 1, 1, 1, 1};
    const double zero[6] = {};
    ReaVec out;
    // The supports of all three nodes must be in place before the solution, since the spring alone
    // leaves the other degrees without stiffness. Only the vector for node 2 is kept for the
    // caller, in out2.
    model.assambler.ApplyNodeConstraints(model.GiveNode(1), fixed, zero, solver, rhs, out);
    model.assambler.ApplyNodeConstraints(model.GiveNode(2), flags2, values2, solver, rhs, out2);
    model.assambler.ApplyNodeConstraints(model.GiveNode(3), fixed, zero, solver, rhs, out);
    // From here on rhs holds the displacements, which the reactions are computed from. A failed
    // assertion leaves this function at once, with r1 and r2 as the caller set them.
    ASSERT_EQ(solver.Solve(rhs, nullptr), 0);
    model.assambler.CalcNodeReactions(model.GiveNode(1), fixed, zero, solver, rhs, out, 0);
    r1 = out[0];
    model.assambler.CalcNodeReactions(model.GiveNode(2), flags2, values2, solver, rhs, out, 0);
    r2 = out[0];
  }

  // The order of these members matters: solver and rhs are sized from the equations of model,
  // which must be constructed first.
  NumberedModel model;
  SkyMatriu solver;
  ReaVec rhs;
};

TEST(NodeSupports, LoadedSpringAndElasticSupport)
{
  SpringModel s;
  const double F = 50.0, ks = 300.0;
  s.rhs[6] = F;
  // Flag 2 makes the value a spring stiffness, while flag 1 makes it a prescribed displacement.
  const int32_t flags[6] = {2, 1, 1, 1, 1, 1};
  const double values[6] = {ks, 0, 0, 0, 0, 0};
  double r1 = 0, r2 = 0;
  ReaVec before;
  s.Solve(flags, values, r1, r2, before);
  EXPECT_DOUBLE_EQ(before[0], 0.0);
  // u = 50 / (200 + 300) = 0.1, so the reactions are -20 at node 1 and -30 at the elastic support,
  // and together they balance the load of 50.
  const double u = F / (SpringModel::k + ks);
  EXPECT_NEAR(s.rhs[6], u, 1e-12);
  EXPECT_NEAR(r1, -SpringModel::k * u, 1e-9);
  EXPECT_NEAR(r2, -ks * u, 1e-9);
  EXPECT_NEAR(r1 + r2 + F, 0.0, 1e-9);
}

TEST(NodeSupports, PrescribedDisplacementOfTheSpring)
{
  SpringModel s;
  const double delta = 0.02;
  s.rhs[6] = 7.0;  // a load on a prescribed degree goes to the reaction
  const int32_t flags[6] = {1, 1, 1, 1, 1, 1};
  const double values[6] = {delta, 0, 0, 0, 0, 0};
  double r1 = 0, r2 = 0;
  ReaVec before;
  s.Solve(flags, values, r1, r2, before);
  // The applied load comes back negated from ApplyNodeConstraints. It is not part of r2, which
  // holds only the spring force 200 * 0.02 = 4.
  EXPECT_DOUBLE_EQ(before[0], -7.0);
  EXPECT_NEAR(s.rhs[6], delta, 1e-15);
  EXPECT_NEAR(r1, -SpringModel::k * delta, 1e-9);
  EXPECT_NEAR(r2, SpringModel::k * delta, 1e-9);
}

// Node 1 with axes turned by 90 degrees about z: its local x is global -y.
TEST(NodeSupports, LocalAxesTurnTheNodeVectorsBack)
{
  std::ostringstream axes;
  // Seventeen significant digits let the angle survive the trip through text as the same double.
  // With fewer, the turned components could miss the tolerance of 1e-12.
  axes.precision(17);
  axes << "constraints\n1 100000 0 0 0 0 0 0 Euler1=" << std::numbers::pi / 2 << "\nend\n";
  NumberedModel m(BeamModel() + axes.str());
  const NodeConstraint& c = *m.GiveNode(1).Constraint;
  DenseTestSolver solver(m.equations);
  ReaVec rhs(m.equations), out;
  rhs = 0.0;
  // The load of 5 acts along local x, which is prescribed, so the local reaction is -5. Local x is
  // global -y, and this becomes +5 along global y.
  rhs[0] = 5.0;
  m.assambler.ApplyNodeConstraints(m.GiveNode(1), c.Flags.data(), c.Values.data(), solver, rhs, out);
  const double global[6] = {0.0, 5.0, 0.0, 0.0, 0.0, 0.0};
  for (int32_t k = 0; k < 6; ++k)
    EXPECT_NEAR(out[k], global[k], 1e-12) << k;

  ReaVec values(6);
  for (int32_t k = 0; k < 6; ++k)
    values[k] = k + 1.0;
  ReaVec v(m.equations);
  v = 0.0;
  // The global values (1, 2, 3) become (-2, 1, 3) in local axes, which is how the solution vector
  // stores them.
  m.assambler.EnterNodeTranslations(m.GiveNode(1), values, v);
  EXPECT_NEAR(v[0], -2.0, 1e-12);  // local x = global -y
  EXPECT_NEAR(v[1], 1.0, 1e-12);
  EXPECT_NEAR(v[2], 3.0, 1e-12);
  // GiveNodeValues must undo the turn. Only the three translations are compared, since the call
  // above did not enter the rotations.
  ReaVec back;
  m.assambler.GiveNodeValues(m.GiveNode(1), back, v, nullptr);
  for (int32_t k = 0; k < 3; ++k)
    EXPECT_NEAR(back[k], values[k], 1e-12) << k;

  // Only local x carries flag 1, so v[0] changes sign and v[1] stays.
  m.assambler.NegatePrescribed(m.GiveNode(1), c.Flags.data(), v);
  EXPECT_NEAR(v[0], 2.0, 1e-12);
  EXPECT_NEAR(v[1], 1.0, 1e-12);
}

// Node 2 of the star has main equations 7..12 and beam 2's rotation run
// 13..15: supports act on the main equations only.
TEST(NodeSupports, HingeRunsAreNotSupported)
{
  NumberedModel m(StarModel(), "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\nend\n");
  ASSERT_EQ(m.equations, 27);
  DenseTestSolver solver(m.equations);
  ReaVec rhs(m.equations), out;
  // A marker value unlike any prescribed one, so that an equation touched by mistake is noticed.
  rhs = -1.0;
  const int32_t fixed[6] = {1, 1, 1, 2, 2, 2};
  const double values[6] = {1, 2, 3, 40, 50, 60};
  m.assambler.ApplyNodeConstraints(m.GiveNode(2), fixed, values, solver, rhs, out);
  // Equations 7..9 take the prescribed 1, 2, 3 and the diagonals 10..12 take the stiffnesses 40,
  // 50, 60. The hinge run 13..15 must keep -1 and a zero diagonal.
  for (int32_t q = 1; q <= m.equations; ++q) {
    EXPECT_DOUBLE_EQ(rhs[q - 1], q >= 7 && q <= 9 ? q - 6.0 : -1.0) << q;
    EXPECT_DOUBLE_EQ(solver.Values()(q, q), q >= 10 && q <= 12 ? 10.0 * (q - 6) : 0.0) << q;
  }
  ReaVec solution(m.equations);
  solution = 2.0;
  // An elastic support reacts with minus stiffness times displacement: for the fourth degree -40 *
  // 2 = -80.
  m.assambler.CalcNodeReactions(m.GiveNode(2), fixed, values, solver, solution, out, 0);
  for (int32_t k = 3; k < 6; ++k)
    EXPECT_DOUBLE_EQ(out[k], -2.0 * values[k]) << k;
}

TEST(NodeSupports, DynamicStepInPrescribedOnlyFormLeavesSupports)
{
  NumberedModel m(BeamModel());
  DenseTestSolver k(m.equations), mass(m.equations), damping(m.equations);
  ReaVec rhs(m.equations), out;
  rhs = 3.0;
  const int32_t flags[6] = {1, 2, 0, 0, 0, 0};
  const double values[6] = {0.5, 10.0, 0, 0, 0, 0};
  // The final 1 selects the form that handles prescribed degrees only: equation 7 gives its 3 back
  // as -3 and is set to 0, not to 0.5, and the spring on equation 8 is left out.
  m.assambler.ApplyNodeConstraintsDynamic(m.GiveNode(2), flags, values, k, &mass, &damping, 0.1, rhs, out, 1);
  EXPECT_DOUBLE_EQ(out[0], -3.0);
  EXPECT_DOUBLE_EQ(rhs[6], 0.0);
  EXPECT_DOUBLE_EQ(k.Values()(8, 8), 0.0);
  // With 0 the spring is added: 10 to the stiffness, and 0.1 * 10 = 1 to the damping. The mass
  // gets nothing.
  m.assambler.ApplyNodeConstraintsDynamic(m.GiveNode(2), flags, values, k, &mass, &damping, 0.1, rhs, out, 0);
  EXPECT_DOUBLE_EQ(k.Values()(8, 8), 10.0);
  EXPECT_DOUBLE_EQ(damping.Values()(8, 8), 1.0);
  EXPECT_DOUBLE_EQ(mass.Values()(8, 8), 0.0);
}

TEST(NodeSupports, ListingLinesOfNodes)
{
  // Beams 2 and 3 name the same hinge, and the listing shows one run for it, under elm=2. The line
  // of node 2 ends in L because the node has local axes, that of node 1 in G.
  NumberedModel m(StarModel("constraints\n2 000000 0 0 0 0 0 0 Euler1=0.3\nend\n"),
                  "rotules\n2 000111 name=H\nend\nelem_rotules\n2 name=H\n3 name=H\nend\n");
  ReaVec v(m.equations);
  // Each value is its own equation number, so the printed line shows which equations were read.
  for (int32_t q = 0; q < m.equations; ++q)
    v[q] = q + 1;
  std::ostringstream os;
  m.assambler.PrintNodeValues(m.GiveNode(1), v, os);
  m.assambler.PrintNodeValues(m.GiveNode(2), v, os);
  EXPECT_EQ(os.str(), "1 1 2 3 4 5 6 G\n2 7 8 9 10 11 12 (elm=2) 13 14 15 L\n");
}

// Lumped masses take absolute row sums of element blocks (and column sums
// for the partner node) but signed row sums of a node's own mass; the
// effective matrix gets a M + b (alpha M) of those lumped masses on its
// diagonal, the mass that the right-hand side of a step uses.
TEST(Masses, LumpedAndEffective)
{
  NumberedModel m(BeamModel());
  Matriu mass = Block(false);
  // The shift makes rows 1 and 2 negative. Row 1 runs from -19 to -14, with an absolute sum of 99
  // and a signed sum of -99, so the two ways of lumping can be told apart.
  mass -= 30.0;
  ReaVec lumped(m.equations), damped(m.equations);
  lumped = 0.0;
  damped = 0.0;
  DenseTestSolver effective(m.equations);
  // No mass solver is set in t, and this is what selects lumping.
  MassTargets t;
  t.effective = &effective;
  t.lumpedMass = &lumped;
  t.lumpedDamping = &damped;
  t.dampingFactor = 0.5;
  t.massCoefficient = 2.0;
  t.dampingCoefficient = 3.0;
  t.dampingOn = 1;
  t.effectiveOn = 1;
  m.assambler.AddNodeMassBlock(m.GiveNode(1), m.GiveNode(2), m.GiveElem(1), mass, t);
  m.assambler.AddNodeMass(m.GiveNode(3), mass, t);
  for (int32_t i = 1; i <= 6; ++i) {
    double row = 0.0, column = 0.0, signedRow = 0.0;
    for (int32_t j = 1; j <= 6; ++j) {
      row += std::fabs(mass(i, j));
      column += std::fabs(mass(j, i));
      signedRow += mass(i, j);
    }
    // The rows of the block belong to node 1 and its columns to node 2. Node 3 was given its own
    // mass, so its sums keep their sign.
    EXPECT_DOUBLE_EQ(lumped[i - 1], row) << i;
    EXPECT_DOUBLE_EQ(lumped[i + 5], column) << i;
    EXPECT_DOUBLE_EQ(lumped[i + 11], signedRow) << i;
    EXPECT_DOUBLE_EQ(damped[i - 1], 0.5 * row) << i;
    // The factor is 2 + 3 * 0.5 = 3.5, so the first diagonal entry is 3.5 * 99 = 346.5.
    for (int32_t k : {i, i + 6, i + 12})
      EXPECT_DOUBLE_EQ(effective.Values()(k, k), (2.0 + 3.0 * 0.5) * lumped[k - 1]) << k;
    for (int32_t j = 1; j <= 18; ++j)
      EXPECT_TRUE(j == i || effective.Values()(i, j) == 0.0) << i << "," << j;
  }
}

TEST(Masses, ConsistentBlocksLikeStiffness)
{
  NumberedModel m(BeamModel());
  const Matriu k = Block(false);
  DenseTestSolver stiffness(m.equations), mass(m.equations);
  MassTargets t;
  // With a mass solver set, whole blocks are stored instead of sums. The block is not symmetric,
  // so the pair (2, 1) also shows that masses are transposed like stiffness.
  t.mass = &mass;
  m.assambler.AddNodeBlock(m.GiveNode(2), m.GiveNode(1), m.GiveElem(1), stiffness, k);
  m.assambler.AddNodeMassBlock(m.GiveNode(2), m.GiveNode(1), m.GiveElem(1), k, t);
  m.assambler.AddNodeBlock(m.GiveNode(3), m.GiveNode(3), m.GiveElem(2), stiffness, k);
  m.assambler.AddNodeMass(m.GiveNode(3), k, t);
  for (int32_t i = 1; i <= m.equations; ++i)
    for (int32_t j = 1; j <= m.equations; ++j)
      EXPECT_DOUBLE_EQ(mass.Values()(i, j), stiffness.Values()(i, j)) << i << "," << j;
}

// Two shells at 90 degrees meet at nodes 2 and 3; at node 2 beam 3 is hinged
// and beam 4 is not, so beam 4 is linked to the next node of shell 1, node 3.
std::string LinkedModel()
{
  // The beams stand in a second mesh block without coordinates and use the nodes of the first.
  return "problem type 3d\n" +
         MeshBlock("quadrilateral", 4, 3, "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 1 0 1\n6 1 1 1\n7 1 0 -1\n8 1 -1 -1\n",
                   "1 1 2 3 4\n2 2 5 6 3\n") +
         MeshBlock("linear", 2, 3, "", "3 2 7\n4 2 8\n");
}

const char* const LinkedHinges = "rotules\n2 000111 name=H\nend\nelem_rotules\n3 name=H\nend\n";

// The values of node 2 as beam 4 sees them: A (own) + B (node 3's).
Matriu LinkedGather(const NumberedModel& m, const Elem* e)
{
  Matriu a, b;
  // Shell 1 supplies the link matrices. Node 3 is gathered without an element, so its values come
  // from its main equations.
  CalcLinkMatrices(*m.GiveElem(1), m.GiveNode(2), a, b, m.GiveNode(3));
  Matriu g = a * Gather(m, 2, e);
  g += b * Gather(m, 3, nullptr);
  return g;
}

TEST(Links, BeamBlocksAndLoadsGoThroughTheLinkNode)
{
  NumberedModel m(LinkedModel(), LinkedHinges);
  ASSERT_EQ(m.assambler.GiveLinkNode(2), &m.GiveNode(3));
  EXPECT_EQ(m.assambler.GiveLinkNode(8), nullptr);
  const Elem* beam = m.GiveElem(4);

  // Symmetric, as a whole beam matrix must be: AddBeamBlocks receives no block for end 2 against
  // end 1. The entries all differ from zero, so each link product contributes.
  Matriu k(12, 12);
  for (int32_t i = 1; i <= 12; ++i)
    for (int32_t j = 1; j <= 12; ++j)
      k(i, j) = 1.0 / (i + j) + (i == j ? 2.0 : 0.0);
  DenseTestSolver solver(m.equations);
  m.assambler.AddBeamBlocks(*beam, solver, k.subMatriu(1, 6, 1, 6), k.subMatriu(1, 6, 7, 12),
                            k.subMatriu(7, 12, 7, 12));
  // The rows are the twelve values of the beam, first node 2 through its link, then node 8, which
  // has none. The product g' K g is then the complete contribution of the beam.
  const Matriu g = Matriu::ConcatVertical(LinkedGather(m, beam), Gather(m, 8, beam));
  const Matriu expected = g.TransposeCopy() * k * g;
  for (int32_t i = 1; i <= m.equations; ++i)
    for (int32_t j = i; j <= m.equations; ++j)
      EXPECT_NEAR(solver.Values()(i, j), expected(i, j), 1e-9) << i << "," << j;

  ReaVec load(6), rhs(m.equations);
  for (int32_t q = 0; q < 6; ++q)
    load[q] = q + 1.0;
  rhs = 0.0;
  // The load is given without an element, so the matrix it is compared with must be gathered
  // without one too.
  const Matriu g2 = LinkedGather(m, nullptr);
  m.assambler.AddNodeLoad(m.GiveNode(2), load, rhs, nullptr, 1, 0);
  for (int32_t q = 1; q <= m.equations; ++q) {
    double work = 0.0;
    // A load does the same work on the equations as on the node's values, so each equation gets
    // its column of g2 times the load. The factor i stands for the original load, because
    // AddNodeLoad has replaced load by A' load.
    for (int32_t i = 1; i <= 6; ++i)
      work += g2(i, q) * (i);
    EXPECT_NEAR(rhs[q - 1], work, 1e-12) << q;
  }
}

// Beam masses follow the same link products as beam stiffness.
TEST(Links, BeamMassesGoThroughTheLinkNode)
{
  NumberedModel m(LinkedModel(), LinkedHinges);
  const Elem& beam = *m.GiveElem(4);
  Matriu k(12, 12);
  for (int32_t i = 1; i <= 12; ++i)
    for (int32_t j = 1; j <= 12; ++j)
      k(i, j) = 1.0 / (i + j) + (i == j ? 2.0 : 0.0);
  const Matriu k11 = k.subMatriu(1, 6, 1, 6), k12 = k.subMatriu(1, 6, 7, 12), k22 = k.subMatriu(7, 12, 7, 12);
  DenseTestSolver stiffness(m.equations), mass(m.equations);
  m.assambler.AddBeamBlocks(beam, stiffness, k11, k12, k22);
  MassTargets t;
  t.mass = &mass;
  m.assambler.AddBeamMassBlocks(beam, k11, k12, k22, t);
  // The comparison with the stiffness alone would also hold if both ignored the link, so an entry
  // of node 3 is checked on its own.
  int32_t f3, l3;
  m.assambler.GiveNodeEquationRange(3, f3, l3);
  EXPECT_NE(mass.Values()(f3, f3), 0.0);  // the link node took its share
  for (int32_t i = 1; i <= m.equations; ++i)
    for (int32_t j = i; j <= m.equations; ++j)
      EXPECT_NEAR(mass.Values()(i, j), stiffness.Values()(i, j), 1e-12) << i << "," << j;
}

TEST(Links, ConnectionsAndLinkedValues)
{
  NumberedModel m(LinkedModel(), LinkedHinges);
  DenseTestSolver solver(m.equations);
  // Neither argument is node 3, but with links on, its equations must be connected to those of
  // node 8 as well.
  m.assambler.ConnectNodes(m.GiveNode(2), m.GiveNode(8), solver, 1);
  int32_t f3, l3, f8, l8;
  m.assambler.GiveNodeEquationRange(3, f3, l3);
  m.assambler.GiveNodeEquationRange(8, f8, l8);
  EXPECT_EQ(solver.Connections()(std::min(f3, f8), std::max(f3, f8)), 1.0);

  ReaVec solution(m.equations);
  for (int32_t q = 0; q < m.equations; ++q)
    solution[q] = std::sin(q + 1.0);
  // The expected values must be formed before AssembleNodeLinks, which overwrites the equations of
  // node 2 in solution.
  ReaVec expected, own, linked;
  m.assambler.GiveNodeValues(m.GiveNode(2), own, solution, nullptr);
  m.assambler.GiveNodeValues(m.GiveNode(3), linked, solution, nullptr);
  Matriu a, b;
  CalcLinkMatrices(*m.GiveElem(1), m.GiveNode(2), a, b, m.GiveNode(3));
  expected = a * own;
  expected += b * linked;
  m.assambler.AssembleNodeLinks(m.project->Meshes[0]->GiveNodes(), solution);
  // This is a plain read without link matrices: the combined values now stand in the node's own
  // equations.
  m.assambler.GiveNodeValues(m.GiveNode(2), own, solution, nullptr);
  for (int32_t k = 0; k < 6; ++k)
    EXPECT_NEAR(own[k], expected[k], 1e-12) << k;
}

}  // namespace
}  // namespace strakon
