/*
 * Checks the sparsity pattern against small hand-worked cases: construction, position lookup, row
 * walking, neighbour operations and fatal errors. Small builds the 3 x 3 pattern that several
 * tests share, with full rows {0, 1, 2}, {1, 0} and {2, 0} starting at positions 0, 3 and 5. Row
 * and UpperRow copy packed rows into vectors for comparison, so they need a built structure.
 */
#include "ground/linalg/sparsematrixstruct.h"

#include <gtest/gtest.h>

#include <vector>

#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

std::vector<int> Row(const SparseMatrixStruct& s, int r)
{
  return std::vector<int>(s.RowColumns(r), s.RowColumns(r) + s.RowLength(r));
}

std::vector<int> UpperRow(const SparseMatrixStruct& s, int r)
{
  return std::vector<int>(s.UpperRowColumns(r), s.UpperRowColumns(r) + s.UpperRowLength(r));
}

// 3 x 3, diagonal first and sorted, positions (0,2), (0,1), (2,0), (1,0), (0,1).
SparseMatrixStruct* Small()
{
  // The caller owns the result; the tests hold it in a unique_ptr.
  auto* s = new SparseMatrixStruct(3, 3, 1, 1, 0);
  for (auto [r, c] : {std::pair{0, 2}, {0, 1}, {2, 0}, {1, 0}, {0, 1}})
    s->AddPosition(r, c);
  s->Build();
  return s;
}

TEST(SparseMatrixStruct, BuildsFullUpperAndMap)
{
  std::unique_ptr<SparseMatrixStruct> s(Small());
  // Three diagonals and four distinct pairs make 7, the repeated (0,1) adding nothing. The upper 5
  // are the diagonals, (0,1) and (0,2).
  EXPECT_EQ(s->Entries(), 7);
  EXPECT_EQ(s->UpperEntries(), 5);
  EXPECT_EQ(Row(*s, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Row(*s, 1), (std::vector<int>{1, 0}));
  EXPECT_EQ(Row(*s, 2), (std::vector<int>{2, 0}));
  EXPECT_EQ(UpperRow(*s, 0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(UpperRow(*s, 1), (std::vector<int>{1}));
  EXPECT_EQ(UpperRow(*s, 2), (std::vector<int>{2}));
  // Every full position maps to the upper position of the entry or its mirror.
  for (int r = 0; r < 3; ++r)
    for (int p = *s->RowPointer(r); p < *s->RowPointer(r + 1); ++p) {
      const int c = *s->ColumnIndex(p);
      const int k = *s->SymmetricMap(p);
      // An upper position lies in the row of the smaller index and stores the larger one as its
      // column.
      EXPECT_EQ(*s->UpperColumnIndex(k), std::max(r, c));
      EXPECT_GE(k, *s->UpperRowPointer(std::min(r, c)));
      EXPECT_LT(k, *s->UpperRowPointer(std::min(r, c) + 1));
    }
  EXPECT_EQ(*s->SymmetricMap(s->give_uns_position(2, 0)), s->give_sim_position(0, 2));
  EXPECT_EQ(s->give_sim_position(2, 0), s->give_sim_position(0, 2));
}

TEST(SparseMatrixStruct, PositionRemembersBothViews)
{
  std::unique_ptr<SparseMatrixStruct> s(Small());
  EXPECT_EQ(s->Position(0, 2), 2);
  EXPECT_EQ(s->LastFullPosition(), 2);
  EXPECT_EQ(s->LastSymmetricPosition(), 2);
  // Row 2 starts at 5 with its diagonal, so column 0 sits at 6.
  EXPECT_EQ(s->Position(2, 0), 6);
  EXPECT_EQ(s->LastSymmetricPosition(), -1);
}

TEST(SparseMatrixStruct, AddPositionGrowsRowListsAndUnsortedKeepsOrder)
{
  SparseMatrixStruct s(1, 9, 0, 0, 0);
  // These five columns take slots 0 to 4 and leave one of the six initial slots free.
  for (int c : {8, 3, 5, 1, 7})
    EXPECT_GE(s.AddPosition(0, c), 0);
  EXPECT_EQ(s.AddPosition(0, 6), 5);  // sixth column: the list grows
  EXPECT_EQ(s.AddPosition(0, 3), 1);  // already present
  s.Build();
  EXPECT_EQ(Row(s, 0), (std::vector<int>{8, 3, 5, 1, 7, 6}));
  EXPECT_EQ(s.give_uns_position(0, 1), 3);
}

TEST(SparseMatrixStruct, NextColumnWalksEveryRow)
{
  std::unique_ptr<SparseMatrixStruct> s(Small());
  for (int r = 0; r < 3; ++r) {
    std::vector<int> seen;
    int cursor = 0;
    for (int c = s->NextColumn(r, cursor); c != -1; c = s->NextColumn(r, cursor))
      seen.push_back(c);
    EXPECT_EQ(seen, Row(*s, r));
    EXPECT_EQ(cursor, 0);
  }
}

TEST(SparseMatrixStruct, NeighbourOperations)
{
  // Row 0 has neighbours 1 and 2; a fourth node stands alone.
  SparseMatrixStruct s(4, 4, 1, 1, 0);
  // Only upper entries are added; Build accepts this because only entries below the diagonal need
  // a mirror.
  s.AddPosition(0, 1);
  s.AddPosition(0, 2);
  s.Build();
  ReaVec x(4, 0.0), w(4, 1.0);
  x.Data()[0] = 5.0;
  x.Data()[1] = 2.0;
  x.Data()[2] = 8.0;
  x.Data()[3] = 4.0;
  w.Data()[2] = 3.0;
  EXPECT_DOUBLE_EQ(s.NeighbourMin(0, x), 2.0);
  EXPECT_DOUBLE_EQ(s.NeighbourMax(0, x), 8.0);
  int index = -1;
  EXPECT_DOUBLE_EQ(s.NeighbourMinIndex(0, index, x), 2.0);
  EXPECT_EQ(index, 1);
  EXPECT_DOUBLE_EQ(s.NeighbourMaxIndex(0, index, x), 8.0);
  EXPECT_EQ(index, 2);
  double lo = 0.0, hi = 0.0;
  s.NeighbourMinMax(0, x, lo, hi);
  EXPECT_EQ(lo, 2.0);
  EXPECT_EQ(hi, 8.0);
  EXPECT_DOUBLE_EQ(s.NeighbourSmallestAbove(0, x, 2.0), 8.0);
  EXPECT_DOUBLE_EQ(s.NeighbourSmallestAbove(0, x, 9.0), 9.0);
  // The weights are 1 and 3, so the mean is 26 / 4 = 6.5; node 0's own 5 stays out.
  EXPECT_NEAR(s.NeighbourMean(0, x, w), (2.0 + 3.0 * 8.0) / 4.0, 1e-12);
  // A row with only its diagonal.
  EXPECT_EQ(s.NeighbourMean(3, x, w), 0.0);
  EXPECT_EQ(s.NeighbourMin(3, x), 1e100);
  EXPECT_EQ(s.NeighbourMax(3, x), -1e100);
  s.RowMean(3, x);
  EXPECT_DOUBLE_EQ(x.Data()[3], 4.0 / (1.0 + 1e-14));
  // Here the diagonal counts: (5 + 2 + 8) / 3 is 5, equal to the value it replaces.
  s.RowMean(0, x);
  EXPECT_NEAR(x.Data()[0], 5.0, 1e-12);
  BitVec flags(4);
  EXPECT_EQ(s.AnyNeighbourFlagged(0, flags), 0);
  // Set counts from 1 and Test0 from 0, so Set(1) marks node 0 and Set(3) marks its neighbour 2.
  flags.Set(1);  // node 0 itself does not count
  EXPECT_EQ(s.AnyNeighbourFlagged(0, flags), 0);
  flags.Set(3);
  EXPECT_EQ(s.AnyNeighbourFlagged(0, flags), 1);
}

TEST(SparseMatrixStructFatal, Failures)
{
  EXPECT_FATAL(SparseMatrixStruct(0, 3, 1, 1, 0), 1, "Wrong dimension data in SparseMatrixStruct");
  std::unique_ptr<SparseMatrixStruct> s(Small());
  // Row 1 holds only columns 1 and 0. Both messages name (2,3): indices are printed from 1, and
  // give_sim_position first swaps (2, 1) into (1, 2).
  EXPECT_FATAL(s->give_uns_position(1, 2), 1,
               "SparseMatrixStruct give_uns_position\\(2,3\\) error. Element not found.");
  EXPECT_FATAL(s->give_sim_position(2, 1), 1,
               "SparseMatrixStruct give_sim_position\\(2,3\\) error. Element not found.");
}

}  // namespace
}  // namespace fluvane
