#pragma once

#include <cstdint>

#include "strakon/base/reavec3.h"

namespace strakon {

class Elem;
class Material;
class Matriu;
class Node;
template <class T>
class TypedPlex;

// Geometric questions of one element. Axes matrices hold the local axes as
// columns in global components; a 6x6 one has the translational block in
// rows and columns 1-3 and the rotational block in 4-6. Node indices i, j
// are 1-based positions in the element's node list.

// The element's material from the list of the model that owns its mesh
// (its own material alone for a mesh outside a model).
const Material* GiveMaterialOfProject(const Elem& elem);
// The element's material from the list; a missing one is fatal.
const Material& GiveExistingMaterial(const Elem& elem, TypedPlex<Material>& materials);
// E Iy, E Iz and E A of the element's material; a missing one is fatal.
void GiveAnyBeamProps(const Elem& elem, TypedPlex<Material>& materials, double& EIy, double& EIz, double& EA);

// Unit normal (P2 - P1) x (P3 - P1) of a face element.
void CalcFaceNormal(const Elem& elem, ReaVec3& normal);
// Beam axes (6x6) from the material's Euler angles or, without them, with
// a horizontal y and an upward z (mode 1, the problem type of every model
// with beams); material may be null.
void CalcTransfMatrixBeam(const Elem& elem, Matriu& axes, const Material* material, int32_t mode);
void GiveBeamEulerAngles(const Elem& elem, double angles[3], const Material* material, int32_t mode);
// Shell axes: 3x3 (x, y, normal) and 6x6 whose rotational columns are
// (-y, x, normal).
void CalcTransfMatrixShell(const Elem& elem, Matriu& axes3, Matriu& axes6, const Material* material);
void GiveShellEulerAngles(const Elem& elem, double angles[3], const Material* material);
// Angles of the default axes of the face plane; 1 when the normal is
// along global z, else 0.
int GiveNormalEulerAngles(const Elem& elem, double angles[3]);
// Unit in-plane outward normal of the side from node i to node j.
void CalcEdgeNormal(const Elem& elem, int32_t i, int32_t j, ReaVec3& normal);
// Axes (6x6) of the side from node i to node j, as for a beam without
// material axes.
void CalcTransfMatrixSide(const Elem& elem, Matriu& axes, int32_t i, int32_t j);

// Projection of a point on a line (coordinates[0]: 0 at node 1, 1 at node
// 2) or on a triangle's plane (coordinates[0..2]: area coordinates) and its
// distance; -1 for a degenerate element or another type, else 0.
int ProjectPoint(const Elem& elem, const ReaVec3& point, double* coordinates, double& distance);
// Perimeter through the corner nodes over the corner count.
double GiveMeanSide(const Elem& elem);
// Moves the mid-side nodes of a 10-noded tetrahedron to the midpoints of
// their corners; fatal for any other element.
void CorrectQuadraticTetras(Elem& elem);

double SquaredDistance(const Node& P, const Node& Q);

}  // namespace strakon
