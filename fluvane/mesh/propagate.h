#pragma once

#include "fluvane/mesh/node.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// Extends the displacement of the seed nodes layer by layer over the node
// graph (rows by domain number - 1): a node reached first from layer L gets
// the inverse-square-distance mean of its neighbours in layer L, and the
// distance of its parent plus its shortest step into that layer. Other
// nodes get displacement 0; seeds keep theirs and their distance. nodes: by
// data-file number; nodeMap: domain number to data-file number; k: the
// numbering entry.
void PropagateDisplacements(const SparseMatrixStruct& graph, const Plex<Node>& nodes, const BitVec& seeds,
                            ReaVec& distance, ReaVec& dx, ReaVec& dy, ReaVec& dz, const IntVec& nodeMap, int k);

// Fades the displacement with 1 - 3w^2 + 2w^3, w = distance / D capped at 1,
// D the largest distance lowered to the smallest distance of a fixed node.
// Nothing when D is below 1e-14 (a fixed node at distance 0).
void DecayDisplacements(const ReaVec& distance, const BitVec& fixed, ReaVec& dx, ReaVec& dy, ReaVec& dz);

// Sweeps of in-place weighted neighbour means (NeighbourMean3) over the
// nodes that are not kept.
void SmoothDisplacements(const SparseMatrixStruct& graph, const BitVec& kept, const ReaVec& weight, ReaVec& dx,
                         ReaVec& dy, ReaVec& dz, int sweeps);

}  // namespace fluvane
