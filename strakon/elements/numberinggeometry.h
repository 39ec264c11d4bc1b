#pragma once

#include <span>

#include "strakon/base/reavec3.h"

namespace strakon {

class Elem;
struct NodeElemTable;

// The elements around a node, as the node-element table lists them.
using NodeRow = std::span<Elem* const>;

// The node's row up to its first empty slot; empty without a table.
NodeRow GiveNodeRow(NodeElemTable* table, int32_t node);

bool IsFace(const Elem& e);
bool HasBeam(NodeRow row);
// Unit normal (P2 - P1) x (P3 - P1) of a face; a degenerate one is fatal.
ReaVec3 UnitNormal(const Elem& e);
// Unit direction from the first to the second node.
ReaVec3 BeamAxis(const Elem& e);
// Euler angles of the default axes of the face's plane; true when its
// normal is along global z.
bool PlaneAxes(const Elem& face, double angles[3]);

// Coplanarity class of the shells of a row: 0 none, 1 not coplanar, 2 all
// coplanar; first is the first shell. With warn, shells with opposite
// normals are reported in the run's warning list.
int CoplanarityClass(NodeRow row, double coplanarityAngle, Elem*& first, int warn);

}  // namespace strakon
