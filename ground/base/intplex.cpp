/*
 * Writes the stored values from index 1 as tab-separated text.
 */
#include "ground/base/intplex.h"

namespace fluvane {

void IntPlex::Print(std::ostream& out) const
{
  for (int i = 1; i < values_.NextIndex(); ++i) {
    // Breaks before 12, 24 and so on, so the first row holds 11 values.
    if (i % 12 == 0)
      out << "\n\t";
    out << values_.At(i) << "\t";
  }
}

}  // namespace fluvane
