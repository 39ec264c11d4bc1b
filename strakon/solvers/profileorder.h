#pragma once

#include <cstdint>
#include <vector>

namespace strakon {

// Symmetric adjacency without diagonals in compressed rows (0-based).
struct AdjacencyGraph {
  std::vector<int64_t> start;
  std::vector<int32_t> adjacent;
  int32_t Vertices() const { return static_cast<int32_t>(start.size()) - 1; }
  int32_t Degree(int32_t v) const { return static_cast<int32_t>(start[v + 1] - start[v]); }
};

// The coupling pattern of a symmetric matrix as declared, degree by degree
// (0-based), from which a profile-reducing ordering is computed.
class CouplingPattern {
 public:
  explicit CouplingPattern(int32_t n);

  int32_t Size() const { return static_cast<int32_t>(upper_.size()); }
  // Declares the pair (i, j); order free, repeats and diagonals ignored.
  void Connect(int32_t i, int32_t j);
  // position[v] of every degree in the reverse Cuthill-McKee order of the
  // groups of consecutive degrees with one closed neighbourhood (the
  // degrees of one node), each group kept together in its given order
  // (Cuthill & McKee 1969; George & Liu 1981), with the profiles (sums of
  // the column heights, diagonals included) in the given and the new order.
  struct Ordering {
    std::vector<int32_t> position;
    int64_t givenProfile = 0;
    int64_t profile = 0;
  };
  Ordering ReverseCuthillMcKee() const;
  // The graph of the groups of consecutive degrees with one closed
  // neighbourhood (the degrees of one node): group g holds the degrees
  // first[g] .. first[g + 1] - 1.
  struct Groups {
    std::vector<int32_t> first;
    AdjacencyGraph graph;
  };
  Groups NodeGroups() const;
  // Positions of the degrees for the elimination order of a sparse
  // factorisation: nested dissection of the group graph, each group's
  // degrees kept together in their given order.
  std::vector<int32_t> NestedDissection() const;
  // Larger partners of degree v, sorted.
  const std::vector<int32_t>& Upper(int32_t v) const { return upper_[v]; }
  // Height of the column at every position (diagonal included, at least 1)
  // when degree v stands at position[v]; an empty position is the given order.
  std::vector<int32_t> Heights(const std::vector<int32_t>& position) const;

 private:
  AdjacencyGraph Symmetric() const;
  // Degree positions from an order of the groups.
  static std::vector<int32_t> Expand(const Groups& groups, const std::vector<int32_t>& groupOrder);

  // Larger partners of every degree, sorted.
  std::vector<std::vector<int32_t>> upper_;
};

}  // namespace strakon
