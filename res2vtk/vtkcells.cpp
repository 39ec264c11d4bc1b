#include "res2vtk/vtkcells.h"

#include <array>

#include "postfile/readerlines.h"

namespace res2vtk {

namespace {

// 0, 1, ..., N-1.
template <int N>
constexpr std::array<int, N> Identity()
{
  std::array<int, N> order{};
  for (int i = 0; i < N; ++i)
    order[i] = i;
  return order;
}

constexpr auto kFirst1 = Identity<1>();
constexpr auto kFirst2 = Identity<2>();
constexpr auto kFirst3 = Identity<3>();
constexpr auto kFirst4 = Identity<4>();
constexpr auto kFirst6 = Identity<6>();
constexpr auto kFirst8 = Identity<8>();
constexpr auto kFirst9 = Identity<9>();
constexpr auto kFirst10 = Identity<10>();

// The solvers' hexahedra number their mid-edge nodes bottom (9-12), vertical
// (13-16), top (17-20), then the face centres z = -1, y = -1, x = +1, y = +1,
// x = -1, z = +1 and the centre; VTK takes the edges bottom, top, vertical
// and the faces x = -1, x = +1, y = -1, y = +1, z = -1, z = +1.
constexpr std::array<int, 20> kHexa20 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 12, 13, 14, 15};
constexpr std::array<int, 27> kHexa27 = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17,
                                         18, 19, 12, 13, 14, 15, 24, 22, 21, 23, 20, 25, 26};

// The prism's top triangle (zeta = +1) comes first, VTK's wedge starts with
// the bottom one.
constexpr std::array<int, 6> kPrisma6 = {3, 4, 5, 0, 1, 2};

struct Layout {
  std::string_view element_type;
  int nnode;
  VtkCell cell;
};

const Layout kLayouts[] = {
    {"Point", 1, {kVtkVertex, kFirst1}},
    {"Linear", 2, {kVtkLine, kFirst2}},
    {"Linear", 3, {kVtkQuadraticEdge, kFirst3}},
    {"Triangle", 3, {kVtkTriangle, kFirst3}},
    {"Triangle", 6, {kVtkQuadraticTriangle, kFirst6}},
    {"Quadrilateral", 4, {kVtkQuad, kFirst4}},
    {"Quadrilateral", 8, {kVtkQuadraticQuad, kFirst8}},
    {"Quadrilateral", 9, {kVtkBiquadraticQuad, kFirst9}},
    {"Tetrahedra", 4, {kVtkTetra, kFirst4}},
    {"Tetrahedra", 5, {kVtkTetra, kFirst4}},
    {"Tetrahedra", 10, {kVtkQuadraticTetra, kFirst10}},
    {"Tetrahedra", 11, {kVtkQuadraticTetra, kFirst10}},
    {"Hexahedra", 8, {kVtkHexahedron, kFirst8}},
    {"Hexahedra", 9, {kVtkHexahedron, kFirst8}},
    {"Hexahedra", 20, {kVtkQuadraticHexahedron, kHexa20}},
    {"Hexahedra", 27, {kVtkTriquadraticHexahedron, kHexa27}},
    {"Prisma", 6, {kVtkWedge, kPrisma6}},
};

}  // namespace

const VtkCell* FindVtkCell(std::string_view element_type, int nnode)
{
  for (const Layout& layout : kLayouts)
    if (layout.nnode == nnode && postfile::SameWord(layout.element_type, element_type))
      return &layout.cell;
  return nullptr;
}

}  // namespace res2vtk
