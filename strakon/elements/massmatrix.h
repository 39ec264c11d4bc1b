#pragma once

#include "strakon/base/matriu.h"

namespace strakon {

class Assambler;
class Project;
struct MassTargets;

// C = C + A^T B D for matrices of matching sizes.
void AddTripleProduct(Matriu& C, const Matriu& A, const Matriu& B, const Matriu& D);

// The global mass of the model: point masses, beams and shell triangles.
// Quadrilaterals and tetrahedra carry no element mass (a warning names
// their mesh); any other element type is fatal. With lumped targets the
// assembler lumps every block.
void FillMassMatrix(Project& p, Assambler& a, const MassTargets& t);
void FillBeamMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t);
// Triangles of 3 or 6 nodes, with their surface and edge masses.
void FillShellMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t);

}  // namespace strakon
