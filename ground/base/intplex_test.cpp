/*
 * Checks the text IntPlex prints against a string built by the same rule, and that appended values
 * read back in order from index 1.
 */
#include "ground/base/intplex.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace fluvane {
namespace {

TEST(IntPlex, PrintBreaksBeforeEveryTwelfthIndex)
{
  IntPlex list(100);
  std::string expected;
  for (int i = 1; i <= 30; ++i) {
    list.Append(i);
    // Values equal their indexes here, so with 30 of them the breaks fall before 12 and 24.
    if (i % 12 == 0)
      expected += "\n\t";
    expected += std::to_string(i) + "\t";
  }
  std::ostringstream out;
  list.Print(out);
  EXPECT_EQ(out.str(), expected);
  // Values 1 to 11 on the first line, then lines of 12.
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t");
}

TEST(IntPlex, ValuesSurviveAcrossChunks)
{
  IntPlex list(3);
  for (int i = 1; i <= 10; ++i)
    list.Append(-i * 7);
  EXPECT_EQ(list.Count(), 10);
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(list.At(i), -i * 7);
  std::ostringstream empty;
  IntPlex(5).Print(empty);
  EXPECT_EQ(empty.str(), "");
}

}  // namespace
}  // namespace fluvane
