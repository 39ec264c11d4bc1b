#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fluvane {

// Bump allocator over a chain of equal-sized blocks for short-lived storage
// (solver work vectors, PoolReaVec). Nothing is freed singly; AllocReset
// makes the whole pool free again, and the linear solver resets it around
// every solve, so nothing that must outlive a solve may live here.
// Every request is rounded up to 16 bytes; block memory is 16-byte aligned.

struct PoolBlock {
  PoolBlock* next;
  char* start;
  char* cursor;  // next free byte
  char* end;     // start + block size
};

struct PoolRecord {
  PoolBlock* first;
  PoolBlock* current;
  std::int32_t added;    // blocks built after the first
  std::int32_t changes;  // block changes since the last reset
};

// Builds the pool on the first call with a non-zero size; later calls
// return the existing record and ignore their argument.
PoolRecord* AllocInit(std::int32_t size);
// A new block of the block size, cursor at its start, next null.
PoolBlock* AllocHdr();
// 1 when the pool is not initialised (block size 0), else 0.
int AllocNotInit();
// Storage of n bytes; grows the chain when the blocks are used up.
void* Alloc(std::size_t n);
// As Alloc, but sizes an uninitialised pool at ten times the rounded request.
void* New(std::size_t n);
// Makes the whole pool free again.
void AllocReset();
// Fatal report of AllocInit and AllocHdr.
[[noreturn]] void AllocError(const std::string& text);
// Gives all pool memory back to the heap; the pool is uninitialised again.
void AllocRelease();
// The pool of one run: built with the run's block size when the run starts
// and given back when it ends, so that the next run of the same process (a
// case after a case, a test after a test) builds its own instead of taking
// the block size of the first. A pool that work outside any run left behind
// is given back first.
class RunPool {
 public:
  explicit RunPool(std::int32_t blockSize);
  ~RunPool();
  RunPool(const RunPool&) = delete;
  RunPool& operator=(const RunPool&) = delete;
};

// Epoch of the pool's contents: starts at 1, and every AllocReset and
// AllocRelease adds one, so storage taken in an older epoch is stale.
std::uint64_t AllocEpoch();

}  // namespace fluvane
