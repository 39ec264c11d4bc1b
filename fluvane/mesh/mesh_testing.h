#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/node.h"
#include "ground/base/owningplex.h"

namespace fluvane::test {

// A geometry read from text: its node list ("1 x y z" lines, numbered in the
// fluid domain as in the data file) and element sets ("ElmType T NNode n
// Elements ... End Elements").
class Geometry {
 public:
  explicit Geometry(const std::string& nodeLines, int coordinates = 3)
  {
    std::istringstream stream(nodeLines);
    ReadNodes(stream, nodes, 1.0, coordinates);
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      node->number[1] = node->number[0];
  }
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  Mesh& AddMesh(const std::string& set)
  {
    std::istringstream stream(set);
    meshes.push_back(Mesh::ReadMeshFile(static_cast<int>(meshes.size()) + 1, stream, nodes));
    return *meshes.back();
  }
  // The meshes from first (0-based) on, as a container.
  std::unique_ptr<Plex<Mesh>> Meshes(size_t first = 0, size_t count = 1000) const
  {
    auto plex = std::make_unique<Plex<Mesh>>(5, "Meshes");
    for (size_t i = first; i < meshes.size() && i < first + count; ++i)
      plex->Append(meshes[i].get());
    return plex;
  }

  // The meshes go before the nodes they refer to.
  OwningPlex<Node> nodes{100, "All the Nodes"};
  std::vector<std::unique_ptr<Mesh>> meshes;
};

}  // namespace fluvane::test
