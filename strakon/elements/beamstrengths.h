#pragma once

#include <cstdint>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class Project;

// End forces of a beam in its local axes from the global values of its end
// nodes (6 each): f1 = K11 Tt u1 + K12 Tt u2, f2 = K12t Tt u1 + K22 Tt u2.
// The axial value at node 1 is positive in compression.
void CalcBeamEndForces(const Matriu& K11, const Matriu& K12, const Matriu& K22, const Matriu& T, const double* u1,
                       const double* u2, double* f1, double* f2);

// Static end forces of every beam of the mesh from the displacements of a
// case, replacing the strength vector of the case and mesh (2 DofsPerNode
// values per element at element number - lowest). With end forces of the
// mesh (P-Delta: those of the linear solution, span loads included) the
// geometric terms of their axial forces are added first.
void CalcStrengthsBeams(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                        ReaVec& strengths, const ReaVec* endForces);

}  // namespace strakon
