#pragma once

#include <memory>

#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// Distance of every node of a domain to the nearest node of its walls.
// nodes: the domain's nodes by data-file number; walls: the wall meshes;
// graph: the domain's node graph (rows by domain number - 1); nodeMap:
// domain number - 1 to data-file number; k: the numbering entry. Fills
// distance (one entry per node) and gives the nearest wall node of every
// reached node at its domain number. Nodes without a path to a wall keep
// their distance and get no entry.
std::unique_ptr<Plex<Node>> DistanceField(const Plex<Node>& nodes, const Plex<Mesh>& walls,
                                          const SparseMatrixStruct& graph, const IntVec& nodeMap, ReaVec& distance,
                                          int k);

}  // namespace fluvane
