#pragma once

#include <cstddef>
#include <cstdint>

#include "strakon/base/reavec3.h"

namespace strakon {

class Elem;
class Matriu;
class ReaVec;

// Jacobians of the isoparametric face elements over their node points in
// the element's local axes (point k - 1 holds node k; components x, y).
// J = [[sum dN/dxi x, sum dN/dxi y], [sum dN/deta x, sum dN/deta y]].
double CalcJTriangle6(const ReaVec3* points, double xi, double eta);
void CalcJMatrixTriangle6(const ReaVec3* points, double xi, double eta, Matriu& J);
// 4, 8 or 9 nodes; another count is fatal.
double CalcJQuad(const ReaVec3* points, int32_t nnode, double xi, double eta);
// 4, 8 or 9 nodes; J stays zero for another count.
void CalcJMatrixQuad(const ReaVec3* points, int32_t nnode, double xi, double eta, Matriu& J);

// Jacobian determinants of solids over the global node coordinates:
// hexahedra of 8, 20 or 27 nodes and 10-noded tetrahedra.
double CalcJHexa(const Elem& elem, int32_t nnode, double xi, double eta, double zeta);
double CalcJTetra10(const Elem& elem, double xi, double eta, double zeta);

// Strain-displacement block (6x3, strains xx, yy, zz, xy, xz, yz) of node a
// of a solid at a natural point; writes its nine nonzero entries only and
// gives det J. A det J below 1e-15 is fatal.
void CalcBSolid(int32_t a, const Elem& elem, double xi, double eta, double zeta, Matriu& B, double& detJ);
// The blocks of every node at one point from one Jacobian: node a's block
// is B[(a - 1) stride]. The same values as CalcBSolid node by node.
void CalcBSolidPoint(const Elem& elem, double xi, double eta, double zeta, Matriu* B, std::ptrdiff_t stride,
                     double& detJ);
// Block of node a of a constant-strain tetrahedron from 6V times the global
// derivatives of the linear shape functions (node k at index k - 1).
void CalcBTetra4Node(int32_t a, const double* b, const double* c, const double* d, double sixV, Matriu& B);

// R += weight Ba^T D Bb over Bb's columns, with W = D Bb sized by the caller.
void AddBtDB(Matriu& R, const Matriu& Ba, const Matriu& D, const Matriu& Bb, Matriu& W, double weight = 1.0);
// s(o + i) += (D (B u))_i for i = 1 .. rows of D, 1-based entries of s; w is
// work sized to B's rows; u's leading entries are used.
void AddDBu(ReaVec& s, int32_t o, const Matriu& D, const Matriu& B, const ReaVec& u, ReaVec& w);

}  // namespace strakon
