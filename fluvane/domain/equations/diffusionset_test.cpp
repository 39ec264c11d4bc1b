/*
 * Checks the diffusion assembly of a fluid set on meshes written as text: against triangle entries
 * worked out by hand, for equal bits on one and two threads, against a combination of nodal
 * matrices, and for the fatal stop on a clockwise element. The tests go through one helper, which
 * replaces the domain's system matrix, spreads constant coefficients over the nodes and assembles
 * set 1. The time factor InvDtTheta is not an argument of that helper, so a test whose numbers
 * depend on it sets it on the domain first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/integrate.h"
#include "ground/base/error_testing.h"
#include "ground/base/threads.h"

namespace fluvane {
namespace {

// A right triangle with unit legs and area 1/2, numbered counter-clockwise. Its linear mass matrix
// has area/6 = 1/12 on the diagonal and area/12 = 1/24 elsewhere, which the expected values below
// rest on.
const char kTriangleNodes[] = "1 0 0 0\n2 1 0 0\n3 0 1 0\n";
const char kTriangleSet[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\nEnd;\n";

ReaVec Filled(const FluidDomain& d, double value)
{
  return ReaVec(static_cast<std::uint32_t>(d.NodeCount), value);
}

// Assembles set 1 with constant coefficients (capacity given per node).
void Assemble(FluidDomain& d, const ReaVec& capacity, const double (&k)[6], double reaction, const ReaVec& previous,
              ReaVec& rhs)
{
  // The assembly adds into the matrix, so a second call on the same domain needs a new one to keep
  // the first call's entries out.
  d.SystemMatrix = std::make_unique<SystemSparseMatrix>(*d.Structure);
  ReaVec kv[6];
  // The six components run xx, xy, yy, xz, yz, zz, the order of the Laplacian matrices in
  // ExpectNodalCombination.
  for (int c = 0; c < 6; ++c)
    kv[c] = Filled(d, k[c]);
  rhs = Filled(d, 0.0);
  d.AssembleDiffusionSet(*d.GiveFluidMesh(1), previous, capacity, kv[0], kv[1], kv[2], kv[3], kv[4], kv[5],
                         Filled(d, reaction), Filled(d, 0.0), rhs);
}

TEST(DiffusionSet, SingleTriangleCapacityOnly)
{
  test::HandDomain domain(kTriangleNodes, kTriangleSet, test::ScratchName("t.dat"), true);
  FluidDomain& d = *domain;
  // With 6 the entries become 6/12 = 0.5 and 6/24 = 0.25, and a right-hand side entry is the row
  // sum 0.5 + 0.25 + 0.25 = 1 for a previous value of 1.
  d.InvDtTheta = 6.0;
  ReaVec rhs;
  Assemble(d, Filled(d, 1.0), {0, 0, 0, 0, 0, 0}, 0.0, Filled(d, 1.0), rhs);
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b)
      EXPECT_NEAR(*(*d.SystemMatrix)(a, b), a == b ? 6.0 / 12 : 6.0 / 24, 1e-14);
    EXPECT_NEAR(rhs[static_cast<std::uint32_t>(a + 1)], 1.0, 1e-14);
  }
  // A capacity of 1 at one node acts as 1/3 over the element.
  ReaVec one = Filled(d, 0.0);
  // Entry (1, 2) couples the two nodes without capacity. The element mean gives 6/24/3 = 0.083,
  // while a capacity interpolated inside the element would give 6/120 = 0.05, so the check tells
  // the two apart.
  one[1] = 1.0;
  Assemble(d, one, {0, 0, 0, 0, 0, 0}, 0.0, Filled(d, 1.0), rhs);
  EXPECT_NEAR(*(*d.SystemMatrix)(1, 2), 6.0 / 24 / 3, 1e-14);
  EXPECT_NEAR(rhs[3], 1.0 / 3, 1e-14);
}

// A set of more element blocks than the team needs is assembled side by
// side and added in element order: the matrix and the right-hand side have
// the same bits on one and on two threads, with coefficients that vary by
// node so that every element's entries differ.
TEST(DiffusionSet, SameBitsOnOneAndTwoThreads)
{
  const int m = 100;  // m x m nodes, 2 (m - 1)^2 triangles
  std::string nodes, set = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n";
  // Each row is shifted in x by at most 0.001 against a spacing of 0.01, which varies the shapes
  // but turns no triangle over.
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      nodes += std::to_string(j * m + i + 1) + " " + std::to_string(i * 0.01 + 0.001 * std::sin(j)) + " " +
               std::to_string(j * 0.01) + " 0\n";
  int element = 0;
  for (int j = 0; j + 1 < m; ++j)
    for (int i = 0; i + 1 < m; ++i) {
      // The cell's corners are a and b below, c and d above, split along a-d into two
      // counter-clockwise triangles. The first cell has 1, 2, 101, 102 and gives 1 2 102 and 1 102
      // 101.
      const int a = j * m + i + 1, b = a + 1, c = a + m, d = c + 1;
      set += std::to_string(++element) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) +
             "\n";
      set += std::to_string(++element) + " " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) +
             "\n";
    }
  set += "End Elements\nEnd;\n";
  // The grid gives 2 * 99 * 99 = 19602 triangles.
  ASSERT_GE(element, kParallelItems);
  test::HandDomain domain(nodes, set, test::ScratchName("grid.dat"), true);
  FluidDomain& d = *domain;
  d.InvDtTheta = 3.0;
  ReaVec capacity = Filled(d, 0.0), previous = Filled(d, 0.0);
  for (std::uint32_t i = 1; i <= capacity.Length(); ++i) {
    capacity[i] = 1.0 + 0.5 * std::sin(0.37 * i);
    previous[i] = std::cos(0.11 * i);
  }
  // The thread count outlives this test, so it is kept here and put back after the loop.
  const int threads = ThreadCount();
  std::vector<double> results[2];
  for (const int team : {1, 2}) {
    SetThreadCount(team);
    ReaVec rhs;
    Assemble(d, capacity, {2, 0.5, 1, 0, 0, 0}, 0.25, previous, rhs);
    const double* values = d.SystemMatrix->StoredValues();
    results[team - 1].assign(values, values + d.SystemMatrix->StoredCount());
    // The right-hand side is appended to the matrix values so that one comparison covers both.
    results[team - 1].insert(results[team - 1].end(), rhs.Data(), rhs.Data() + rhs.Length());
  }
  SetThreadCount(threads);
  // The comparison is exact because a tolerance would hide a changed order of floating-point
  // additions.
  EXPECT_TRUE(results[0] == results[1]);
}

// The elemental system equals the combination of the solid domain's nodal
// directional matrices and its mass matrix.
void ExpectNodalCombination(test::HandDomain& domain, int dimension)
{
  SolidDomain& s = domain.Solid();
  s.SystemMatrix = std::make_unique<SystemSparseMatrix>(*s.Structure);
  s.AssembleSystemMatrixes();
  s.InvDtTheta = 4.0;
  // The three off-diagonal values differ, so a mix-up of xy, xz and yz would show in the product.
  const double k[6] = {3, 1, 2, 0.5, 0.25, 2};
  const double capacity = 1.5, reaction = 0.75;
  ReaVec rhs;
  Assemble(s, Filled(s, capacity), k, reaction, Filled(s, 0.0), rhs);
  const auto n = static_cast<std::uint32_t>(s.NodeCount);
  ReaVec v(n), expected(n), term(n), actual(n);
  for (std::uint32_t i = 1; i <= n; ++i)
    v[i] = std::sin(1.0 + 2.0 * i);
  s.MassMatrix->Multiply(v, expected);
  // The mass matrix carries both capacity and reaction: 1.5 * 4 + 0.75 = 6.75.
  expected *= capacity * s.InvDtTheta + reaction;
  const SymmetricSparseMatrix* laplacian[6] = {s.LaplacianXX.get(), s.LaplacianXY.get(), s.LaplacianYY.get(),
                                               s.LaplacianXZ.get(), s.LaplacianYZ.get(), s.LaplacianZZ.get()};
  // In 2D only xx, xy and yy are summed, though Assemble still passes the z coefficients, so these
  // must have no effect there. An off-diagonal k enters once, which means its matrix has to hold
  // both the xy and the yx half.
  for (int c = 0; c < (dimension == 3 ? 6 : 3); ++c) {
    laplacian[c]->Multiply(v, term);
    for (std::uint32_t i = 1; i <= n; ++i)
      expected[i] += k[c] * term[i];
  }
  s.SystemMatrix->Multiply(v, actual);
  for (std::uint32_t i = 1; i <= n; ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-12) << "node " << i;
}

TEST(DiffusionSet, MatchesNodalMatricesInEveryRoutine)
{
  const test::CubeGrid tetrahedra(2, true), hexahedra(1, false);
  test::HandDomain tet(tetrahedra.nodes, tetrahedra.sets, test::ScratchName("tet.dat"), true);
  ExpectNodalCombination(tet, 3);
  test::HandDomain hex(hexahedra.nodes, hexahedra.sets, test::ScratchName("hex.dat"), true);
  ExpectNodalCombination(hex, 3);
  // A 2 by 1 rectangle of four counter-clockwise triangles, two in each unit square, joined along
  // the edge 2-3.
  test::HandDomain square("1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 2 0 0\n6 2 1 0\n",
                          "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\n3 2 5 6\n4 2 6 3\n"
                          "End Elements\nEnd;\n",
                          test::ScratchName("tri.dat"), true);
  ExpectNodalCombination(square, 2);
}

TEST(DiffusionSet, ClockwiseTriangleStops)
{
  // The order 1 3 2 turns the triangle over, so its signed area is -1/2.
  test::HandDomain domain(kTriangleNodes, "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 3 2\nEnd Elements\nEnd;\n",
                          test::ScratchName("cw.dat"), true);
  FluidDomain& d = *domain;
  const Elem& e = *d.GiveFluidMesh(1)->GiveElements().Get(1);
  EXPECT_FATAL(
      {
        ReaVec rhs;
        Assemble(d, Filled(d, 1.0), {1, 0, 1, 0, 0, 0}, 0.0, Filled(d, 0.0), rhs);
      },
      1,
      test::FatalReport("Wrong Volume found in fluid set " + d.GiveFluidMesh(1)->GiveName() + ", element " +
                        ElementLine(e) + "\n\tCheck surface normal orientation or mesh data"));
}

}  // namespace
}  // namespace fluvane
