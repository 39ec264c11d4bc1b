#include "strakon/elements/assambler.h"

#include "strakon/elements/linknode.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {

const Node* Assambler::GiveLinkNode(int32_t node) const
{
  return nodeLinks_ && node >= 1 ? static_cast<const Node*>(nodeLinks_->Get(node)) : nullptr;
}

const Node* Assambler::GiveLink(const Node& node, Matriu& a, Matriu& b) const
{
  const Node* q = GiveLinkNode(node.Number);
  const NodeAssambler* na = q ? Locate(node.Number).complex : nullptr;
  if (!na || na->Rotules.empty() || na->Rotules.front().Mask != 0)
    return nullptr;
  CalcLinkMatrices(*na->Rotules.front().Element, node, a, b, *q);
  return q;
}

void Assambler::AssembleNodeLinks(VoidPlex& nodes, ReaVec& solution)
{
  if (!nodeLinks_)
    return;
  int32_t cursor = 0;
  Matriu a, b;
  ReaVec own, linked;
  while (const Node* p = static_cast<const Node*>(nodes.Next(cursor))) {
    const Node* q = GiveLink(*p, a, b);
    if (!q)
      continue;
    GiveNodeValues(*p, own, solution, nullptr);
    GiveNodeValues(*q, linked, solution, nullptr);
    ReaVec values(a * own);
    values += b * linked;
    AddNodeLoad(*p, values, solution, nullptr, 0, 1);
  }
}

}  // namespace strakon
