#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"

namespace strakon {

class OctTree;
class TMesh;

// Ends the projection tool: "ERROR FOUND:\t", the message and a line end on
// standard output, exit code 2.
[[noreturn]] void ProjectionError(const std::string& message);

// Reads words, lower-cased, until one contains the word; non-zero when the
// stream ended first.
int FindWordOrEnd(std::istream& is, const char* word);

// A node of the projection tool: always three coordinates.
class TNode : public ReaVec3 {
 public:
  TNode() : ReaVec3(0.0, 0.0, 0.0) {}
  // Reads "number x y [z]"; 0, with the stream's error state cleared, when
  // the line does not begin with an integer.
  int Read(std::istream& is);
  void Write(std::ostream& os) const;

  int32_t Number = 0;
};

class TElem {
 public:
  TElem(TMesh* mesh, int32_t nnode) : Mesh(mesh), Nodes(nnode, nullptr) {}
  virtual ~TElem() = default;

  // Reads one element line with its node numbers looked up in the mesh's
  // node list; with renumber set the element takes the number given. 0 at
  // the end of the list; a missing node ends the tool.
  int Read(std::istream& is, int32_t renumberTo);
  void Write(std::ostream& os) const;
  // Weights of the element's nodes at the projection of p and the distance
  // of p from the element's plane (triangles); 0 when p cannot be projected.
  int ProjectPoint(const ReaVec3& p, double* weights, double& distance) const;

  TMesh* Mesh;
  std::vector<TNode*> Nodes;
  int32_t Number = 0;
  int32_t Further = 0;  // the integer after the node numbers, unused
};

// An octree record: its point and the element it was sampled from.
struct TSample {
  ReaVec3* point;
  TElem* elem;
  ReaVec3 position;
};

// The small mesh of the projection tool: one element type, nodes and
// elements keyed by number.
class TMesh {
 public:
  TMesh(int32_t nodeChunk, int32_t elemChunk, int32_t dimension, int32_t type, int32_t nnode);
  ~TMesh();
  TMesh(const TMesh&) = delete;
  TMesh& operator=(const TMesh&) = delete;

  // Reads every mesh block of a text mesh file; a block whose element type
  // or node count differs from the first ends the tool.
  int Read(std::istream& is, int renumber);
  void RemoveUnusedNodes();
  void RemoveAndRenumberNodes();
  void FillOctTree(OctTree& tree);
  void InterpolateForces(OctTree& tree, const double* fx, const double* fy, const double* fz, double* Fx, double* Fy,
                         double* Fz);
  void WriteForceLoads(std::ostream& os, const double* Fx, const double* Fy, const double* Fz);
  void Write(std::ostream& os, int dense);

  int32_t Dimension;
  int32_t Nnode;
  int32_t TElemType;  // an ElemTypeCode of strakon/model/mesh.h
  // The highest node number accepted, checked before a block's nodes are
  // stored (the lists and the tool's force arrays go by node number); 0:
  // ten times the node count plus 10000.
  int64_t NodeNumberLimit = 0;
  OwningTypedPlex<TNode> Nodes;  // freed after the elements
  OwningTypedPlex<TElem> Elems;

 private:
  int ReadBlock(std::istream& is, int renumber, int32_t& elemsRead, bool first);
  void ReadNodes(std::istream& is);
  void ReadElems(std::istream& is, int renumber, int32_t& elemsRead);

  std::vector<TSample> samples_;
};

}  // namespace strakon
