/*
 * Tests the CSR table with and without column tags: filling rows, walking them, clearing and the
 * fatal cases. The table stores pointers only, so the tests compare addresses or pointed values of
 * local variables that outlive it.
 */
#include "fluvane/mesh/csr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

TEST(CSR, FillsRowsAndWalksThemInOrder)
{
  int items[5] = {10, 11, 12, 13, 14};
  // The empty middle row checks that the walk goes straight from row 1 to row 3.
  const int lengths[3] = {2, 0, 3};
  CSR<int> table(3, lengths, 1, false);
  table.Insert(&items[2], 3, -1);
  table.Insert(&items[0], 1, -1);
  table.Insert(&items[3], 3, -1);
  table.Insert(&items[1], 1, -1);
  table.Insert(&items[4], 3, -1);
  std::vector<std::pair<int, int>> walk;  // (row, value)
  int row = 0;
  int cursor = 0;
  while (const int* value = table.Next(row, cursor))
    walk.emplace_back(row, *value);
  EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{1, 10}, {1, 11}, {3, 12}, {3, 13}, {3, 14}}));
  EXPECT_EQ(row, 0);
  EXPECT_EQ(cursor, 0);

  // Clearing frees the slots but keeps the row lengths, so the next Insert lands in the first slot
  // of row 1.
  table.ClearValues();
  table.Insert(&items[4], 1, -1);
  row = 0;
  cursor = 0;
  EXPECT_EQ(table.Next(row, cursor), &items[4]);
}

TEST(CSR, TaggedSlotsKeepTheirColumn)
{
  int a = 1, b = 2, c = 3;
  const int lengths[2] = {2, 1};
  CSR<int> table(2, lengths, 0, true);
  table.Insert(&a, 0, 5);
  table.Insert(&b, 0, 5);  // same column: the same slot again
  table.Insert(&c, 0, 7);
  int row = 0;
  int cursor = 0;
  EXPECT_EQ(table.Next(row, cursor), &b);
  EXPECT_EQ(table.Next(row, cursor), &c);
  EXPECT_EQ(row, 0);
}

TEST(CSR, BadShapesAndFullRowsAreFatal)
{
  int x = 0;
  const auto make = [](int first, int second) {
    const int lengths[2] = {first, second};
    CSR<int> table(2, lengths, 1, false);
  };
  // The lengths sum to 0 here too, but the negative one is reported first.
  EXPECT_FATAL(make(1, -1), 1, test::FatalReport("Wrong CSR dimension"));
  EXPECT_FATAL(make(0, 0), 1, test::FatalReport("CSR size must be greater than 0"));
  const auto overfill = [&x] {
    const int lengths[2] = {1, 1};
    CSR<int> table(2, lengths, 1, false);
    table.Insert(&x, 2, -1);
    // Row 2 has one slot, and free room in row 1 does not help.
    table.Insert(&x, 2, -1);
  };
  EXPECT_FATAL(overfill(), 1, test::FatalReport("Wrong Row 2 definition: Row lenght 1"));
}

}  // namespace
}  // namespace fluvane
