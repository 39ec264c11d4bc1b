#pragma once

namespace panel {

// Writes "dawson.moravel.bon" (hull and free surface as quadrilaterals) and
// "dawson.moravel.res" (node velocities, hull pressure coefficient, wave
// pattern) from panelsolver's results in the working directory. Returns the
// exit code: 0 after a complete run and after a missing "XX.dat".
int panelpost();

}  // namespace panel
