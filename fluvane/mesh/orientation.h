#pragma once

#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/node.h"
#include "ground/base/plex.h"

namespace fluvane {

// A boundary node and the volume elements that have it among their corner
// nodes, by a running element count.
struct NodeLink {
  explicit NodeLink(Node* n) : node(n), elements(20, "NodeLink Elements") {}
  Node* node;
  Plex<Elem> elements;
};

// Turns the elements of the boundary meshes so that their node order agrees
// with an edge or face of the volume element they lie on; n is the number of
// nodes of the data-file numbering.
void CheckBodyOrientation(const Plex<Mesh>& volumes, const Plex<Mesh>& boundaries, int n);
// The same for one set of boundary elements, with the node links by
// data-file number.
void CheckTriangleOrientation(const Plex<NodeLink>& links, const Plex<Elem>& boundary);

}  // namespace fluvane
