/*
 * Stores the hinges as linked chains, one per node or element number, in two lists made when the
 * first rotule is added. AddToChain takes ownership and keeps equal rotules out by CompareRotules;
 * the lookups return the first of a chain or null. The lists own the chains, so pointers handed
 * out are no longer valid after Clear.
 */
#include "strakon/model/rotules.h"

#include "strakon/model/eulerangles.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

constexpr int32_t ListChunk = 100;
constexpr double AxesTolerance = 1e-5;

// Appends r to the chain in slot `index` of the list unless an equal rotule
// is already there.
template <class Rotule>
void AddToChain(std::unique_ptr<RotuleChains<Rotule>>& list, int32_t index, Rotule* r)
{
  // Holds r until it is linked in, so the return on a duplicate frees it. Callers must not use the
  // pointer after adding it.
  std::unique_ptr<Rotule> owned(r);
  if (!list)
    list = std::make_unique<RotuleChains<Rotule>>(ListChunk);
  auto* first = list->Get(index);
  if (!first) {
    list->Put(index, owned.release());
    return;
  }
  for (Rotule* q = first;; q = q->Next) {
    if (CompareRotules(*q, *r))
      return;
    if (!q->Next) {
      q->Next = owned.release();
      return;
    }
  }
}

}  // namespace

bool SameRotuleName(const std::string& a, const std::string& b)
{
  return a.size() == b.size() && EqualNoCase(a, b.c_str());
}

int CompareRotules(const NodeRotule& a, const NodeRotule& b)
{
  // Checked before the angles, because without axes the first angle is just the NoAxes marker.
  if (a.HasAxes() != b.HasAxes())
    return 0;
  if (a.HasAxes() && !CompareEulerAngles(a.EulerAngles, b.EulerAngles, AxesTolerance))
    return 0;
  return SameRotuleName(a.Name, b.Name) && a.ReleasedDofs == b.ReleasedDofs;
}

int CompareRotules(const ElemRotule& a, const ElemRotule& b)
{
  return SameRotuleName(a.Name, b.Name);
}

RotulesReader::~RotulesReader()
{
  Clear();
}

void RotulesReader::AddNodeRotule(int32_t node, NodeRotule* rotule)
{
  AddToChain(nodeRotules_, node, rotule);
}

void RotulesReader::AddElemRotule(int32_t elem, ElemRotule* rotule)
{
  AddToChain(elemRotules_, elem, rotule);
}

NodeRotule* RotulesReader::GiveNodeRotules(int32_t node) const
{
  // Numbers below 1 give null without touching the list.
  return nodeRotules_ && node >= 1 ? nodeRotules_->Get(node) : nullptr;
}

ElemRotule* RotulesReader::GiveElemRotules(int32_t elem) const
{
  return elemRotules_ && elem >= 1 ? elemRotules_->Get(elem) : nullptr;
}

void RotulesReader::CopyCommonRotules(int32_t a, int32_t b, int32_t newNode)
{
  const NodeRotule* cursor = GiveNodeRotules(b);
  // One pass over both chains, in which the cursor in B never moves back. With A = X, Y and B = X,
  // Z, Y both common rotules are copied, but one that stands in B before the cursor is not found.
  for (const NodeRotule* r = GiveNodeRotules(a); r && cursor; r = r->Next) {
    while (cursor && !CompareRotules(*cursor, *r))
      cursor = cursor->Next;
    if (!cursor)
      return;
    auto* copy = new NodeRotule;
    std::copy(r->EulerAngles, r->EulerAngles + 3, copy->EulerAngles);
    copy->ReleasedDofs = r->ReleasedDofs;
    copy->Name = r->Name;
    AddNodeRotule(newNode, copy);
  }
}

void RotulesReader::Clear()
{
  nodeRotules_.reset();
  elemRotules_.reset();
}

}  // namespace strakon
