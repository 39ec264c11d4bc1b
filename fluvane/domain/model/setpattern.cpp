#include "fluvane/domain/model/setpattern.h"

#include "fluvane/linalg/sparsematrixstruct.h"
#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/mesh.h"

namespace fluvane {

namespace {

void Build(SetPatterns::Pattern& p, const Mesh& set, int nodes, int k, const SparseMatrixStruct& structure)
{
  const auto count = static_cast<std::size_t>(set.GiveElements().Count());
  const auto n = static_cast<std::size_t>(nodes);
  p.set = &set;
  p.nodes = nodes;
  p.elements.clear();
  p.elements.reserve(count);
  p.rows.resize(count * n);
  p.positions.resize(count * n * n);
  int cursor = 0;
  while (const Elem* e = set.GiveElements().Next(cursor)) {
    const std::size_t index = p.elements.size();
    p.elements.push_back(e);
    int* rows = p.rows.data() + index * n;
    for (int a = 0; a < nodes; ++a)
      rows[a] = e->GiveNodeNumber(a + 1, k) - 1;
    int* positions = p.positions.data() + index * n * n;
    for (int a = 0; a < nodes; ++a)
      for (int b = 0; b < nodes; ++b)
        *positions++ = structure.give_uns_position(rows[a], rows[b]);
  }
}

}  // namespace

const SetPatterns::Pattern& SetPatterns::Of(const Mesh& set, int nodes, int k, const SparseMatrixStruct& structure)
{
  if (&structure != structure_) {
    Clear();
    structure_ = &structure;
  }
  Pattern* found = nullptr;
  for (Pattern& p : patterns_)
    if (p.set == &set)
      found = &p;
  if (!found)
    found = &patterns_.emplace_back();
  if (found->set != &set || found->nodes != nodes ||
      found->Count() != static_cast<std::size_t>(set.GiveElements().Count()))
    Build(*found, set, nodes, k, structure);
  return *found;
}

void SetPatterns::Clear()
{
  structure_ = nullptr;
  patterns_.clear();
}

}  // namespace fluvane
