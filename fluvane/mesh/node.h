#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>

#include "ground/base/reavec.h"

namespace fluvane {

// Mesh node: its coordinates (2 or 3) and three numbers: entry 0 the
// data-file number, entries 1 and 2 the numbers in the fluid and the solid
// domain (0 while the node lies outside that domain).
class Node : public ReaVec {
 public:
  explicit Node(std::uint32_t coordinates) : ReaVec(coordinates, 0.0) {}

  // Reads the index into entry 0, then the coordinates, and skips the rest
  // of the line. Gives 0 (stream usable again) when no index can be read.
  int Read(std::istream& stream);

  std::int32_t number[3] = {0, 0, 0};
};

// One node line of a Vistrel mesh: number in 5 columns, coordinates in 15.
std::ostream& WriteNode(std::ostream& stream, const Node& node);

// Sum of the squared differences of x, y and z of two 3-component vectors.
double SquaredDistance(const ReaVec& a, const ReaVec& b);
double SquaredNodeDistance(const Node& a, const Node& b);

// Fixed total order on node objects: by data-file number, then by identity.
inline bool NodeBefore(const Node* a, const Node* b)
{
  if (a->number[0] != b->number[0])
    return a->number[0] < b->number[0];
  return std::less<const Node*>()(a, b);
}

}  // namespace fluvane
