#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "ground/base/threads.h"

namespace fluvane {

class Elem;
class Mesh;
class Node;
class SparseMatrixStruct;

// Element rows and full-pattern positions of each element set, for the
// assemblies repeated every step on an unchanged structure: every element
// entry is looked up in its row once per set and structure rather than once
// per assembly.
class SetPatterns {
 public:
  // One set's elements in the set's order, with nodes rows and nodes^2
  // positions per element (row-major in the local node pair).
  struct Pattern {
    const Mesh* set = nullptr;
    int nodes = 0;
    std::vector<const Elem*> elements;
    // The set's nodes in the set's node order.
    std::vector<const Node*> setNodes;
    std::vector<int> rows;
    std::vector<int> positions;
    // The element entries that add to each position (each row), in element
    // order: the terms starts[p] ... starts[p + 1] - 1 of position p. Entry
    // e nodes^2 + a nodes + b (e nodes + a) of the elements is term
    // places[e nodes^2 + a nodes + b], so that the terms of a position lie
    // side by side in an array of element values kept in term order.
    struct Terms {
      std::vector<int> starts;
      std::vector<int> places;
    };
    Terms positionTerms;
    Terms rowTerms;

    std::size_t Count() const { return elements.size(); }
    const int* Rows(std::size_t e) const { return rows.data() + e * static_cast<std::size_t>(nodes); }
    const int* Positions(std::size_t e) const
    {
      return positions.data() + e * static_cast<std::size_t>(nodes) * static_cast<std::size_t>(nodes);
    }
    // Where an assembly adds its element entries: per element `matrices`
    // arrays of nodes^2 entries, added to values[k] at the element's
    // positions, and one array of nodes * width entries, added to rows at
    // the element's rows (a row's width entries in turn).
    struct Sums {
      int matrices;  // 1 to kMaxMatrices
      double* const* values;
      double* rows;
      int width = 1;
    };
    static constexpr int kMaxMatrices = 2;
    // The element entries by fixed blocks of elements, each block through
    // its own kernel = make(): kernel(e, entries) fills entries[k] of
    // element e (k < matrices: the matrices' arrays, k = matrices: the rows'
    // array) and returns false when the element fails. They are added into
    // sums as one pass over the elements adds them in element order, on any
    // thread count: blocks on the threads put each element's entries in
    // their places in slots (term order), whose runs are added position by
    // position afterwards; on one thread each element is added as soon as it
    // is computed. Returns the first failing element (then the sums are
    // incomplete), Count() when none fails.
    template <class Make>
    std::size_t Assemble(const Sums& sums, std::vector<double>& slots, const Make& make) const;

   private:
    // values[k][p] += slots[k][t] over the terms t of every position p
    // (AddByRow: of every row), for k < count: the sums that adding each
    // element's entries in element order forms, the positions side by side.
    // With a width w, a row's term t stands for the slots t w ... t w + w - 1,
    // added in turn.
    void AddByPosition(int count, const double* const* slots, double* const* values) const;
    void AddByRow(int count, const double* const* slots, double* const* values, int width = 1) const;
    // entries[k] of element e into their places in slots[k] (term order).
    void PlaceElement(std::size_t e, const Sums& sums, const double* const* entries, double* const* slots) const;
    // entries[k] of element e into sums, in the order of AddByPosition and
    // AddByRow.
    void AddElement(std::size_t e, const Sums& sums, const double* const* entries) const;
  };

  // The pattern of set (nodes per element, rows in node numbering k minus
  // one) on structure, built on first use. Another structure than the one
  // the patterns were built on, or a set whose element count or node count
  // changed, builds anew.
  const Pattern& Of(const Mesh& set, int nodes, int k, const SparseMatrixStruct& structure);
  // Drops every pattern: the structure is about to be replaced.
  void Clear();

 private:
  const SparseMatrixStruct* structure_ = nullptr;
  std::vector<Pattern> patterns_;
};

template <class Make>
std::size_t SetPatterns::Pattern::Assemble(const Sums& sums, std::vector<double>& slots, const Make& make) const
{
  const std::size_t count = Count(), square = static_cast<std::size_t>(nodes) * static_cast<std::size_t>(nodes);
  const std::size_t rowEntries = static_cast<std::size_t>(nodes) * static_cast<std::size_t>(sums.width);
  const int elements = static_cast<int>(count);
  // One element's entries in scratch: the matrices' arrays, then the rows'.
  const auto holdEntries = [&](std::vector<double>& scratch, double*(&at)[kMaxMatrices + 1]) {
    scratch.resize(static_cast<std::size_t>(sums.matrices) * square + rowEntries);
    for (int k = 0; k <= sums.matrices; ++k)
      at[k] = scratch.data() + static_cast<std::size_t>(k) * square;
  };
  if (!BlocksInParallel(elements)) {
    double* at[kMaxMatrices + 1];
    holdEntries(slots, at);
    for (std::size_t begin = 0; begin < count; begin += kBlockLength) {
      auto kernel = make();
      for (std::size_t e = begin; e < std::min(count, begin + kBlockLength); ++e) {
        if (!kernel(e, at))
          return e;
        AddElement(e, sums, at);
      }
    }
    return count;
  }
  // Every element's entries in term order: the matrices' arrays of count
  // nodes^2 terms, then the rows'.
  slots.resize(count * (static_cast<std::size_t>(sums.matrices) * square + rowEntries));
  double* terms[kMaxMatrices + 1];
  for (int k = 0; k <= sums.matrices; ++k)
    terms[k] = slots.data() + static_cast<std::size_t>(k) * count * square;
  std::vector<std::size_t> failed(static_cast<std::size_t>(BlockCount(elements)), count);
  ForBlocks(elements, [&](int begin, int end) {
    auto kernel = make();
    std::vector<double> local;
    double* at[kMaxMatrices + 1];
    holdEntries(local, at);
    for (auto e = static_cast<std::size_t>(begin); e < static_cast<std::size_t>(end); ++e) {
      if (!kernel(e, at)) {
        failed[static_cast<std::size_t>(begin / kBlockLength)] = e;
        return;
      }
      PlaceElement(e, sums, at, terms);
    }
  });
  const std::size_t first = *std::min_element(failed.begin(), failed.end());
  if (first < count)
    return first;
  AddByPosition(sums.matrices, terms, sums.values);
  double* const rows[1] = {sums.rows};
  AddByRow(1, terms + sums.matrices, rows, sums.width);
  return count;
}

}  // namespace fluvane
