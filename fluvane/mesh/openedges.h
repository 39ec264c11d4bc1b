#pragma once

#include <memory>
#include <vector>

#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/node.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// An edge of a surface element, its nodes in the element's order.
struct EdgeRecord {
  const Elem* element = nullptr;
  Node* first = nullptr;
  Node* second = nullptr;
};

// The edges of a set of surface elements (up to four nodes each) that
// belong to one element only, ordered by their unordered node pair; gives
// their count.
int CollectOpenEdges(const Plex<Elem>& elements, std::vector<EdgeRecord>& edges);

// Area and second moments, about the point q, of the region that the open
// edges enclose, projected on the x-y plane: result = (|A|, |Ix|, |Iy|)
// with Ix = integral of (y - qy)^2 and Iy = integral of (x - qx)^2 (midpoint
// rule on the contour).
void CalcWaterplane(const Plex<Elem>& elements, const ReaVec& q, ReaVec& result);

// In-plane unit normals at the nodes of the open edges whose two nodes are
// wall nodes (bits by entry k of their numbers). New vectors are entered
// into normals and belong to its owner.
void CalcFloatingLineNormals(const Plex<Elem>& elements, Plex<ReaVec>& normals, const BitVec& wall, int k);

// The elements on the boundary of a set of elements, once per boundary edge
// or face; null when there is none.
std::unique_ptr<Plex<Elem>> CalcBoundaryEdges(const Plex<Elem>& elements);

}  // namespace fluvane
