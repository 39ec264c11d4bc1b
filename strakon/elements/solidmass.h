#pragma once

namespace strakon {

class Assambler;
class Project;
struct MassTargets;

// The mass of a solid mesh, tetrahedra of 4 or 10 nodes and hexahedra of
// 8, 20 or 27 nodes: rho N^T N over the element, node blocks of the three
// translations in global axes.
void FillSolidMass(Project& p, int meshIndex, Assambler& a, const MassTargets& t);

// Point g (0-based) of the tetrahedron rule of the 10-node mass: 14 points
// of degree 5 (Walkington 2000), weights summing to 1/6.
constexpr int Tetra10MassPoints = 14;
double GiveTetra10MassPoint(int g, double& xi, double& eta, double& zeta);

}  // namespace strakon
