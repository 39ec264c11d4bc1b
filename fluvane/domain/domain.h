#pragma once

#include <cstdint>

#include "fluvane/base/plex.h"
#include "fluvane/base/reavec.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"

namespace fluvane {

// Deletes the items of a container that owns them.
template <class T>
void DeleteEntries(Plex<T>& plex)
{
  int cursor = 0;
  while (T* item = plex.Next(cursor))
    delete item;
}

// A container that owns its items: its destructor deletes them.
template <class T>
class OwningPlex : public Plex<T> {
 public:
  using Plex<T>::Plex;
  ~OwningPlex() { DeleteEntries(*this); }
  OwningPlex(const OwningPlex&) = delete;
  OwningPlex& operator=(const OwningPlex&) = delete;
};

// Base of the fluid, solid and total domains: the geometry's nodes, the
// domain's own sets (owned) and nodes, its node count and bounding box.
class Domain {
 public:
  explicit Domain(Plex<Node>* geometryNodes);
  virtual ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  Plex<Node>* GeometryNodes;  // not owned
  Plex<Mesh> Meshes{5, "Domain Meshes"};
  Plex<Node> Nodes{100, "Domain Nodes"};  // by global number; nodes owned by the geometry
  std::int32_t NodeCount = 0;
  ReaVec MaxCoordinates{3, 0.0};
  ReaVec MinCoordinates{3, 0.0};
};

}  // namespace fluvane
