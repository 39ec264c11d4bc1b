#pragma once

#include <cstddef>
#include <vector>

namespace fluvane {

class Elem;
class Mesh;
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
    std::vector<int> rows;
    std::vector<int> positions;
    // The element entries that add to each position (each row), in element
    // order: entry t of terms is slot e nodes^2 + a nodes + b (e nodes + a)
    // of an array of element values, terms[starts[p]] ... of position p.
    struct Terms {
      std::vector<int> starts;
      std::vector<int> slots;
    };
    Terms positionTerms;
    Terms rowTerms;

    std::size_t Count() const { return elements.size(); }
    const int* Rows(std::size_t e) const { return rows.data() + e * static_cast<std::size_t>(nodes); }
    const int* Positions(std::size_t e) const
    {
      return positions.data() + e * static_cast<std::size_t>(nodes) * static_cast<std::size_t>(nodes);
    }
    // values[k][p] += slots[k][t] over the terms t of every position p
    // (AddByRow: of every row), for k < count: the sums that adding each
    // element's entries in element order forms, the positions side by side.
    // With a width w, a row's term t stands for the slots t w ... t w + w - 1,
    // added in turn.
    void AddByPosition(int count, const double* const* slots, double* const* values) const;
    void AddByRow(int count, const double* const* slots, double* const* values, int width = 1) const;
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

}  // namespace fluvane
