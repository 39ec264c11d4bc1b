#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "fluvane/mesh/elem.h"
#include "fluvane/mesh/node.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class Input;
class SparseMatrix;

// Base of every element set and boundary: number, element type and kind,
// nodes per element, the elements (owned) and the nodes they use (owned by
// the geometry's node list). Reads element lists from the data file and
// writes Vistrel ASCII meshes, background-mesh files and neutral files.
class Mesh {
 public:
  // A set described by the input's current card ("ElmType", "NNode"); its
  // elements are read afterwards with ReadElementData.
  Mesh(int number, int nodeChunk, int elementChunk, Input& input, int defaultType, int defaultNnode);
  // A set read from a raw data-file stream positioned before its
  // "ElmType" word.
  static std::unique_ptr<Mesh> ReadMeshFile(int number, std::istream& stream, const Plex<Node>& all);
  virtual ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  virtual void MarkNodes(BitVec& bits, int k) const;
  // Add the set's consistent boundary mass matrix (integral of Na Nb) into
  // m, rows and columns from entry k of the node numbers minus one; the
  // caller chooses by kind: 3 triangle, 1 line, any other general.
  virtual void AssembleBoundaryMassTriangle(SparseMatrix& m, int k) const;
  virtual void AssembleBoundaryMassLinear(SparseMatrix& m, int k) const;
  virtual void AssembleBoundaryMassGeneral(SparseMatrix& m, int k) const;
  virtual void Initialise() {}
  virtual void GatherNodalValues(const ReaVec&) {}
  virtual void Prepare() {}
  virtual void ReadPostHeader(std::istream& stream);
  virtual void ReadNodeList(Input& input, double factor);
  virtual void ReadElements(std::istream& stream, const Plex<Node>& all);
  virtual void ReadElementData(Input& input, const Plex<Node>& all);
  virtual std::ostream& WriteMesh(std::ostream& stream, int flag) const;
  virtual std::ostream& WriteMeshLists(std::ostream& stream, int flag) const;
  virtual std::ostream& WriteNeutral(std::ostream& stream, const std::string& name) const;
  virtual std::ostream& WriteScaledPostMesh(std::ostream& stream, double factor, int header, int coordinates,
                                            int elements, int frames) const;
  virtual std::ostream& WritePostMesh(std::ostream& stream, int header, int coordinates, int elements,
                                      int frames) const;
  virtual std::ostream& WriteBackgroundMesh(std::ostream& stream, const ReaVec& sizes, int byNodes) const;
  virtual std::string GiveName() const { return "Mesh"; }
  virtual int IsKindOf(const std::string& name) const;

  void SetFemviewType();
  // Output number of a node: its data-file number.
  int GiveNodeNumber(const Node& node) const { return node.number[0]; }

  int GiveNumber() const { return number_; }
  int GiveDimension() const { return dimension_; }
  int GiveNnode() const { return nnode_; }
  int GiveElemType() const { return type_; }
  int GiveElementKind() const { return kind_; }
  int GiveFemviewType() const { return femviewType_; }
  const Plex<Elem>& GiveElements() const { return elements_; }
  Plex<Elem>& GiveElements() { return elements_; }
  const Plex<Node>& GiveNodes() const { return nodes_; }

 protected:
  Mesh(int number, int nodeChunk, int elementChunk);
  std::ostream& WriteHeader(std::ostream& stream) const;
  // The set's title and number, then its element lines.
  std::ostream& PrintAs(std::ostream& stream, const char* title) const;

  std::int32_t number_;
  std::int32_t dimension_ = 3;
  std::int32_t nnode_ = 0;
  std::int32_t type_ = 0;
  std::int32_t kind_ = 0;
  std::int32_t femviewType_ = 0;
  Plex<Elem> elements_;
  Plex<Node> nodes_;

 private:
  static constexpr int kMaxNnode = 27;  // nodes of the largest element kind

  void SetKind();
  template <class NodeLine, class ElementLine>
  std::ostream& WriteParts(std::ostream& stream, int header, int coordinates, int elements, int frames,
                           NodeLine nodeLine, ElementLine elementLine) const;

  bool ownsNodes_ = false;  // set when the set read its own node list
};

}  // namespace fluvane
