#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "fluvane/mesh/node.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class Matrix;
class Mesh;

// One finite element of a set: its owning set (type, kind and node count are
// the set's), its nodes in local order (owned by the geometry) and its number.
class Elem {
 public:
  explicit Elem(Mesh* mesh);
  virtual ~Elem() = default;
  Elem(const Elem&) = delete;
  Elem& operator=(const Elem&) = delete;

  // Reads the number and the node numbers of one element line, looking the
  // nodes up in the geometry's list; ReadIntoMesh also enters each node into
  // the set's node container. Gives 0, with the stream usable again, when
  // no element number can be read.
  virtual int ReadIntoMesh(std::istream& stream, const Plex<Node>& all, Plex<Node>& meshNodes);
  virtual int ReadNodes(std::istream& stream, const Plex<Node>& all);
  virtual std::ostream& WriteLine(std::ostream& stream, int flag) const;
  virtual std::ostream& WriteListLine(std::ostream& stream, int flag) const;
  virtual std::ostream& WritePostMeshLine(std::ostream& stream) const;
  virtual std::ostream& WriteNodeNumbers(std::ostream& stream) const;
  virtual std::ostream& WriteNeutral(std::ostream& stream) const;
  virtual std::ostream& Print(std::ostream& stream) const;

  Mesh* GiveMesh() const { return mesh_; }
  std::int32_t GiveNumber() const { return number_; }
  int GiveNnode() const;
  int GiveNodeCount() const;  // vertex nodes of the element type
  int GiveDimension() const;
  int GiveElemType() const;
  int GiveElementKind() const;
  Node* GiveNode(int i) const { return nodes_[i - 1]; }  // 1-based
  int GiveNodeNumber(int i, int k) const { return nodes_[i - 1]->number[k]; }
  // Coordinate c (1-based) of node i (1-based); 0 beyond the node's length.
  double Coordinate(int i, int c) const
  {
    const Node& node = *nodes_[i - 1];
    return static_cast<std::uint32_t>(c) <= node.Length() ? node[static_cast<std::uint32_t>(c)] : 0.0;
  }

  double MeanNodalValue(const ReaVec& v, int k) const;
  void CalcExtent(ReaVec& ext, int accumulate) const;
  double MeanSideLength() const;
  // Mean of the vertex positions as a 3-vector.
  void GiveCentroid(ReaVec& centroid) const;
  // Reverses the orientation of a line or face element.
  int Rotate2D();
  // Local axes: a line's direction first, a face's normal third.
  int RotationVector(Matrix& axes) const;
  // Unit normal times area of a line (2D) or face element.
  void ProjectedArea(ReaVec& area) const;

 private:
  int ReadLine(std::istream& stream, const Plex<Node>& all, Plex<Node>* meshNodes);
  std::ostream& WriteNumbers(std::ostream& stream, int flag) const;
  ReaVec Position(int i) const;  // node i as a 3-vector
  void Swap(int a, int b) { std::swap(nodes_[a - 1], nodes_[b - 1]); }

  Mesh* mesh_;
  std::unique_ptr<Node*[]> nodes_;
  std::int32_t number_ = 0;
};

}  // namespace fluvane
