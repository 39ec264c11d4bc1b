#pragma once

#include <gd.h>

namespace strakon {

// Greek letters of the report in 16x20 cells, placed at the codes of the
// Symbol character set (a alpha, b beta, D Delta, e epsilon, f phi, q theta,
// r rho, s sigma, t tau, x xi); every other code is blank. Marks lie in rows
// 3 to 19.
gdFontPtr SymbolFont();

}  // namespace strakon
