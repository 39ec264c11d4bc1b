/*
 * Makes the values of a node depend on a second one, its link node: A (own values) + B (link
 * node's values). BeamBlocks turns the stiffness or mass blocks of a beam into the matching
 * products for up to four nodes and hands each to a sink, and AssembleNodeLinks applies the same
 * relation to a solution vector.
 */
#include "strakon/elements/assambler.h"

#include "strakon/elements/linknode.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {

const Node* Assambler::GiveLinkNode(int32_t node) const
{
  return nodeLinks_ && node >= 1 ? nodeLinks_->Get(node) : nullptr;
}

const Node* Assambler::GiveLink(const Node& node, Matriu& a, Matriu& b) const
{
  const Node* q = GiveLinkNode(node.Number);
  const NodeAssambler* na = q ? Locate(node.Number).complex : nullptr;
  // A link takes effect only if the first Rotules entry has Mask 0; the element of that entry
  // supplies the matrices. On a null result a and b are left as they were.
  if (!na || na->Rotules.empty() || na->Rotules.front().Mask != 0)
    return nullptr;
  CalcLinkMatrices(*na->Rotules.front().Element, node, a, b, *q);
  return q;
}

void Assambler::BeamBlocks(const Elem& beam, const Matriu& k11, const Matriu& k12, const Matriu& k22,
                           const BlockSink& add) const
{
  const Node& end1 = *beam.Nodes[0];
  const Node& end2 = *beam.Nodes[1];
  Matriu a1, b1, a2, b2;
  const Node* q1 = nodeLinks_ ? GiveLink(end1, a1, b1) : nullptr;
  const Node* q2 = nodeLinks_ ? GiveLink(end2, a2, b2) : nullptr;
  if (!q1 && !q2) {
    add(end1, end1, k11);
    add(end1, end2, k12);
    add(end2, end2, k22);
    return;
  }
  // Each end's values are A (own values) + B (link node's values); an end
  // without a link has A = I and no B.
  struct Side {
    const Node* node;
    const Matriu* factor;
  };
  const Matriu identity = Matriu::Identity(nodeWidth_);
  const Side sides1[2] = {{&end1, q1 ? &a1 : &identity}, {q1, &b1}};
  const Side sides2[2] = {{&end2, q2 ? &a2 : &identity}, {q2, &b2}};
  // A coupling product whose two nodes are one node also adds its
  // transpose, so that the node's own block receives both cross terms.
  auto product = [&](const Side& r, const Matriu& k, const Side& c, bool bothWays) {
    if (!r.node || !c.node)
      return;
    const Matriu p = r.factor->TransposeCopy() * k * *c.factor;
    add(*r.node, *c.node, p);
    if (bothWays && r.node == c.node)
      add(*r.node, *c.node, p.TransposeCopy());
  };
  // The cross term A' K B is added once, because its mirror B' K A is implied by the symmetric
  // matrix.
  for (const auto* sides : {&sides1, &sides2}) {
    const Matriu& k = sides == &sides1 ? k11 : k22;
    product((*sides)[0], k, (*sides)[0], false);
    product((*sides)[0], k, (*sides)[1], false);
    product((*sides)[1], k, (*sides)[1], false);
  }
  // Here both nodes can coincide, when the two ends share a link node or one end is the link node
  // of the other.
  for (const Side& r : sides1)
    for (const Side& c : sides2)
      product(r, k12, c, true);
}

void Assambler::AssembleNodeLinks(TypedPlex<Node>& nodes, ReaVec& solution)
{
  if (!nodeLinks_)
    return;
  int32_t cursor = 0;
  Matriu a, b;
  ReaVec own, linked;
  while (const Node* p = nodes.Next(cursor)) {
    const Node* q = GiveLink(*p, a, b);
    if (!q)
      continue;
    // Both reads must precede the write below. A second call on the same vector would apply A and
    // B again, so run it once per solution.
    GiveNodeValues(*p, own, solution, nullptr);
    GiveNodeValues(*q, linked, solution, nullptr);
    ReaVec values(a * own);
    values += b * linked;
    AddNodeLoad(*p, values, solution, nullptr, 0, 1);
  }
}

}  // namespace strakon
