/*
 * Picks the node Q that ties the rotation of P about the shell normal to in-plane displacements,
 * then builds the matrices of that tie. The search runs depth first from shell to shell through
 * shared corners; each level of From keeps its own best node, which Walk judges again one level
 * out. The visited shells and the stop flag are common to all levels, so one LinkSearch object
 * serves one search.
 */
#include "strakon/elements/linknode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/numberinggeometry.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr double Tiny = 1e-15;
constexpr std::size_t MaxChain = 15;

class LinkSearch {
 public:
  LinkSearch(const Node& P, NodeElemTable* nodeElems, const Assambler& assambler, double d, const ReaVec3& t)
      : P_(P), nodeElems_(nodeElems), assambler_(assambler), d_(d), t_(t)
  {}

  // The best link node found from e and the shells beyond it, or null.
  Node* From(const Elem& e)
  {
    // Shells are never taken off the list, so MaxChain limits the shells visited in total, not the
    // depth of the recursion.
    chain_.push_back(&e);
    Candidate best;
    Node* least = nullptr;
    Node* second = nullptr;
    double leastCosine = std::numeric_limits<double>::infinity();
    // The search goes on only at the corner of least cosine and at one that ties with it; P itself
    // counts as 0. With t along x and corners at cosines 0 (P), 1 and 0.71, only P is walked.
    for (int32_t k = 0; k < e.GiveNumVertex(); ++k) {
      Node* Q = e.Nodes[static_cast<std::size_t>(k)];
      const double c = Cosine(*Q);
      if (c < leastCosine) {
        second = leastCosine - c <= Tiny ? least : nullptr;
        least = Q;
        leastCosine = c;
      } else if (!second && c - leastCosine <= Tiny) {
        second = Q;
      }
      if (Consider(Q, best))
        return best.node;
    }
    for (Node* corner : {least, second}) {
      if (corner && Walk(e, *corner, best))
        return best.node;
    }
    return best.node;
  }

 private:
  struct Candidate {
    Node* node = nullptr;
    double cosine = std::numeric_limits<double>::infinity();
  };

  // |cos| of the angle between Q - P and t; 0 for Q at P.
  double Cosine(const Node& Q) const
  {
    const ReaVec3 v = Q - P_;
    const double r = v.Norm();
    return r < Tiny ? 0.0 : std::fabs(ReaVec3::Dot(v, t_)) / r;
  }

  // Takes Q when it lies at d to 2d and beats the best; true when the whole
  // search is over.
  bool Consider(Node* Q, Candidate& best)
  {
    const double r = (*Q - P_).Norm();
    const double c = Cosine(*Q);
    if (r >= d_ && r < 2.0 * d_ && c < best.cosine) {
      best = {Q, c};
      done_ = c < Tiny;
    }
    return done_;
  }

  // Continues through the shells at the corner in e's coplanar group; true
  // when the search is over or the chain is full.
  bool Walk(const Elem& e, const Node& corner, Candidate& best)
  {
    for (Elem* f : GiveNodeRow(nodeElems_, corner.Number)) {
      if (!IsFace(*f) || std::find(chain_.begin(), chain_.end(), f) != chain_.end() ||
          !assambler_.ShareCoplanarGroup(e, *f, corner))
        continue;
      if (chain_.size() == MaxChain)
        return true;
      Node* found = From(*f);
      if ((found && Consider(found, best)) || done_)
        return true;
    }
    return false;
  }

  const Node& P_;
  NodeElemTable* nodeElems_;
  const Assambler& assambler_;
  double d_;
  ReaVec3 t_;
  std::vector<const Elem*> chain_;
  bool done_ = false;
};

}  // namespace

Node* FindLinkNode(const Elem& elem, const Node& P, NodeElemTable* nodeElems, const Assambler& assambler, double d,
                   const ReaVec3& t)
{
  if (Node* found = LinkSearch(P, nodeElems, assambler, d, t).From(elem))
    return found;
  // Compares addresses: P must be the element's own node object, not a copy of it.
  if (elem.Nodes[0] == &P)
    return elem.Nodes[1];
  if (elem.Nodes[1] == &P)
    return elem.Nodes[2];
  return elem.Nodes[0];
}

void CalcLinkMatrices(const Elem& elem, const Node& P, Matriu& A, Matriu& B, const Node& Q)
{
  const ReaVec3 side = Q - P;
  const double L = side.Norm();
  const ReaVec3 x = side / L;
  ReaVec3 n;
  CalcFaceNormal(elem, n);
  const ReaVec3 y = VectorProd(n, x);
  Matriu R(6, 6);
  R = 0.0;
  // The rotations are taken about -y, x and n, again a right-handed set; with n a unit vector
  // normal to x, R is orthogonal and its transpose undoes it.
  const ReaVec3 columns[6] = {x, y, n, -y, x, n};
  for (int32_t j = 0; j < 6; ++j) {
    const int32_t offset = j < 3 ? 0 : 3;
    for (int32_t i = 0; i < 3; ++i)
      R(offset + i + 1, j + 1) = columns[j][i];
  }
  Matriu T1 = Matriu::Identity(6);
  // Row 6 drops P's own rotation about n for (vQ - vP) / L, v being the displacement along y: L =
  // 2, vP = 2 and vQ = 8 give 3.
  T1(6, 6) = 0.0;
  T1(6, 2) = -1.0 / L;
  Matriu T2(6, 6);
  T2 = 0.0;
  T2(6, 2) = 1.0 / L;
  const Matriu Rt = R.TransposeCopy();
  A = R * T1 * Rt;
  B = R * T2 * Rt;
}

}  // namespace strakon
