#pragma once

namespace panel {

// Turns "pre-1.txt" and "pre.txt" of the working directory into the hull
// model's text matrix files. Returns the exit code: 0 after a complete run
// and after an input problem reported in "err.err".
int panelprep();

}  // namespace panel
