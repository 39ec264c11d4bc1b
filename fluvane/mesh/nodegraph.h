#pragma once

#include <memory>

#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// Node-to-node graphs of element sets: row r lists every node that shares an
// element with node r + 1 (itself included), rows and columns 0-based.

// Over all elements of the meshes, one row per entry of the node list, a
// node's row taken from entry k of its numbers. Null for an empty list.
std::unique_ptr<SparseMatrixStruct> CalcNodeElements(const Plex<Node>& nodes, const Plex<Mesh>& meshes, int k);
std::unique_ptr<SparseMatrixStruct> CalcNodeElementsOfMesh(const Plex<Node>& nodes, Mesh& mesh, int k);
// One mesh in its own numbering: a node's row is map(entry k of its numbers).
std::unique_ptr<SparseMatrixStruct> CalcMeshNodeElements(const Mesh& mesh, IntVec map, int k);

}  // namespace fluvane
