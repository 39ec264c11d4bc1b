#pragma once

namespace panel {

// Three longitudinal wave cuts at 0.5665, 1.0587 and 1.5508 beams from the
// centre plane, 250 stations each, from the multiquadric wave surface
// through the free-surface centroids. Returns the exit code.
int ondrix();

// Timing records appended to "tiempo.txt": whole calendar seconds since the
// start time.
void tiempo_inicio();
void tiempo_funcion(const char* etiqueta);

}  // namespace panel
