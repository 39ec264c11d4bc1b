#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace res2vtk {

// VTK cell type codes (vtkCellType.h) of the element layouts.
enum VtkCellType : uint8_t {
  kVtkVertex = 1,
  kVtkLine = 3,
  kVtkTriangle = 5,
  kVtkQuad = 9,
  kVtkTetra = 10,
  kVtkHexahedron = 12,
  kVtkWedge = 13,
  kVtkQuadraticEdge = 21,
  kVtkQuadraticTriangle = 22,
  kVtkQuadraticQuad = 23,
  kVtkQuadraticTetra = 24,
  kVtkQuadraticHexahedron = 25,
  kVtkBiquadraticQuad = 28,
  kVtkTriquadraticHexahedron = 29
};

// How an element of the solvers becomes a VTK cell: VTK's point k is the
// element's node order[k] (0-based). Bubble nodes (the centre node of the
// 5-node and 11-node tetrahedra and the 9-node hexahedron) have no place in
// a VTK cell and are left out.
struct VtkCell {
  VtkCellType type;
  std::span<const int> order;
};

// The cell of an element type ("Linear", "Triangle", ...) with nnode nodes;
// null for a layout that VTK has no cell for.
const VtkCell* FindVtkCell(std::string_view element_type, int nnode);

}  // namespace res2vtk
