/*
 * Tests the integer array through its 1-based and 0-based access, copies, moves, resizes and fatal
 * reports. Contents are compared as std::vector values, and a random run checks resizing against
 * std::vector itself.
 */
#include "ground/base/intvec.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

std::vector<int> Elements(const IntVec& v)
{
  return std::vector<int>(v.begin(), v.end());
}

TEST(IntVec, ConstructCopyMoveAndAccess)
{
  IntVec v(4, 9);
  EXPECT_EQ(v.Length(), 4);
  *v.At(1) = 1;
  *v.At0(3) = 4;
  // At(1) and At0(3) set the first and last elements, this sets the second, and the third keeps
  // its initial 9.
  v[2] = 2;
  EXPECT_EQ(Elements(v), (std::vector<int>{1, 2, 9, 4}));

  IntVec copy(v);
  copy[1] = 100;
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(copy[1], 100);

  IntVec moved(std::move(copy));
  EXPECT_EQ(moved.Length(), 4);
  EXPECT_EQ(moved[1], 100);
  EXPECT_EQ(copy.Length(), 0);  // NOLINT(bugprone-use-after-move): the source is left empty
  EXPECT_EQ(copy.Data(), nullptr);

  copy = v;
  EXPECT_EQ(Elements(copy), Elements(v));
  // Assigning an integer fills the existing elements; the length stays 4.
  v = 5;
  EXPECT_EQ(Elements(v), (std::vector<int>{5, 5, 5, 5}));
  EXPECT_EQ(IntVec(0).Length(), 0);
}

TEST(IntVec, ResizeKeepsTheLeadingElements)
{
  IntVec v(3, 0);
  v[1] = 1;
  v[2] = 2;
  v[3] = 3;
  v.Resize(5, 7);
  EXPECT_EQ(Elements(v), (std::vector<int>{1, 2, 3, 7, 7}));
  v.Resize(2, 7);
  EXPECT_EQ(Elements(v), (std::vector<int>{1, 2}));
  v.Resize(0, 7);
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(v.Data(), nullptr);
  // Growing from length 0 has nothing to keep, so both elements take the fill value.
  v.Resize(2, -1);
  EXPECT_EQ(Elements(v), (std::vector<int>{-1, -1}));
}

TEST(IntVec, RandomResizesMatchStdVector)
{
  // The fixed seed repeats the same sequence each run, so a failing step can be reproduced.
  std::mt19937 gen(5);
  IntVec v;
  std::vector<int> model;
  for (int step = 0; step < 500; ++step) {
    const int n = static_cast<int>(gen() % 40);
    const int fill = static_cast<int>(gen() % 1000) - 500;
    v.Resize(n, fill);
    model.resize(static_cast<size_t>(n), fill);
    if (n > 0 && gen() % 3 == 0) {
      // The index runs from 1 to n, hence the i - 1 in the model.
      const int i = 1 + static_cast<int>(gen() % static_cast<unsigned>(n));
      v[i] = step;
      model[static_cast<size_t>(i - 1)] = step;
    }
    ASSERT_EQ(Elements(v), model);
  }
}

// Construction rejects negative sizes, while filling rejects length 0, whether the vector began
// empty or was resized to it.
TEST(IntVec, FatalReports)
{
  EXPECT_FATAL({ IntVec v(-2); }, 1, test::FatalReport("Can't create a vector of size -2"));
  EXPECT_FATAL({ IntVec v(-1, 0); }, 1, test::FatalReport("Can't create a vector of size -1"));
  EXPECT_FATAL(
      {
        IntVec v;
        v = 3;
      },
      1, test::FatalReport("Can't fill with 3 a zero lenght vector."));
  EXPECT_FATAL(
      {
        IntVec v(2, 1);
        v.Resize(0);
        v.Fill(-4);
      },
      1, test::FatalReport("Can't fill with -4 a zero lenght vector."));
}

}  // namespace
}  // namespace fluvane
