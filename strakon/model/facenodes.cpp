/*
 * Divides the length or area of an element, or of one of its edges or faces, equally among the
 * corner nodes and hands those nodes out one at a time. FaceCorners turns the element type and
 * face number into 1-based corner positions for both public functions, so shares and nodes follow
 * the same list. It indexes the face tables unchecked, so the face must already satisfy
 * IsSupportFace.
 */
#include "strakon/model/facenodes.h"

#include "strakon/base/messages.h"
#include "strakon/base/reavec3.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// Corner positions (1-based) of the faces of the solids.
constexpr int32_t TetraFaces[4][3] = {{1, 2, 3}, {2, 4, 3}, {3, 4, 1}, {4, 2, 1}};
constexpr int32_t HexaFaces[6][4] = {{1, 2, 3, 4}, {1, 4, 8, 5}, {1, 5, 6, 2},
                                     {2, 6, 7, 3}, {3, 7, 8, 4}, {5, 8, 7, 6}};

// The node at a 1-based position; an element that lacks it (read before
// the model's checks) is fatal.
Node* CornerNode(const Elem& e, int32_t position)
{
  // Position 0 wraps to a huge index here and fails the size test just as a position past the end
  // does.
  const auto k = static_cast<std::size_t>(position - 1);
  Node* n = k < e.Nodes.size() ? e.Nodes[k] : nullptr;
  if (!n)
    FatalMessage("error: element ", e.Number, " is not correct\n");
  return n;
}

ReaVec3 Corner(const Elem& e, int32_t position)
{
  const Node* n = CornerNode(e, position);
  // Coordinates the node does not have stay 0, so a node with two of them lies at z = 0.
  ReaVec3 p(0.0, 0.0, 0.0);
  for (int32_t i = 0; i < n->Count(); ++i)
    p[i] = (*n)[i];
  return p;
}

double CrossLength(const ReaVec3& a, const ReaVec3& b, const ReaVec3& c)
{
  // This is twice the area of triangle abc, or the area of the parallelogram with sides b - a and
  // c - a.
  return VectorProd(b - a, c - a).Norm();
}

// Positions (1-based) of the corners of the element's face; its count.
int32_t FaceCorners(const Elem& e, int32_t face, int32_t corners[8])
{
  const int32_t type = e.GiveElemType();
  const int32_t vertices = e.GiveNumVertex();
  if (type == Linear) {
    corners[0] = 1;
    corners[1] = 2;
    return 2;
  }
  if (type == Triangle || type == Quadrilateral) {
    if (face < 0) {
      for (int32_t k = 0; k < vertices; ++k)
        corners[k] = k + 1;
      return vertices;
    }
    // The modulo closes the outline: edge 2 of a triangle gives corners 3 and 1.
    corners[0] = face + 1;
    corners[1] = (face + 1) % vertices + 1;
    return 2;
  }
  if (type == Tetrahedra) {
    std::copy(TetraFaces[face], TetraFaces[face] + 3, corners);
    return 3;
  }
  // Every type not handled above lands here, which is why the callers test IsKnownType first.
  std::copy(HexaFaces[face], HexaFaces[face] + 4, corners);
  return 4;
}

bool IsKnownType(int32_t type)
{
  return type >= Linear && type <= Hexahedra;
}

}  // namespace

bool IsSupportFace(const Elem& e, int32_t face)
{
  switch (e.GiveElemType()) {
    case Linear:
      return true;
    case Triangle:
    case Quadrilateral:
      return face >= -1 && face < e.GiveNumVertex();
    case Tetrahedra:
      return face >= 0 && face < 4;
    case Hexahedra:
      return face >= 0 && face < 6;
    default:
      return false;
  }
}

double GiveAreaPerNode(const Elem& e, int32_t face, int32_t& count, int& kind)
{
  const int32_t type = e.GiveElemType();
  if (!IsKnownType(type))
    FatalMessage("error in GiveAreaPerNode\n");
  int32_t c[8];
  count = FaceCorners(e, face, c);
  if (count == 2) {
    kind = LengthMeasure;
    return (Corner(e, c[1]) - Corner(e, c[0])).Norm() / 2.0;
  }
  kind = AreaMeasure;
  // The last corner adjoins the first, so a quadrilateral is measured as the parallelogram on its
  // two sides at corner 1: perpendicular sides 2 and 3 give 6, hence 1.5 per node.
  const double cross = CrossLength(Corner(e, c[0]), Corner(e, c[1]), Corner(e, c[count - 1]));
  if (type == Triangle)
    return cross / 2.0 / 3.0;
  if (type == Quadrilateral)
    return cross / 4.0;
  const double faceCross = CrossLength(Corner(e, c[0]), Corner(e, c[1]), Corner(e, c[2]));
  return type == Tetrahedra ? faceCross / 6.0 : faceCross / 4.0;
}

Node* GiveNextFaceNode(const Elem& e, int32_t face, int32_t& counter)
{
  if (!IsKnownType(e.GiveElemType()))
    FatalMessage("error in GiveNextFaceNode\n");
  int32_t c[8];
  const int32_t count = FaceCorners(e, face, c);
  // The reset readies the counter for another walk; a caller that stops early must set it to 0
  // itself.
  if (counter >= count) {
    counter = 0;
    return nullptr;
  }
  return CornerNode(e, c[counter++]);
}

}  // namespace strakon
