#pragma once

#include <cstdint>

#include "fluvane/functions/runstate.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// Base of the fluid, solid and total domains: the run state they read and
// keep current, the geometry's nodes, the domain's own sets (owned) and
// nodes, its node count and bounding box.
class Domain {
 public:
  Domain(Plex<Node>* geometryNodes, RunState& state);
  virtual ~Domain();
  Domain(const Domain&) = delete;
  Domain& operator=(const Domain&) = delete;

  RunState& State;                        // not owned
  Plex<Node>* GeometryNodes;              // not owned
  Plex<Node> Nodes{100, "Domain Nodes"};  // by global number; nodes owned by the geometry
  std::int32_t NodeCount = 0;
  ReaVec MaxCoordinates{3, 0.0};
  ReaVec MinCoordinates{3, 0.0};
  OwningPlex<Mesh> Meshes{5, "Domain Meshes"};  // last: the sets go first
};

// The run state of a set's domain (every set has one).
inline RunState& StateOf(const Domain* domain)
{
  return domain->State;
}

}  // namespace fluvane
