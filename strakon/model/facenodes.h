#pragma once

#include <cstdint>

namespace strakon {

class Elem;
class Node;

// Measure kinds of a distributed support: a length or an area.
constexpr int LengthMeasure = 3;
constexpr int AreaMeasure = 4;

// True when the face number names a side that a distributed support may
// use: any for a beam; -1 (whole) or an edge 0..corners-1 for a triangle or
// quadrilateral; a face 0..3 of a tetrahedron or 0..5 of a hexahedron.
bool IsSupportFace(const Elem& e, int32_t face);

// The share of the element's or face's length or area that falls to each
// of its corner nodes, in result units; count and kind (LengthMeasure or
// AreaMeasure) are set. Another element type is fatal.
double GiveAreaPerNode(const Elem& e, int32_t face, int32_t& count, int& kind);

// Corner nodes of the element or face in order, one per call from counter
// 0; null, with the counter back at 0, after the last.
Node* GiveNextFaceNode(const Elem& e, int32_t face, int32_t& counter);

}  // namespace strakon
