#pragma once

#include <cstdint>
#include <functional>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class Elem;
class Project;

// Values per point of a shell: Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy in local
// axes; and the Euler angles of the membrane and bending principal axes.
constexpr int32_t ShellValues = 8;
constexpr int32_t ShellAngles = 6;

// Adds to f (six global values) the share at the condensed centre of an
// 8-noded element of the loads whose results are computed (AddCentreShare).
using CentreLoadSource = std::function<void(const Elem&, double* f)>;

// Strengths of every element of a triangle or quadrilateral mesh from the
// displacements of a case, at element slot number - lowest. With
// MainStresses 1 the principal values replace the local ones, with 2 they
// go to mainStrengths; their angles go to mainAngles. The 8-noded element
// adds the strains of the bubble that its loads' centre share sets, when
// centreLoad is given.
void CalcStrengthsShells(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                         ReaVec& strengths, ReaVec& mainStrengths, ReaVec& mainAngles,
                         const CentreLoadSource& centreLoad = nullptr);

// With MainStresses at least 1, the principal values of every element of
// the mesh from the local values held in strengths, as CalcStrengthsShells
// gives them.
void CalcMainStrengthsShells(Project& project, int meshIndex, ReaVec& strengths, ReaVec& mainStrengths,
                             ReaVec& mainAngles);

// Principal values of `points` consecutive shell points from offset, in
// place or into out at the same offsets; the angles from angleOffset.
void CalcMainShellStrengths(ReaVec& values, int32_t offset, int32_t points, ReaVec& angles, int32_t angleOffset,
                            const Matriu& T, ReaVec* out);
// Euler angles of the axes (d, n x d, n) with d = T (cos theta, sin theta, 0).
void CalcMainDirectionAngles(const Matriu& T, double theta, double angles[3]);
// Principal in-plane values (s1, s2) and the angle of s1 from the local x
// axis for the components sx, sy, txy.
void CalcPrincipal(double sx, double sy, double txy, double& s1, double& s2, double& theta);

// Principal in-plane values (s1, s2, 0) and their Euler angles at the three
// interior points of area coordinates (0.6, 0.2, 0.2) and its permutations
// of a triangle whose three Gauss points (the side midpoints) hold the
// components sx, sy, txy from index first, ShellValues apart.
void CalcNodalMainStrengthsShell(const ReaVec& strengths, int32_t first, const Matriu& T, double values[3][3],
                                 double angles[3][3]);

}  // namespace strakon
