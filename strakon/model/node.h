#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "strakon/base/reavec3.h"

namespace strakon {

class NodeConstraint;
class NodeLoad;

// A node: its coordinates (2 or 3), its number, its constraint and its
// chain of static loads, both owned.
class Node : public ReaVec3 {
 public:
  explicit Node(int32_t dimension);
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // Reads "number x y [z]" and skips the rest of the line; 0, with the
  // stream's error state cleared, when the line holds no node.
  int Read(std::istream& is);
  // One mesh-file line with the given number (0: the node's own).
  void Write(std::ostream& os, int32_t number) const;

  int32_t Number = 0;
  NodeConstraint* Constraint = nullptr;
  NodeLoad* Loads = nullptr;
};

inline std::ostream& operator<<(std::ostream& os, const Node& n)
{
  n.Write(os, 0);
  return os;
}

}  // namespace strakon
