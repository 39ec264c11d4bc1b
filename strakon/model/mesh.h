#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

namespace strakon {

class Elem;
class Node;
class Project;
class Units;
class VoidPlex;

// The message refusing a node count for an element type, or null when the
// type has elements of that many nodes.
const char* InvalidNnodeMessage(int32_t type, int32_t nnode);
// Element type codes of the meshes.
enum ElemTypeCode : int32_t { Linear = 1, Triangle = 2, Quadrilateral = 3, Tetrahedra = 4, Hexahedra = 5 };

// Name of an element type in the mesh files; empty outside 1 to 5.
const char* ElemTypeName(int32_t type);

// The elements of one type and node count. Every mesh after the first
// shares the first mesh's node list.
class Mesh {
 public:
  // A mesh on a node list, owned unless sharesNodes is set.
  Mesh(Project* project, VoidPlex* nodes, int sharesNodes);
  virtual ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Reads one mesh block and leaves the stream behind its closing line.
  virtual void Read(std::istream& is, const Units& units, int useDkt);
  void WriteVistrelMesh(std::ostream& os, int inputNumbers, int materialNumbersOnly, int withCoordinates) const;
  // Fills nodes[0 .. highest-1] in the order of the equation numbering:
  // by distance from the node farthest from the centroid, absent numbers last.
  void SortNodesForNumbering(Node** nodes) const;
  int32_t GiveInputNodeNumber(int32_t number) const;
  int32_t GiveInputNodeNumber(const Node& node) const;

  void SetNumVertex();
  void SetNnode(int32_t n);
  // Stores the element under its number, or under the next free highest one.
  int32_t AddElem(Elem* elem);
  // Stores a node under its number when that number is free (number 0:
  // under the highest number plus one) and gives the number; a node whose
  // number is taken is not stored and stays with the caller.
  int32_t AddNode(Node* node);
  void DeleteElems();
  void DeleteNodes();

  VoidPlex& GiveNodes() const { return *nodes_; }
  VoidPlex& GiveElems() const { return *elems_; }
  Project* GiveProject() const { return project_; }

  int32_t Dimension = 0;
  int32_t Nnode = 0;
  int32_t NumVertex = 0;
  int32_t ElemType = 0;
  int32_t NumGauss = 0;
  int32_t ColumnElemCode = 0;
  int32_t Noop = -1;
  int32_t SharesNodes;
  std::vector<int32_t> Renumbering;  // entry n-1: input number of node n; empty when none

 private:
  void ReadNodes(std::istream& is, double lengthFactor);
  void ReadElems(std::istream& is, const Units& units);
  void SetNumGauss(int useDkt);

  VoidPlex* nodes_;
  std::unique_ptr<VoidPlex> elems_;
  Project* project_;
};

}  // namespace strakon
