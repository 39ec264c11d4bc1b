/*
 * Splits nodes at material borders so that values averaged over a node do not mix materials. The
 * elements around a node are grouped by material; the first group keeps the node and each further
 * group is moved to a new copy that is tied to the original's equations.
 */
#include "strakon/analysis/nodesplit.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "strakon/base/voidplex.h"
#include "strakon/elements/assambler.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// The elements around one node grouped by equal materials, in the order
// in which their materials were first met.
class MaterialGroups {
 public:
  // Only the count is reset; the vectors stay allocated for the next node, and Add clears a group
  // when it takes it into use again.
  void Clear() { count_ = 0; }

  void Add(Elem* e, const Material* m)
  {
    int32_t g = 0;
    while (g < count_ && !Same(materials_[static_cast<std::size_t>(g)], m))
      ++g;
    if (g == count_) {
      if (static_cast<std::size_t>(count_) == groups_.size()) {
        groups_.emplace_back();
        materials_.push_back(nullptr);
      }
      groups_[static_cast<std::size_t>(g)].clear();
      materials_[static_cast<std::size_t>(g)] = m;
      ++count_;
    }
    groups_[static_cast<std::size_t>(g)].push_back(e);
  }

  int32_t Count() const { return count_; }
  const std::vector<Elem*>& Group(int32_t g) const { return groups_[static_cast<std::size_t>(g)]; }

 private:
  static bool Same(const Material* a, const Material* b) { return a == b || (a && b && Material::IsEqual(*a, *b)); }

  int32_t count_ = 0;
  std::vector<std::vector<Elem*>> groups_;
  std::vector<const Material*> materials_;
};

}  // namespace

int32_t SplitNodesByMaterial(Project& project, Assambler& assambler)
{
  project.CalcNodeElems(1);
  if (!project.NodeElems)
    return 0;
  NodeElemTable& table = *project.NodeElems;
  Mesh& first = *project.Meshes[0];
  NodeList& nodes = first.GiveNodes();
  const int32_t highest = nodes.Highest();
  int32_t next = highest;
  MaterialGroups groups;
  // The bound is the highest number before the split, so copies added during the loop are not
  // visited.
  for (int32_t n = 1; n <= std::min(highest, table.Rows); ++n) {
    Node* parent = nodes.Get(n);
    if (!parent)
      continue;
    groups.Clear();
    Elem** row = table.Row(n);
    for (int32_t k = 0; k < table.Width && row[k]; ++k)
      groups.Add(row[k], row[k]->GiveMaterial(project.Materials));
    for (int32_t g = 1; g < groups.Count(); ++g) {
      auto copy = std::make_unique<Node>(first.Dimension);
      // Only the coordinates are copied. The constraint stays with the parent alone, so a support
      // is not applied twice.
      static_cast<ReaVec3&>(*copy) = *parent;
      copy->Number = ++next;
      first.AddNode(copy.get());
      // Ownership is given up only after AddNode has returned, so the copy is still freed if that
      // call throws.
      Node* node = copy.release();
      assambler.ConnectNodeToNode(*node, *parent);
      for (Elem* e : groups.Group(g))
        std::replace(e->Nodes.begin(), e->Nodes.end(), parent, node);
    }
  }
  project.NumSplitNodes += next - highest;
  return next - highest;
}

}  // namespace strakon
