#pragma once

namespace strakon {

class Assambler;
class Elem;
class LinearSolver;
class Mesh;
class Project;

// Adds the stiffness of every element of a hexahedron or 10-noded
// tetrahedron mesh (node count n, m Gauss points) to the solver.
void FillStiffnessSolids(Project& project, int meshIndex, int n, int m, Assambler& assambler, LinearSolver& solver);
// Adds the stiffness of every constant-strain tetrahedron of the mesh.
void FillStiffnessTetras4(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver);
// Straightens the 10-noded tetrahedra whose curved edges make the Jacobian
// vanish at a Gauss point: their mid-side nodes move to the midpoints.
void CheckTetras10Jacobians(const Mesh& mesh);

// 6V times the gradients of the linear shape functions of a 4-noded
// tetrahedron (b, c, d, node k at index k - 1); gives 6V.
double CalcTetra4Coefficients(const Elem& elem, double* b, double* c, double* d);

}  // namespace strakon
