#pragma once

#include <cstdint>

namespace strakon {

// Dense kernels of the supernodal factorisation on column-major blocks
// (element (i, j) of a block with leading dimension ld at i + j ld).

// Partial LDL^T factorisation of the symmetric m x m block f (lower
// triangle read and written): its first k columns become L (unit diagonal
// implied) with D on the diagonal, and the trailing m-k block becomes the
// Schur complement f22 - L21 D L21^T. Right-looking in panels of PanelWidth
// columns, the trailing update a blocked rank-PanelWidth product. skipTest[j]
// exempts column j from the pivot test D_j >= tol. Returns the first column
// whose pivot failed, or -1.
int32_t PartialLdlt(double* f, int32_t m, int32_t k, const char* skipTest, double tol, bool parallel);

inline constexpr int32_t PanelWidth = 48;

}  // namespace strakon
