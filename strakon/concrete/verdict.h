#pragma once

#include <string>

#include "strakon/concrete/report/formatwriter.h"

namespace strakon {

// A check line under "p" ending in " CUMPLE" or, failed, in red " NO CUMPLE".
inline void WriteVerdict(FormatWriter& writer, bool passed, const std::string& text)
{
  if (passed)
    writer.Write("p", text + " CUMPLE");
  else
    writer.WriteRed("p", text + " NO CUMPLE");
}

}  // namespace strakon
