#pragma once

#include <ostream>

namespace strakon {

class Assambler;
class Mesh;
struct NodeElemTable;

// Writes the equation count and, node by node, the equation range and the
// runs of every element at the node: a text to check a numbering by eye.
void PrintNumbering(const Assambler& assambler, const Mesh& firstMesh, NodeElemTable* nodeElems, std::ostream& os);

}  // namespace strakon
