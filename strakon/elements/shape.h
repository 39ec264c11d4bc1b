#pragma once

namespace strakon {

// Shape functions of the element node layouts and their natural
// derivatives. Nodes are numbered from 1 as in the element input; triangles
// and tetrahedra use area or volume coordinates with node 1 at the origin
// (L = 1 - xi - eta [- zeta]), quadrilaterals and hexahedra the cube
// [-1, 1]. Directions: 1 xi, 2 eta, 3 zeta. An index outside the layout
// gives 0.

double ShapeLine2(int i, double xi);
double ShapeTriangle3(int i, double xi, double eta);
double ShapeTriangle6(int i, double xi, double eta);
double ShapeQuad4(int i, double xi, double eta);
double ShapeQuad8(int i, double xi, double eta);
double ShapeQuad9(int i, double xi, double eta);
double ShapeTetra4(int i, double xi, double eta, double zeta);
double ShapeTetra10(int i, double xi, double eta, double zeta);
double ShapeHexa8(int i, double xi, double eta, double zeta);
double ShapeHexa20(int i, double xi, double eta, double zeta);
double ShapeHexa27(int i, double xi, double eta, double zeta);
// The solid layout of nnode nodes: 4 or 10 tetrahedra, 8, 20 or 27
// hexahedra.
double ShapeSolid(int nnode, int i, double xi, double eta, double zeta);
// The face layout of nnode nodes: 3 or 6 triangles, 4, 8 or 9
// quadrilaterals.
double ShapeFace(int nnode, int i, double xi, double eta);

double ShapeTriangle6Deriv(int i, double xi, double eta, int dir);
double ShapeQuad4Deriv(int i, double xi, double eta, int dir);
double ShapeQuad8Deriv(int i, double xi, double eta, int dir);
double ShapeQuad9Deriv(int i, double xi, double eta, int dir);
// Natural derivative (dir 1 xi, 2 eta) of the isoparametric face layouts:
// 6-noded triangles, 4-, 8- and 9-noded quadrilaterals.
double ShapeFaceDeriv(int nnode, int i, double xi, double eta, int dir);
double ShapeTetra10Deriv(int i, double xi, double eta, double zeta, int dir);
double ShapeHexa8Deriv(int i, double xi, double eta, double zeta, int dir);
double ShapeHexa20Deriv(int i, double xi, double eta, double zeta, int dir);
double ShapeHexa27Deriv(int i, double xi, double eta, double zeta, int dir);

// Natural positions of the nodes of the 9-noded quadrilateral and the
// 27-noded hexahedron (the lower layouts use their leading nodes): node i
// at index i - 1.
extern const double QuadNodePositions[9][2];
extern const double HexaNodePositions[27][3];

}  // namespace strakon
