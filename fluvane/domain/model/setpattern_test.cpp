#include <gtest/gtest.h>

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

TEST(SetPatterns, PositionsFollowTheStructureTheyAreAskedFor)
{
  test::FlowDomain f(kSquareNodes, kSquareSets, test::ScratchName("s.dat"), 2);
  FluidDomain& d = *f;
  int cursor = 0;
  const FluidMesh& set = *d.NextFluidMesh(cursor);
  SetPatterns patterns;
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

}  // namespace
}  // namespace fluvane
