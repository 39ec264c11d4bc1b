#pragma once

#include "strakon/base/reavec3.h"

namespace strakon {

class Assambler;
class Elem;
class Matriu;
class Node;
struct NodeElemTable;

// Beam-to-shell links: a node P of shell element elem where a beam of unit
// direction t meets the shell takes its rotation about the normal from the
// in-plane displacements of a link node at a distance of d to 2d, as nearly
// at right angles to t as the shells around P offer.

// The link node, searched over a chain of at most 15 shells of the same
// coplanar groups; without a candidate, the node of elem after P (P first
// or second) or elem's first node.
Node* FindLinkNode(const Elem& elem, const Node& P, NodeElemTable* nodeElems, const Assambler& assambler, double d,
                   const ReaVec3& t);
// The link matrices: the values of P become A (values of P) + B (values of
// Q), so that the rotation of P about the normal is the difference of the
// transverse displacements of Q and P over their distance.
void CalcLinkMatrices(const Elem& elem, const Node& P, Matriu& A, Matriu& B, const Node& Q);

}  // namespace strakon
