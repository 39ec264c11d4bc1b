#pragma once

#include <cstdint>
#include <vector>

#include "strakon/base/reavec.h"

namespace strakon {

class Material;
class Mesh;
template <class T>
class TypedPlex;

// In-place smoothing of one part (0 the three in-plane forces, 1 the three
// moments and two shears) of the strengths of a triangle or quadrilateral
// mesh with `points` Gauss points. The elements' corner values are averaged
// per node over the elements whose axes (their shell axes, or the mean
// principal angles of the part when mainAngles is given) agree within
// `angle`, at most three groups per node; the Gauss values are then
// interpolated back from the averaged corners. With a negative angle no two
// elements agree and the values are kept.
void SmoothShells(const Mesh& mesh, ReaVec& strengths, int32_t part, int32_t points, int32_t nodeCount,
                  TypedPlex<Material>& materials, double angle, const ReaVec* mainAngles);

// A solid mesh with the Gauss-point stresses of one case.
struct SolidMeshStrengths {
  const Mesh* mesh;
  const ReaVec* strengths;
};

// Nodal averages of the Gauss-point stresses of all solid meshes of one
// case: nodal holds 6 values per node number from node 1 and is cleared to
// 6 nodeCount values first; each node averages the values extrapolated to
// it over every element of every mesh. The mid-side nodes of 10-noded
// tetrahedra then take the mean of their two corners.
void SmoothSolids(const std::vector<SolidMeshStrengths>& meshes, ReaVec& nodal, int32_t nodeCount);

}  // namespace strakon
