/*
 * Prepares and applies the maps that add element entries to matrix positions and rows. Of finds or
 * builds the pattern of a set; Build looks up the positions, and Sort derives the term order from
 * them. Assemble then either adds each element directly through AddElement, or lets PlaceElement
 * spread the entries over slots that Add sums afterwards. Both ways add the terms of a target in
 * element order.
 */
#include "fluvane/domain/model/setpattern.h"

#include <algorithm>

#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"
#include "ground/base/threads.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

namespace {

// Terms of targets[0], targets[1], ...: entry s adds to target targets[s].
// A counting sort, stable in the entries, keeps the element order.
void Sort(const std::vector<int>& targets, SetPatterns::Pattern::Terms& terms)
{
  // The targets 2, 0, 2 give the starts 0, 1, 1, 3 and the places 1, 0, 2; target 1 has an empty
  // run. Without targets, starts is a single 0.
  const int size = targets.empty() ? 0 : *std::max_element(targets.begin(), targets.end()) + 1;
  terms.starts.assign(static_cast<std::size_t>(size) + 1, 0);
  for (const int t : targets)
    ++terms.starts[static_cast<std::size_t>(t) + 1];
  for (int t = 0; t < size; ++t)
    terms.starts[t + 1] += terms.starts[t];
  std::vector<int> next(terms.starts.begin(), terms.starts.end() - 1);
  terms.places.resize(targets.size());
  for (std::size_t s = 0; s < targets.size(); ++s)
    terms.places[s] = next[static_cast<std::size_t>(targets[s])]++;
}

// The slots are in term order: a target's terms are one run.
void Add(const SetPatterns::Pattern::Terms& terms, int count, const double* const* slots, double* const* values,
         int width)
{
  const int* starts = terms.starts.data();
  ForBlocks(static_cast<int>(terms.starts.size()) - 1, [&](int begin, int end) {
    for (int k = 0; k < count; ++k) {
      // Set once per block, then runs on from target to target, as the runs lie end to end.
      const double* term = slots[k] + static_cast<std::size_t>(starts[begin]) * width;
      for (int p = begin; p < end; ++p) {
        const double* const last = term + static_cast<std::size_t>(starts[p + 1] - starts[p]) * width;
        // Starts from the value already there and not from 0, so that the additions come in the
        // same order as in AddElement and round alike.
        double v = values[k][p];
        while (term < last)
          v += *term++;
        values[k][p] = v;
      }
    }
  });
}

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
    // Node numbers count from 1, rows from 0.
    for (int a = 0; a < nodes; ++a)
      rows[a] = e->GiveNodeNumber(a + 1, k) - 1;
    int* positions = p.positions.data() + index * n * n;
    for (int a = 0; a < nodes; ++a)
      for (int b = 0; b < nodes; ++b)
        *positions++ = structure.give_uns_position(rows[a], rows[b]);
  }
  p.setNodes.clear();
  cursor = 0;
  while (const Node* node = set.GiveNodes().Next(cursor))
    p.setNodes.push_back(node);
  Sort(p.positions, p.positionTerms);
  Sort(p.rows, p.rowTerms);
}

}  // namespace

const SetPatterns::Pattern& SetPatterns::Of(const Mesh& set, int nodes, int k, const SparseMatrixStruct& structure)
{
  // Structures are compared by address, so one replaced at the same address would pass as
  // unchanged unless Clear was called.
  if (&structure != structure_) {
    Clear();
    structure_ = &structure;
  }
  Pattern* found = nullptr;
  for (Pattern& p : patterns_)
    if (p.set == &set)
      found = &p;
  // A new entry has a null set, which makes the test below build it. Adding it can move the
  // vector's storage, so references from earlier calls may no longer hold.
  if (!found)
    found = &patterns_.emplace_back();
  if (found->set != &set || found->nodes != nodes ||
      found->Count() != static_cast<std::size_t>(set.GiveElements().Count()))
    Build(*found, set, nodes, k, structure);
  return *found;
}

void SetPatterns::Pattern::AddByPosition(int count, const double* const* slots, double* const* values) const
{
  Add(positionTerms, count, slots, values, 1);
}

void SetPatterns::Pattern::AddByRow(int count, const double* const* slots, double* const* values, int width) const
{
  Add(rowTerms, count, slots, values, width);
}

void SetPatterns::Pattern::AddElement(std::size_t e, const Sums& sums, const double* const* entries) const
{
  const int* const at = Positions(e);
  for (int k = 0; k < sums.matrices; ++k)
    for (int i = 0; i < nodes * nodes; ++i)
      sums.values[k][at[i]] += entries[k][i];
  const int* const rows = Rows(e);
  const double* r = entries[sums.matrices];
  for (int a = 0; a < nodes; ++a)
    for (int w = 0; w < sums.width; ++w)
      sums.rows[rows[a]] += *r++;
}

void SetPatterns::Pattern::PlaceElement(std::size_t e, const Sums& sums, const double* const* entries,
                                        double* const* slots) const
{
  const std::size_t square = static_cast<std::size_t>(nodes) * static_cast<std::size_t>(nodes);
  // Each entry has a slot of its own, so threads can place different elements without a lock. With
  // 4 nodes, a = 1 and b = 2 of element 3 is entry 48 + 4 + 2 = 54.
  const int* const places = positionTerms.places.data() + e * square;
  for (int k = 0; k < sums.matrices; ++k)
    for (std::size_t i = 0; i < square; ++i)
      slots[k][places[i]] = entries[k][i];
  // A row term covers width slots: term 5 with width 2 fills the slots 10 and 11.
  const int* const rowPlaces = rowTerms.places.data() + e * static_cast<std::size_t>(nodes);
  const double* r = entries[sums.matrices];
  for (int a = 0; a < nodes; ++a)
    for (int w = 0; w < sums.width; ++w)
      slots[sums.matrices][static_cast<std::size_t>(rowPlaces[a]) * sums.width + w] = *r++;
}

void SetPatterns::Clear()
{
  // Null matches no structure, so the next call of Of starts afresh.
  structure_ = nullptr;
  patterns_.clear();
}

}  // namespace fluvane
