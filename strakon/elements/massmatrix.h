#pragma once

#include <vector>

#include "strakon/base/matriu.h"

namespace strakon {

class Assambler;
class Project;
struct MassTargets;

// C = C + A^T B D for matrices of matching sizes.
void AddTripleProduct(Matriu& C, const Matriu& A, const Matriu& B, const Matriu& D);

// The global mass of the model: point masses, beams, face elements
// (triangles and quadrilaterals) and solids (tetrahedra and hexahedra); any
// other element type is fatal. With lumped targets the assembler lumps
// every block.
void FillMassMatrix(Project& p, Assambler& a, const MassTargets& t);
void FillBeamMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t);

// For lumped targets, scales the node-pair coefficients c (all n x n
// entries) so that their absolute sum, which the assembler's absolute row
// sums distribute over the nodes, equals their signed sum, the element's
// mass: quadratic functions give negative corner terms.
void ScaleForLumping(std::vector<double>& c, const MassTargets& t);

}  // namespace strakon
