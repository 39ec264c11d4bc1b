/*
 * Changes and prints the values of the chunked map; since 0 marks a free slot, Put and Accumulate
 * pass a slot that has become 0 to Free.
 */
#include "strakon/base/intplex.h"

namespace strakon {

void IntPlex::Free(int32_t i)
{
  Release(i);
  // The bound drops by one without a search for the next used index.
  if (i == highest_)
    highest_--;
}

void IntPlex::Put(int32_t i, int32_t v)
{
  Widen(i, IntPlexTexts::Put) = v;
  if (v == 0)
    Free(i);
}

void IntPlex::Accumulate(int32_t i, int32_t a)
{
  int32_t& slot = Widen(i, IntPlexTexts::Put);
  slot += a;
  if (slot == 0)
    Free(i);
}

int32_t& IntPlex::AccumulateRef(int32_t i, int32_t a)
{
  int32_t& slot = Widen(i, IntPlexTexts::Reference);
  slot += a;
  return slot;
}

int32_t IntPlex::Previous(int32_t& cursor)
{
  return PreviousValue(cursor);
}

std::ostream& operator<<(std::ostream& os, IntPlex& p)
{
  // Next advances the cursor and ends the loop with 0.
  int32_t cursor = 0, n = 0;
  for (int32_t v = p.Next(cursor); v != 0; v = p.Next(cursor)) {
    os << "P(" << cursor << ")=" << v << "  ";
    if (++n % 10 == 0)
      os << "\n";
  }
  return os << "\n";
}

}  // namespace strakon
