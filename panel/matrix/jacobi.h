#pragma once

#include <functional>

#include "panel/matrix/matriz.h"

namespace panel {

// Jacobi iteration on A x = b from x = b, at most 100 sweeps. Returns 1 and
// overwrites b with the solution once the residual norm is below 0.01;
// returns 0 with b unchanged when the residual grows (from the third sweep),
// is not finite, or is still too large after the last sweep.
// `informe`, when given, receives the sweep number and residual of every sweep.
using InformeJacobi = std::function<void(int barrido, double residuo)>;
int JACOBI(MATRIZ A, MATRIZ b, int n, const InformeJacobi& informe = {});

}  // namespace panel
