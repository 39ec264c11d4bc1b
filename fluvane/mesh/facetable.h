#pragma once

#include <algorithm>
#include <array>

#include "fluvane/mesh/node.h"

namespace fluvane {

// Edges of the surface elements and faces of the volume elements, by local
// corner node (1-based), in the orientation of the element's own numbering.
struct FaceTable {
  int count;    // edges or faces
  int corners;  // nodes per edge or face
  int node[6][4];
};

inline const FaceTable* GiveFaceTable(int type)
{
  static const FaceTable kTriangle = {3, 2, {{1, 2}, {2, 3}, {3, 1}}};
  static const FaceTable kQuadrilateral = {4, 2, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}};
  static const FaceTable kTetrahedra = {4, 3, {{1, 2, 3}, {2, 4, 3}, {3, 4, 1}, {4, 2, 1}}};
  static const FaceTable kHexahedra = {
      6, 4, {{1, 2, 3, 4}, {1, 4, 8, 5}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 8, 4}, {5, 8, 7, 6}}};
  switch (type) {
    case 2:
      return &kTriangle;
    case 3:
      return &kQuadrilateral;
    case 4:
      return &kTetrahedra;
    case 5:
      return &kHexahedra;
    default:
      return nullptr;
  }
}

// Rotates the first n nodes so that the smallest comes first, keeping the
// cyclic order.
inline void RotateSmallestFirst(std::array<Node*, 4>& nodes, int n)
{
  auto smallest = std::min_element(nodes.begin(), nodes.begin() + n, NodeBefore);
  std::rotate(nodes.begin(), smallest, nodes.begin() + n);
}

}  // namespace fluvane
