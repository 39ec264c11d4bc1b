#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "strakon/base/voidplex.h"

namespace strakon {

class Elem;
class Node;
class Project;
class Units;

// The message refusing a node count for an element type, or null when the
// type has elements of that many nodes.
const char* InvalidNnodeMessage(int32_t type, int32_t nnode);
// Element type codes of the meshes.
enum ElemTypeCode : int32_t { Linear = 1, Triangle = 2, Quadrilateral = 3, Tetrahedra = 4, Hexahedra = 5 };

// Name of an element type in the mesh files; empty outside 1 to 5.
const char* ElemTypeName(int32_t type);
// Reads one element-type word and gives its code by its first letters (l,
// tr, q, te, h in any case); 0 for any other word.
int32_t ReadElemTypeWord(std::istream& is);
// Reads one element-type word and gives its code; any other word is fatal.
int32_t ReadElemType(std::istream& is);

using NodeList = TypedPlex<Node>;
using ElemList = TypedPlex<Elem>;

// The elements of one type and node count. Every mesh after the first
// shares the first mesh's node list.
class Mesh {
 public:
  // A mesh that owns a new node list of chunks of nodeChunk nodes.
  Mesh(Project* project, int32_t nodeChunk);
  // A mesh on another mesh's node list, which must outlive it.
  Mesh(Project* project, NodeList& sharedNodes);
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

  // Merges another mesh of the same dimension, node count and type: nodes
  // whose numbers are free here are stored under them (others are left to
  // the other mesh), elements under their numbers or the next free highest.
  // AddMesh moves the node and element objects; AddMeshAllNew stores copies;
  // the reversing merges (2-node meshes only) store new elements with their
  // nodes swapped, AddMeshAllNewReverse with copies of the nodes and
  // AddMeshNewReverseElms with the node objects. New elements refer to the
  // other mesh's nodes, so that mesh must outlive this one.
  void AddMesh(Mesh& other);
  void AddMeshAllNew(Mesh& other);
  void AddMeshAllNewReverse(Mesh& other);
  void AddMeshNewReverseElms(Mesh& other);
  // The distinct sides between corner nodes, each pair lower number first.
  void CalcEdges();
  // Renumbers in the order of SortNodesForNumbering.
  void SortAndRenumberNodes();
  // Renumbers in the order in which a front sweep over the elements meets
  // the nodes, from the node farthest from the centroid.
  void RenumberNodes();
  void WriteColumns(std::ostream& os, const std::string& fileName);

  NodeList& GiveNodes() const { return *nodes_; }
  ElemList& GiveElems() const { return *elems_; }
  Project* GiveProject() const { return project_; }

  int32_t Dimension = 0;
  int32_t Nnode = 0;
  int32_t NumVertex = 0;
  int32_t ElemType = 0;
  int32_t NumGauss = 0;
  int32_t ColumnElemCode = 0;
  int32_t Noop = -1;
  int32_t ConvertedTo6Nodes = 0;               // 1 when the mid-side nodes were added to 3-noded triangles
  std::vector<int32_t> Renumbering;            // entry n-1: input number of node n; empty when none
  std::vector<std::pair<Node*, Node*>> Edges;  // empty until CalcEdges

 private:
  void ReadNodes(std::istream& is, double lengthFactor);
  void ReadElems(std::istream& is, const Units& units);
  void SetNumGauss(int useDkt);
  void Merge(Mesh& other, const char* name, bool copyNodes, bool copyElems, bool reverse);
  // The renumbering table with the present input number of every node.
  void StartRenumbering();

  // Declared so that the elements are freed before the nodes.
  std::unique_ptr<OwningTypedPlex<Node>> ownedNodes_;  // null when the nodes are shared
  NodeList* nodes_;
  std::unique_ptr<OwningTypedPlex<Elem>> elems_;
  Project* project_;
};

}  // namespace strakon
