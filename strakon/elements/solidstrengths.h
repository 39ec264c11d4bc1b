#pragma once

#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class Project;

// Stresses per point of a solid: sx, sy, sz, txy, txz, tyz in global axes.
constexpr int32_t SolidValues = 6;

// Stresses of every element of a hexahedron or 10-noded tetrahedron mesh at
// its Gauss points (element slot number - lowest), less the initial strains
// of the element's static loads in the current case.
void CalcStrengthsSolids(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                         ReaVec& strengths);
// The constant stresses of every 4-noded tetrahedron of the mesh.
void CalcStrengthsTetras4(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                          ReaVec& strengths);

}  // namespace strakon
