#pragma once

namespace strakon {

class Assambler;
class LinearSolver;
class Project;
class ShellCentres;

// Adds the stiffness of every element of a triangle or quadrilateral mesh
// to the solver: 3-noded triangles as DKT plates with a constant-strain
// membrane, 6-noded triangles and 4-, 8- and 9-noded quadrilaterals as
// isoparametric Reissner-Mindlin shells. centres, when given, keeps the
// condensed centres of loaded 8-noded elements for their loads.
void FillStiffnessShells(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver,
                         ShellCentres* centres = nullptr);

}  // namespace strakon
