#pragma once

namespace strakon {

class Assambler;
class Project;
struct MassTargets;

// The mass of a face mesh: triangles of 3 or 6 nodes and quadrilaterals of
// 4, 8 or 9 nodes, with their surface and edge masses, in the element's
// local axes (translations rho t, rotations rho t^3 / 12); the 8-noded
// quadrilateral through its condensed centre (ShellKernel::CentreShape).
void FillShellMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t);

}  // namespace strakon
