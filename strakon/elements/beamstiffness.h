#pragma once

#include <cstdint>
#include <functional>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class Elem;
class LinearSolver;
class Material;
class Project;

// Adds the consistent geometric stiffness of a beam to its three local
// blocks. The axial force, positive in tension, is the mean of the axial
// forces at the two ends of element index e in the end-force vector R (n
// values per end, the first end's axial value positive in compression).
void AddBeamGeometricStiffness(int32_t e, int32_t n, double L, const ReaVec& R, Matriu& K11, Matriu& K12, Matriu& K22);

// The three local 6x6 blocks of beam `number` of squared length L2. With an
// end-force vector (P-Delta) the geometric terms of element index e are
// added and the first-node block is checked for loss of stability.
void FormBeamBlocks(const Material& material, int32_t number, double L2, int32_t problemType, const ReaVec* endForces,
                    int32_t e, int32_t n, Matriu& K11, Matriu& K12, Matriu& K22);

// K = T K Tt in place, for 6x6 blocks.
void RotateBeamBlock(const Matriu& T, Matriu& K);

// The local blocks of a beam and its axes T.
struct BeamBlocks {
  Matriu K11{6, 6};
  Matriu K12{6, 6};
  Matriu K22{6, 6};
  Matriu T{6, 6};
};

// Every beam of the mesh in number order with its blocks (FormBeamBlocks,
// with the end-force vector for P-Delta) and axes: f(elem, index from the
// lowest number, blocks).
void ForEachBeamBlocks(Project& project, int meshIndex, const ReaVec* endForces,
                       const std::function<void(const Elem&, int32_t, BeamBlocks&)>& f);

// Adds the stiffness of every beam of the mesh to the solver; with an
// end-force vector of the mesh (P-Delta) the geometric terms of its axial
// forces as well.
void FillStiffnessBeams(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver,
                        const ReaVec* endForces);

}  // namespace strakon
