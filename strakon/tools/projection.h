#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

namespace strakon {

// Option -t: projects the flow solver's wall forces onto a structural mesh
// and writes one load line per structural element, with the check files
// "test.fluvane.res", "test.fluvane.msh", "test.moravel.res",
// "test.moravel.msh" and the table "time.tim" in the working directory.
void InterpolateFluvanePressures(int argc, const char* const* argv);

// Reads the force lines of nodes 1 to n after the FORCEZ line; 0 on
// success, -1 when the stream ends first.
int ReadFluvaneForces(std::istream& is, double* fx, double* fy, double* fz, int32_t n);

// Writes nodal forces in the old force-result format, with zero lines for
// the numbers n+1 to t.
void WriteForceResults(std::ostream& os, const double* fx, const double* fy, const double* fz, int32_t n, int32_t t);

}  // namespace strakon
