/*
 * Reads user tables from strings and checks their numbering, their values through a time function
 * and the messages for refused blocks. Numbers follow reading order, so the first test reads two
 * blocks into one object, while each refused case gets a new one.
 */
#include "strakon/model/usertables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

TEST(UserTables, TablesAreNumberedInReadingOrder)
{
  UserTables tables;
  // The two blocks differ in separators, line endings and closing words, and the first has a
  // comment before its header.
  std::istringstream first("\n# ramp\n  tablename=ramp nregistros: 2\n0 0\n1 2\nend table\n");
  std::istringstream second("\ntablename hat nregistros 3\n0 0\r\n1 1\r\n2 0\r\nend_table\n");
  tables.ReadUserTable(first);
  tables.ReadUserTable(second);
  ASSERT_EQ(tables.Count(), 2);
  TimeFunction f;
  f.SetTable(1, 1, "ramp");
  EXPECT_DOUBLE_EQ(f.GiveValue(0.25, tables.GiveRows(1)), 0.5);
  EXPECT_DOUBLE_EQ(f.GiveValue(2.0, tables.GiveRows(1)), 1.0);
  // Halfway down the hat, between (1, 1) and (2, 0).
  EXPECT_DOUBLE_EQ(f.GiveValue(1.5, tables.GiveRows(2)), 0.5);
  EXPECT_EQ(tables.GiveRows(3).Count, 0);
  EXPECT_EQ(tables.GiveRows(0).Count, 0);
}

TEST(UserTables, RefusedTables)
{
  // The -1 in the second message is the row count left unset by the header. In the fourth case
  // "end table" is read as the pair of row 3 and fails as reals.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"tablename=a nregistros=1\n0 0\nend table\n", "error: table a needs nregistros of at least 2 (1)\n"},
      {"tablename=a\n0 0\nend table\n", "error: table a needs nregistros of at least 2 (-1)\n"},
      {"tablename=a nregistros=2\n0 0\n0 1\nend table\n", "error: the abscissae of table a must increase (row 2)\n"},
      {"tablename=a nregistros=3\n0 0\n1 1\nend table\n", "error: table a has no row 3 of 3 reals\n"},
      {"tablename=a nregistros=\n", "Not reading correctly one table name=a\n"},
      {"tablename=a rows=2\n", "Not reading correctly one table name -2-=a\n"},
      {"tablename=a nregistros=2\n0 0\n1 1\n", "can't find word ***end*** in input file\n"},
      {"nregistros=2\n", "can't find word ***tablename*** in input file\n"},
  };
  for (const Case& c : cases) {
    UserTables tables;
    std::istringstream is(c.text);
    EXPECT_FATAL(tables.ReadUserTable(is), 2, FatalOutput(c.message)) << c.text;
  }
}

}  // namespace
}  // namespace strakon
