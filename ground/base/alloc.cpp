#include "ground/base/alloc.h"

#include <limits>
#include <new>

#include "ground/base/error.h"

namespace fluvane {

namespace {

constexpr std::align_val_t kAlign{16};

std::int32_t blockSize = 0;
PoolRecord* pool = nullptr;
std::uint64_t epoch = 1;

std::size_t Rounded(std::size_t n)
{
  return (n + 15) & ~std::size_t{15};
}

// Takes r bytes from the current block, or from the next one (built when the
// chain ends) when the request would reach the current block's end.
void* Bump(std::size_t r)
{
  PoolBlock* block = pool->current;
  if (r < static_cast<std::size_t>(block->end - block->cursor)) {
    void* p = block->cursor;
    block->cursor += r;
    return p;
  }
  if (block->next) {
    block->next->cursor = block->next->start;
  } else {
    block->next = AllocHdr();
  }
  pool->current = block = block->next;
  ++pool->changes;
  void* p = block->cursor;
  block->cursor += r;
  return p;
}

bool Fits(std::size_t n)
{
  return n <= static_cast<std::size_t>(blockSize) && Rounded(n) <= static_cast<std::size_t>(blockSize);
}

void FreeChain()
{
  if (!pool)
    return;
  for (PoolBlock* block = pool->first; block;) {
    PoolBlock* next = block->next;
    ::operator delete[](block->start, kAlign);
    delete block;
    block = next;
  }
  delete pool;
  pool = nullptr;
}

// Pool memory lives to the end of the process and is given back there.
struct PoolOwner {
  ~PoolOwner() { AllocRelease(); }
} poolOwner;

}  // namespace

PoolRecord* AllocInit(std::int32_t size)
{
  if (blockSize != 0)
    return pool;
  if (size < 0)
    AllocError("Wrong Initialisation");
  FreeChain();  // the record of an earlier initialisation with size 0
  blockSize = size;
  pool = new (std::nothrow) PoolRecord{};
  if (!pool)
    AllocError("Out of memory in AllocInit");
  pool->first = pool->current = AllocHdr();
  pool->added = 0;
  pool->changes = 0;
  return pool;
}

PoolBlock* AllocHdr()
{
  const auto size = static_cast<std::size_t>(blockSize);
  auto* start = static_cast<char*>(::operator new[](size, kAlign, std::nothrow));
  auto* block = start ? new (std::nothrow) PoolBlock{nullptr, start, start, start + size} : nullptr;
  if (!block)
    AllocError("Out of memory in AllocHdr");
  if (pool)
    ++pool->added;
  return block;
}

int AllocNotInit()
{
  return blockSize == 0 ? 1 : 0;
}

void* Alloc(std::size_t n)
{
  if (blockSize == 0)
    FatalError("Alloc - Memory pool not initialised");
  if (!Fits(n))
    FatalError("Alloc - requested block is bigger than allowed block size");
  return Bump(Rounded(n));
}

void* New(std::size_t n)
{
  if (AllocNotInit()) {
    // Ten times the rounded request, so that the first request always fits.
    constexpr std::size_t kLargest = std::numeric_limits<std::int32_t>::max();
    const std::size_t r = Rounded(n);
    AllocInit(static_cast<std::int32_t>(r <= kLargest / 10 ? 10 * r : kLargest));
  }
  if (!Fits(n))
    FatalError("New - Requested block is bigger than allowed block size in pool");
  return Bump(Rounded(n));
}

RunPool::RunPool(std::int32_t size)
{
  AllocRelease();
  AllocInit(size);
}

RunPool::~RunPool()
{
  AllocRelease();
}

std::uint64_t AllocEpoch()
{
  return epoch;
}

void AllocReset()
{
  ++epoch;
  if (!pool)
    return;
  pool->current = pool->first;
  pool->first->cursor = pool->first->start;
  pool->changes = 0;
}

void AllocError(const std::string& text)
{
  FatalError("\n" + text + "\n");
}

void AllocRelease()
{
  ++epoch;
  FreeChain();
  blockSize = 0;
}

}  // namespace fluvane
