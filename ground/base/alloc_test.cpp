#include "ground/base/alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ground/base/error_testing.h"
#include "ground/base/reavec.h"

namespace fluvane {
namespace {

char* Address(void* p)
{
  return static_cast<char*>(p);
}

// Every test starts from an uninitialised pool.
class MemoryPool : public ::testing::Test {
 protected:
  void SetUp() override { AllocRelease(); }
  void TearDown() override { AllocRelease(); }
};

TEST_F(MemoryPool, AllocationsBumpThroughTheBlockAndMoveToANewOne)
{
  PoolRecord* pool = AllocInit(40);
  char* start = pool->first->start;
  EXPECT_EQ(Address(Alloc(16)), start);
  EXPECT_EQ(Address(Alloc(16)), start + 16);
  // 16 + 16 + 16 would end past 40.
  char* third = Address(Alloc(16));
  ASSERT_NE(pool->first->next, nullptr);
  EXPECT_EQ(third, pool->first->next->start);
  EXPECT_EQ(pool->current, pool->first->next);
  EXPECT_EQ(pool->added, 1);
  EXPECT_EQ(pool->changes, 1);

  AllocReset();
  EXPECT_EQ(pool->changes, 0);
  EXPECT_EQ(Address(Alloc(16)), start);
}

TEST_F(MemoryPool, RequestsAreRoundedToSixteenBytesAndAligned)
{
  PoolRecord* pool = AllocInit(160);
  char* start = pool->first->start;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % 16, 0u);
  EXPECT_EQ(Address(Alloc(1)), start);
  EXPECT_EQ(Address(Alloc(17)), start + 16);
  EXPECT_EQ(Address(Alloc(8)), start + 48);
}

TEST_F(MemoryPool, RequestOfTheWholeBlockTakesTheNextBlock)
{
  PoolRecord* pool = AllocInit(48);
  char* p = Address(Alloc(48));
  EXPECT_NE(p, pool->first->start);
  EXPECT_EQ(p, pool->first->next->start);
  // The reset chain reuses the second block instead of building a third.
  AllocReset();
  EXPECT_EQ(Address(Alloc(48)), pool->first->next->start);
  EXPECT_EQ(pool->added, 1);
}

TEST_F(MemoryPool, LaterInitialisationKeepsTheFirstPool)
{
  PoolRecord* pool = AllocInit(64);
  EXPECT_EQ(AllocInit(1000), pool);
  EXPECT_EQ(pool->first->end - pool->first->start, 64);
  EXPECT_EQ(AllocNotInit(), 0);
}

TEST_F(MemoryPool, InitialisationWithSizeZeroLeavesThePoolUninitialised)
{
  ASSERT_NE(AllocInit(0), nullptr);
  EXPECT_EQ(AllocNotInit(), 1);
  EXPECT_FATAL(Alloc(8), 1, test::FatalReport("Alloc - Memory pool not initialised"));
  PoolRecord* pool = AllocInit(32);
  EXPECT_EQ(pool->first->end - pool->first->start, 32);
  EXPECT_EQ(AllocNotInit(), 0);
}

TEST_F(MemoryPool, NewSizesThePoolFromItsFirstRequest)
{
  // Ten times the request rounded to 16 bytes: 160-byte blocks.
  char* first = Address(New(1));
  EXPECT_EQ(AllocNotInit(), 0);
  PoolRecord* pool = AllocInit(0);
  EXPECT_EQ(first, pool->first->start);
  EXPECT_EQ(pool->first->end - pool->first->start, 160);
  EXPECT_FATAL(New(161), 1, test::FatalReport("New - Requested block is bigger than allowed block size in pool"));
}

// A run builds its own pool with its own block size, whatever pool earlier
// work of the process left, and gives it back when it ends: the request of
// the second run below stopped with "Requested block is bigger than allowed
// block size in pool" while a pool outlived its run.
TEST_F(MemoryPool, EachRunHasAPoolOfItsOwnSize)
{
  New(1);  // a pool of 160-byte blocks left by work outside any run
  for (std::int32_t size : {1 << 12, 1 << 16}) {
    RunPool run(size);
    EXPECT_EQ(AllocInit(0)->first->end - AllocInit(0)->first->start, size);
    EXPECT_NE(New(static_cast<std::size_t>(size) - 16), nullptr);
  }
  EXPECT_EQ(AllocNotInit(), 1);
}

TEST_F(MemoryPool, NewGrowsTheChainInsteadOfReusingLiveStorage)
{
  PoolRecord* pool = AllocInit(32);
  auto* a = static_cast<double*>(New(16));
  a[0] = 1.5;
  a[1] = 2.5;
  auto* b = static_cast<double*>(New(16));
  EXPECT_NE(Address(b), Address(a));
  EXPECT_EQ(Address(b), pool->first->next->start);
  b[0] = -1.0;
  b[1] = -2.0;
  EXPECT_EQ(a[0], 1.5);
  EXPECT_EQ(a[1], 2.5);
  // After a reset the existing chain is reused without growing.
  AllocReset();
  EXPECT_EQ(Address(New(16)), pool->first->start);
  EXPECT_EQ(Address(New(16)), pool->first->next->start);
  EXPECT_EQ(pool->added, 1);
}

TEST_F(MemoryPool, FatalErrors)
{
  const struct {
    const char* what;
    void (*call)();
    const char* text;
  } cases[] = {
      {"negative size", [] { AllocInit(-1); }, "\nWrong Initialisation\n"},
      {"alloc before init", [] { Alloc(1); }, "Alloc - Memory pool not initialised"},
      {"alloc too big",
       [] {
         AllocInit(40);
         Alloc(41);
       },
       "Alloc - requested block is bigger than allowed block size"},
      {"rounded too big",
       [] {
         AllocInit(40);
         Alloc(33);
       },
       "Alloc - requested block is bigger than allowed block size"},
      {"new too big",
       [] {
         AllocInit(40);
         New(41);
       },
       "New - Requested block is bigger than allowed block size in pool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FATAL(c.call(), 1, test::FatalReport(c.text));
  }
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

TEST_F(MemoryPool, ResetsAndReleasesStartNewEpochs)
{
  const std::uint64_t start = AllocEpoch();
  AllocReset();
  EXPECT_EQ(AllocEpoch(), start + 1);
  AllocRelease();
  EXPECT_EQ(AllocEpoch(), start + 2);
}

#ifdef FLUVANE_POOL_GUARD
TEST_F(MemoryPool, PoolVectorsAreRefusedAfterAReset)
{
  AllocInit(1 << 12);
  {
    PoolReaVec before(4, 1.0);
    EXPECT_EQ(before[4], 1.0);
  }
  AllocReset();
  PoolReaVec fresh(4, 2.0);  // storage of the current epoch
  fresh.Resize(8);
  EXPECT_EQ(fresh[1], 2.0);
  EXPECT_EQ(fresh[8], 0.0);
  // Reading, copying or destroying a vector of an older epoch is fatal.
  const auto stale = [](auto use) {
    return [use] {
      auto* v = new PoolReaVec(3, 0.0);
      AllocReset();
      use(*v);
    };
  };
  EXPECT_EXIT(stale([](PoolReaVec& v) { [[maybe_unused]] const double x = v[1]; })(), testing::ExitedWithCode(1),
              test::FatalReport("PoolReaVec used after pool reset"));
  EXPECT_EXIT(stale([](PoolReaVec& v) { PoolReaVec copy(v); })(), testing::ExitedWithCode(1),
              test::FatalReport("PoolReaVec used after pool reset"));
  EXPECT_EXIT(stale([](PoolReaVec& v) { delete &v; })(), testing::ExitedWithCode(1),
              test::FatalReport("PoolReaVec used after pool reset"));
}
#endif

}  // namespace
}  // namespace fluvane
