#pragma once

#include "panel/matrix/matriz.h"

namespace panel {

// Text matrix files: a dash line, then one numbered line per row, or per
// column when the matrix has fewer rows than columns. No dimensions are
// stored: the reader passes a record of the right size.
void MESCRIBE(MATRIZ a, const char* fichero);
void MIESCRIBE(IMATRIZ a, const char* fichero);
void MLEE(MATRIZ a, const char* fichero);
void MILEE(IMATRIZ a, const char* fichero);

}  // namespace panel
