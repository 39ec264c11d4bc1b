/*
 * Stores, replaces, compacts and counts the pointers of a chunked index map, releasing an index
 * whenever null is stored there.
 */
#include "strakon/base/voidplex.h"

namespace strakon {

void VoidPlex::Put(int32_t i, void* p)
{
  void*& slot = Widen(i, VoidPlexTexts::Put);
  if (p && slot)
    FatalMessage("Repeated index ", i, " in VoidPlex");
  slot = p;
  if (!p)
    Release(i);
}

void VoidPlex::Replace(int32_t i, void* p)
{
  Widen(i, VoidPlexTexts::Put) = p;
  if (!p)
    Release(i);
}

void VoidPlex::Squeeze()
{
  int32_t gap = 0;
  for (int64_t i = lowest_; lowest_ != 0 && i <= highest_; i++) {
    const int32_t index = static_cast<int32_t>(i);
    if (IsFree(index)) {
      gap++;
    } else if (gap > 0) {
      // Slot index - gap is already free, so Put accepts it: entries at 2, 5, 6 end at 2, 3, 4.
      void* p = Locate(index);
      Put(index - gap, p);
      Put(index, nullptr);
    }
  }
}

int32_t VoidPlex::Count()
{
  int32_t n = 0;
  int32_t cursor = 0;
  while (Next(cursor))
    n++;
  return n;
}

}  // namespace strakon
