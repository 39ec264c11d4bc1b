#pragma once

#include <string>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// Writes prefix + "centr_cp.dat" (centroid and pressure coefficient of every
// panel), "perfilv.dat" (velocities), "XX.dat" (nodes after the wave stage)
// and "PANELES.dat".
void ESCRIBE_RESULTADOS(const PROBLEMA& pr, const PANEL* campo, const SISTEMA& s, const std::string& prefijo);

}  // namespace panel
