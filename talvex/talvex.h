#pragma once

#include <array>

#include "platform/workbook/workbook.h"
#include "talvex/cuts.h"

namespace talvex {

// Workbook name, written in the directory of the inputs.
inline constexpr const char* kWorkbookName = "Longitudinal_wave_cuts.xlsx";

// The report of the three cuts: chart sheets "Graph 1" to "Graph 3" first,
// then the data sheets of the cuts at 0.5665, 1.0587 and 1.5508 beams.
platform::Workbook BuildWorkbook(const std::array<Cut, 3>& cuts, const Particulars& hull);

// talvex [directory]: reads the cuts and "pre-1.txt" from the directory (by
// default the one holding the program file) and writes the workbook there.
// Returns the exit code: 0, 1 after a failure, 2 for a wrong command line.
int Run(int argc, char** argv);

}  // namespace talvex
