#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fluvane/domain/model/flowcore_testing.h"
#include "fluvane/domain/model/setpattern.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const char kSquareNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
const char kSquareSets[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEnd;\n";

// Every element's rows and positions against the structure's own search.
void ExpectPositionsOf(const SetPatterns::Pattern& p, const SparseMatrixStruct& s)
{
  ASSERT_EQ(p.Count(), 2u);
  const int expectedRows[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (std::size_t e = 0; e < p.Count(); ++e)
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(p.Rows(e)[a], expectedRows[e][a]);
      for (int b = 0; b < 3; ++b)
        EXPECT_EQ(p.Positions(e)[a * 3 + b], s.give_uns_position(expectedRows[e][a], expectedRows[e][b]));
    }
}

// The square's two triangles {1, 2, 3} and {1, 3, 4} as a fluid set.
class SquareSet : public testing::Test {
 protected:
  const FluidMesh& Set()
  {
    int cursor = 0;
    return *d.NextFluidMesh(cursor);
  }

  test::FlowDomain f{kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2};
  FluidDomain& d = *f;
  SetPatterns patterns;
};

TEST_F(SquareSet, PositionsFollowTheStructureTheyAreAskedFor)
{
  const FluidMesh& set = Set();
  const SetPatterns::Pattern& first = patterns.Of(set, 3, d.DomainNumber, *d.Structure);
  ExpectPositionsOf(first, *d.Structure);
  EXPECT_EQ(&patterns.Of(set, 3, d.DomainNumber, *d.Structure), &first);
  // The same pairs in another storage order: unsorted rows, diagonal last.
  SparseMatrixStruct other(4, 4, 0, 0, 0);
  for (int r = 3; r >= 0; --r)
    for (int c = 3; c >= 0; --c)
      if (r != c && !(r == 1 && c == 3) && !(r == 3 && c == 1))
        other.AddPosition(r, c);
  for (int r = 0; r < 4; ++r)
    other.AddPosition(r, r);
  other.Build();
  ExpectPositionsOf(patterns.Of(set, 3, d.DomainNumber, other), other);
}

// Matrix entries e + 1 and row entries 10 (e + 1) + w (width 2) of element
// e, summed by hand; of the failing elements the first is returned.
TEST_F(SquareSet, AssembleSumsTheElementsInElementOrder)
{
  const SetPatterns::Pattern& p = patterns.Of(Set(), 3, d.DomainNumber, *d.Structure);
  std::vector<double> matrix(static_cast<std::size_t>(d.Structure->Entries()), 0.0), rows(4, 0.0), slots;
  double* const values[1] = {matrix.data()};
  const auto entries = [](std::size_t e, double* const* at) {
    const double v = static_cast<double>(e) + 1.0;
    std::fill(at[0], at[0] + 9, v);
    for (int a = 0; a < 3; ++a)
      for (int w = 0; w < 2; ++w)
        at[1][a * 2 + w] = 10.0 * v + w;
    return true;
  };
  EXPECT_EQ(p.Assemble({1, values, rows.data(), 2}, slots, [&] { return entries; }), 2u);
  // Pairs in element 1 only, in 2 only, in both.
  const int pairs[][3] = {{0, 1, 1}, {1, 2, 1}, {1, 1, 1}, {0, 3, 2}, {3, 2, 2},
                          {3, 3, 2}, {0, 0, 3}, {0, 2, 3}, {2, 0, 3}, {2, 2, 3}};
  for (const auto& pair : pairs)
    EXPECT_EQ(matrix[static_cast<std::size_t>(d.Structure->give_uns_position(pair[0], pair[1]))], pair[2]);
  EXPECT_EQ(rows, (std::vector<double>{21.0 + 41.0, 21.0, 21.0 + 41.0, 41.0}));
  const auto failing = [&entries](std::size_t e, double* const* at) { return entries(e, at) && e == 0; };
  EXPECT_EQ(p.Assemble({1, values, rows.data(), 2}, slots, [&] { return failing; }), 1u);
}

}  // namespace
}  // namespace fluvane
