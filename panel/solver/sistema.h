#pragma once

#include "panel/matrix/matriz.h"
#include "panel/solver/problema.h"

namespace panel {

// Linear system of the source strengths and the free stream.
struct SISTEMA {
  int symmetry_case = 0;  // 1 or 2
  int unknowns = 0;       // n
  MATRIZ v_inf;           // 3 x 1
  MATRIZ velocity_table;  // 3 x panels
  MATRIZ A;               // n x n
  MATRIZ b;               // n x 1
};

// Reads the free stream from "Vinfinit.dat" in the working directory.
SISTEMA CREA_SISTEMA(const PROBLEMA& p);
// Releases b, velocity_table and v_inf; A is released by its user.
void LIBERA_SISTEMA(const SISTEMA& s);
using SistemaPropio = RegistroPropio<SISTEMA, LIBERA_SISTEMA>;
int FACTORES_SIMETRIA(int symmetry_type, MATRIZ v_inf);

}  // namespace panel
