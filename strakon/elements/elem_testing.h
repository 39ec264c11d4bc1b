#pragma once

#include <memory>
#include <vector>

#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

// One element of a given type on its own nodes at the given points, in a
// mesh of that type alone.
class LoneElement {
 public:
  LoneElement(int32_t type, const std::vector<ReaVec3>& points)
      : nodeList_(16), mesh_(nullptr, nodeList_), elem_(&mesh_, static_cast<int32_t>(points.size()))
  {
    mesh_.ElemType = type;
    mesh_.Nnode = static_cast<int32_t>(points.size());
    mesh_.SetNumVertex();
    elem_.Number = 1;
    for (std::size_t k = 0; k < points.size(); ++k) {
      nodes_.push_back(std::make_unique<Node>(3));
      static_cast<ReaVec3&>(*nodes_.back()) = points[k];
      nodes_.back()->Number = static_cast<int32_t>(k + 1);
      elem_.Nodes[k] = nodes_.back().get();
    }
  }
  LoneElement(const LoneElement&) = delete;
  LoneElement& operator=(const LoneElement&) = delete;

  Elem& elem() { return elem_; }
  Node& node(int32_t i) { return *nodes_[static_cast<std::size_t>(i - 1)]; }

 private:
  TypedPlex<Node> nodeList_;
  Mesh mesh_;
  Elem elem_;
  std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace strakon
