/*
 * Checks the generator's sequence, reseeding and value range against known numbers.
 */
#include "ground/base/random.h"

#include <gtest/gtest.h>

namespace fluvane {
namespace {

// From seed 1 the state becomes 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
TEST(Random, FreshStartGivesTheClassicSequence)
{
  Random r;
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
}

TEST(Random, SeedRestartsTheSequence)
{
  Random r;
  r.Next();
  r.Next();
  r.Seed(1);
  EXPECT_EQ(r.Next(), 41);
  // From state 0 the first value is the increment's high half:
  // 2531011 >> 16 = 38.
  r.Seed(0);
  EXPECT_EQ(r.Next(), 38);
  // State() gives the whole 32-bit state, not the 15 bits that Next() returns.
  EXPECT_EQ(r.State(), 2531011u);
}

TEST(Random, StateWrapsIn32BitsAndValuesStayIn15Bits)
{
  Random r(0xffffffffu);
  // (2^32 - 1) * 214013 + 2531011 mod 2^32 = 2531011 - 214013 = 2316998.
  EXPECT_EQ(r.Next(), 2316998 >> 16);
  for (int n = 0; n < 100000; ++n) {
    const int v = r.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, Random::kRandMax);
  }
}

}  // namespace
}  // namespace fluvane
