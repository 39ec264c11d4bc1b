#pragma once

#include <string>
#include <vector>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "panel/solver/sistema.h"

namespace panel {

// One run of panelsolver: the working model with its field set of panels,
// the second model with the source set, the system and the log paths.
struct Corrida {
  PROBLEMA pr, pr2;
  std::vector<PANEL> campo, fuentes;  // numbered from 1
  SISTEMA s;
  std::string prefijo, out;
};

// Reads the model twice and builds both panel tables.
Corrida CREA_CORRIDA(const char* datos, const char* X, const char* Xflot, const char* PANELES,
                     const std::string& prefijo);
// Stage 1 and the set-up before the flow: geometry, free-surface grid,
// wetted panels and the system.
void ETAPA_GEOMETRIA(Corrida& c);
void ETAPA_DOBLE_MODELO(Corrida& c);
// Stage 3: the rows of the free-surface system.
void ETAPA_SUPERFICIE_LIBRE(Corrida& c);
// Its solution, by Jacobi or else by LU.
void ETAPA_SOLUCION(Corrida& c);
void ETAPA_VELOCIDADES(Corrida& c);
// Stage 5 and the result files.
void ETAPA_OLA(Corrida& c);
void LIBERA_CORRIDA(Corrida& c);

// The program: eight arguments (the first unused), the six input paths and
// the directory prefix of the logs and results. Returns the exit code.
int panelsolver(int argc, const char* const* argv);

}  // namespace panel
