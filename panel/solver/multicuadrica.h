#pragma once

#include <functional>
#include <string>

#include "panel/matrix/matriz.h"
#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// Multiquadric interpolation over a point set P (3 x n). The type picks the
// value row w and the coordinate rows (u, v): 1 -> w = x over (y, z),
// 2 -> w = y over (x, z), 3 -> w = z over (x, y). Basis sqrt(r^2 + c).

// The system of the coefficients: A (n x n, built here) and the values as a
// column in coef. Ends the run for an unknown type.
MPROPIA MQ_SISTEMA(int tipo, MATRIZ P, MATRIZ coef, double c);
// coef = the coefficients: Jacobi, then LU (progress to log) when it fails.
void MQ_COEFS(int tipo, MATRIZ P, MATRIZ coef, double c, const std::string& log);
// coef (n x 1) := A^-1 coef by LU, A factored in place by descomponer (as
// lu_decmp or lu_decmp_ondrix do).
void MQ_LU(MATRIZ A, MATRIZ coef, const std::function<void(MATRIZ, IMATRIZ, double*)>& descomponer);
double mq_inter(double x, double y, int tipo, MATRIZ P, MATRIZ coef, double c);

// Stage 5: wave elevation at the free-surface centroids by Bernoulli, the
// multiquadric surface through them, and the new heights of the free-surface
// nodes and waterline points; the coefficients go to prefix + "mq_a.dat".
void PATRON_OLA(const PROBLEMA& pr, PANEL* campo, const SISTEMA& s, const std::string& prefijo);

}  // namespace panel
