#pragma once

#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/bitvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

// What the nodal normals of the bodies read and write: the bodies with
// their faces, the index of the domain's numbering in a node, the domain's
// name for the message of a node outside it, the normals (created at the
// bodies' nodes), the corner nodes, and what a line-fixed edge prescribes:
// in 2D the velocity held at 0, in 3D the direction of the edge as a
// velocity line. Nothing is owned.
struct NormalsView {
  const Plex<BodyMesh>& bodies;
  int domainNumber;
  const std::string& domainName;
  OwningPlex<ReaVec>& normals;
  BitVec& corners;
  BitVec* fixed[3];           // prescribed u, v, w
  ReaVec* velocity[6];        // u, v, w and their start-of-step copies
  BitVec& lineNodes;          // velocity along a line
  OwningPlex<ReaVec>& lines;  // the line's direction
};
// The domain's view.
NormalsView NormalsOf(FluidDomain& d);

// The normals of the bodies' nodes set to 0.
void ClearBodyNormals(const NormalsView& v);
// Per body node the sum of the normals of its faces: the edge normal
// (y_1 - y_2, x_2 - x_1) in 2D, the face normal (x_2 - x_1) x (x_3 - x_1)
// in 3D (unit in 2D; 3D sums are normalised); a face folding back past the
// body's sharp angle marks a corner and, in 3D, turns the face's
// contribution; past the line-fix angle the node's velocity is held (2D)
// or follows the edge (3D), and so it is at a convex corner of a wall with
// a law whose faces turn by more than 60 degrees (short of the fold).
void CalcNormals2D(const NormalsView& v);
void CalcNormals3D(const NormalsView& v);

}  // namespace fluvane
