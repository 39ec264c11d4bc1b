#pragma once

#include <cstdint>
#include <vector>

#include "strakon/solvers/profileorder.h"

namespace strakon {

// Level structure rooted at a vertex: its component in breadth-first order,
// levels[l] .. levels[l + 1] - 1 being the positions of level l.
struct Levels {
  std::vector<int32_t> order;
  std::vector<std::size_t> start;
  int32_t Depth() const { return static_cast<int32_t>(start.size()) - 2; }
  std::size_t LastStart() const { return start[start.size() - 2]; }
};

// The vertices a level structure may reach: all, or those whose label is
// the given one.
struct VertexSubset {
  const int32_t* label = nullptr;
  int32_t inside = 0;
  bool Contains(int32_t v) const { return !label || label[v] == inside; }
};

// seen is all zero on entry and on return.
void BuildLevels(const AdjacencyGraph& g, int32_t root, VertexSubset subset, std::vector<char>& seen, Levels& levels);

// A vertex of nearly largest eccentricity in the component of start: from
// the current root, the last level's vertex of least degree replaces it
// while its level structure is deeper (George & Liu 1979). levels holds the
// structure rooted at the vertex returned.
int32_t PseudoPeripheral(const AdjacencyGraph& g, int32_t start, VertexSubset subset, std::vector<char>& seen,
                         Levels& levels);

}  // namespace strakon
